#include "platform/qt/FormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "platform/qt/Appearance.h"
#include "platform/qt/EntryListAccessible.h"
#include "platform/qt/EntryListModel.h"
#include "platform/qt/EntryListView.h"
#include "platform/qt/HandlerRunner.h"
#include "platform/qt/MenuBuilder.h"
#include "platform/Form.h"
#include "platform/ListBox.h"

namespace dulmo::qt {

TListBox* findClientList(const TForm& form) {
    for (const auto& component : form.Components())
        if (auto* list = dynamic_cast<TListBox*>(component.get()); list && list->Align == alClient) return list;
    return nullptr;
}

FormWindow::FormWindow(TForm& form, HandlerRunner& runner)
    : form_(form), runner_(runner), list_(findClientList(form)) {
    setWindowTitle(QString::fromUtf8(form.Caption));
    applyAppearance();
    buildMenuBar();
    buildList();
    runner_.attachWindow(this);
}

void FormWindow::applyAppearance() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorFromModel(form_.Color, palette));
    const QColor text = colorFromModel(form_.Font.Color, palette);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(fontFromModel(form_.Font));
}

void FormWindow::buildMenuBar() {
    if (!form_.Menu) return;
    // The menu bar belongs to the window, never to a desktop-wide one
    // (QtSession): its command acts directly when clicked, in the window.
    fillMenuBar(*menuBar(), *form_.Menu, runner_);
    menuBar()->setAccessibleName(QStringLiteral("メニュー バー"));
    // F10 goes to the menu bar, as on Windows and the desktops: its first
    // command lit, Enter runs it, Escape or F10 again go back to the list.
    auto* toMenuBar = new QAction(this);
    toMenuBar->setShortcut(Qt::Key_F10);
    connect(toMenuBar, &QAction::triggered, this, [this] { menuBar()->hasFocus() ? leaveMenuBar() : enterMenuBar(); });
    addAction(toMenuBar);
}

void FormWindow::enterMenuBar() {
    QMenuBar* bar = menuBar();
    if (bar->actions().isEmpty()) return;
    focusBeforeMenuBar_ = QApplication::focusWidget();
    bar->installEventFilter(this);
    bar->setFocus(Qt::MenuBarFocusReason);
    bar->setActiveAction(bar->actions().first());
}

void FormWindow::leaveMenuBar() {
    // Back to where the keys went before. (Qt's own way into the menu bar,
    // a lone Alt, knows its way back; a menu bar given the focus does not.)
    menuBar()->setActiveAction(nullptr);
    menuBar()->removeEventFilter(this);
    if (focusBeforeMenuBar_) focusBeforeMenuBar_->setFocus(Qt::MenuBarFocusReason);
}

void FormWindow::buildList() {
    if (!list_) {
        setCentralWidget(new QWidget(this));
        return;
    }
    installEntryListAccessibility();
    view_ = new EntryListView(this);
    // A screen reader names the list by the window's caption.
    view_->setAccessibleName(windowTitle());
    view_->setModel(new EntryListModel(list_->Items, view_));
    if (list_->ItemIndex >= 0 && list_->ItemIndex < list_->Count())
        view_->setCurrentIndex(view_->model()->index(list_->ItemIndex, 0));
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { reportSelection(); });
    view_->onDoubleClick = [this] { runner_.run([this] { list_->DblClick(); }); };
    // The keyboard's copy runs the same handler: the selected entry's bytes,
    // by the same path, handed off at the close like any copy.
    view_->onCopyKey = view_->onDoubleClick;
    if (list_->PopupMenu) {
        shortcutMenu_ = buildShortcutMenu(*list_->PopupMenu, runner_, this);
        shortcutMenu_->setAccessibleName(QStringLiteral("ショートカット メニュー"));
        view_->onShortcutMenu = [this](const QPoint& at) { shortcutMenu_->popup(at); };
    }
    setCentralWidget(view_);
}

void FormWindow::reportSelection() {
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    list_->ItemIndex = selected.isEmpty() ? -1 : selected.first().row();
}

QSize FormWindow::designClientSize() const {
    // The list's design size is the client area under the menu bar; the
    // form's outer size also counts a frame and a caption that belong to
    // the window manager here.
    if (list_) return {list_->Width, list_->Height};
    return {form_.Width, form_.Height};
}

void FormWindow::showAsForm() {
    const QSize client = designClientSize();
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(client.width(), client.height() + menuHeight);
    placeOnDesktop();
    show();
    windowHandle()->installEventFilter(this);
    if (onNativeWindow) onNativeWindow(winId());
    if (view_) view_->setFocus();
}

void FormWindow::placeOnDesktop() {
    switch (form_.Position) {
    case poDesigned: move(form_.Left, form_.Top); break;
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter: {
        // The frame's size is known only once the window manager has framed
        // the window; until then centre what there is, and the first expose
        // centres the frame.
        QScreen* screen = this->screen();
        const QRect desktop = form_.Position == poDesktopCenter ? screen->virtualGeometry() : screen->geometry();
        QRect frame = frameGeometry();
        frame.moveCenter(desktop.center());
        move(frame.topLeft());
        break;
    }
    default: break;  // the window manager places it
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (awaitingLastFrame_ && watched == windowHandle()) {
        // The update request is taken here: the window would paint again.
        if (event->type() == QEvent::UpdateRequest) {
            endLastFrameWait();
            return true;
        }
        if (event->type() == QEvent::Expose) {
            if (!windowHandle()->isExposed())
                unexposedWhileAwaiting_ = true;
            else if (unexposedWhileAwaiting_)
                endLastFrameWait();
        }
    }
    if (form_.Menu && watched == menuBar() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        leaveMenuBar();
        return true;
    }
    if (!closing_ && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        if (!placed_) {
            placed_ = true;
            placeOnDesktop();
        }
        // The form's paint handler runs at every paint of its window.
        QMetaObject::invokeMethod(
            this, [this] { runner_.run([this] { form_.Paint(); }); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool FormWindow::event(QEvent* event) {
    // Qt may replace the native window; whoever watches it follows.
    if (event->type() == QEvent::WinIdChange && onNativeWindow) onNativeWindow(winId());
    return QMainWindow::event(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The close box, a close command, FormPaint or a lost connection: the
    // form is closed and the loop ends, once the window may go.
    if (!closing_) {
        closing_ = true;
        form_.Close();
        if (onClosing) onClosing();
        awaitLastFrame();
    }
    if (awaitingLastFrame_) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

// Qt 6.4's Wayland platform destroys a window's pending frame callback as
// the window hides, while its frame-queue thread may be running the
// callback's done event, which destroys it too: libwayland then aborts the
// process (wl_proxy_unref: "proxy->refcount > 0"), a run that ends with
// SIGABRT at its close. So on that platform the window hides only once no
// frame is pending: painting stops, and the next update request comes only
// when none is (Qt delivers it from the frame's done, or at once when no
// frame is out). A window the compositor stops showing gets no done: Qt
// takes it for unexposed after its own wait (100 ms), and the done that
// comes later exposes it again. One that never comes is not waited for
// past the bound: the compositor is not drawing the window then, so no
// done is on its way.
void FormWindow::awaitLastFrame() {
    constexpr int boundMilliseconds = 1000;
    QWindow* window = windowHandle();
    if (!window || !window->isExposed() || QGuiApplication::platformName() != QLatin1String("wayland")) return;
    awaitingLastFrame_ = true;
    setUpdatesEnabled(false);
    lastFrameBound_.setSingleShot(true);
    connect(&lastFrameBound_, &QTimer::timeout, this, [this] { endLastFrameWait(); });
    lastFrameBound_.start(boundMilliseconds);
    window->requestUpdate();
}

void FormWindow::endLastFrameWait() {
    if (!awaitingLastFrame_) return;
    awaitingLastFrame_ = false;
    lastFrameBound_.stop();
    // From the loop, not from inside the event that Qt is delivering.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace dulmo::qt

#pragma once
// The real window of a form, built from the form's model: its caption,
// colour and font, its menu bar (form.Menu), and the list that fills the
// client area (the alClient TListBox among its components) with the list's
// shortcut menu. Events reach the form's handlers through a HandlerRunner:
// the window's paint, the list's double-click, the menu commands. The
// selection is reported to the list's ItemIndex as it changes.

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>

class QMenu;
class TForm;
class TListBox;

namespace dulmo::qt {

class EntryListView;
class HandlerRunner;

class FormWindow : public QMainWindow {
public:
    FormWindow(TForm& form, HandlerRunner& runner);

    // Sizes the window to the form's design size, places it as the form's
    // Position asks, and shows it.
    void showAsForm();

    // Told the native window's id once it is shown, and again whenever Qt
    // replaces the native window.
    std::function<void(unsigned long long)> onNativeWindow;
    // Told when the window is about to close, while it is still shown.
    std::function<void()> onClosing;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyAppearance();
    void buildMenuBar();
    void enterMenuBar();
    void leaveMenuBar();
    void buildList();
    QSize designClientSize() const;
    void placeOnDesktop();
    void reportSelection();
    void awaitLastFrame();
    void endLastFrameWait();

    TForm& form_;
    HandlerRunner& runner_;
    TListBox* list_ = nullptr;
    EntryListView* view_ = nullptr;
    QMenu* shortcutMenu_ = nullptr;
    bool placed_ = false;
    QPointer<QWidget> focusBeforeMenuBar_;
    // The close: the form told once; on Qt's Wayland platform the window
    // goes only once the compositor has answered its last frame (see
    // awaitLastFrame()).
    bool closing_ = false;
    bool awaitingLastFrame_ = false;
    bool unexposedWhileAwaiting_ = false;
    QTimer lastFrameBound_;
};

// The form's list box that fills its client area, or nullptr.
TListBox* findClientList(const TForm& form);

}  // namespace dulmo::qt

#pragma once
// The real window of a form, built from the form's model: its caption,
// colour and font, its menu bar (form.Menu), and the list that fills the
// client area (the alClient TListBox among its components) with the list's
// shortcut menu. Events reach the form's handlers through a HandlerRunner:
// the window's paint, the list's double-click, the menu commands. The
// selection is reported to the list's ItemIndex as it changes.

#include <QAbstractNativeEventFilter>
#include <QMainWindow>

class QMenu;
class TForm;
class TListBox;

namespace dulmo::qt {

class EntryListView;
class HandlerRunner;

class FormWindow : public QMainWindow, private QAbstractNativeEventFilter {
public:
    FormWindow(TForm& form, HandlerRunner& runner);

    // Sizes the window to the form's design size, places it as the form's
    // Position asks, and shows it.
    void showAsForm();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A window destroyed by another client (xdotool windowclose, say) ends
    // the run as a close does; Qt itself takes no notice of it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void applyAppearance();
    void buildMenuBar();
    void buildList();
    QSize designClientSize() const;
    void placeOnDesktop();
    void reportSelection();

    TForm& form_;
    HandlerRunner& runner_;
    TListBox* list_ = nullptr;
    EntryListView* view_ = nullptr;
    QMenu* shortcutMenu_ = nullptr;
    bool placed_ = false;
};

// The form's list box that fills its client area, or nullptr.
TListBox* findClientList(const TForm& form);

}  // namespace dulmo::qt

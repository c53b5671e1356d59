#pragma once
// Unit1: the main window class TForm1, the unit-level Form1 and AutoClose.
// The handlers are thin: they run the hand-off rules with the form's own
// operations (its list, the clipboard, the argument functions).

#include <string_view>

#include "handoff/Operations.h"
#include "platform/Form.h"
#include "platform/ListBox.h"
#include "platform/Menu.h"

class TForm1 : public TForm, private dulmo::handoff::Operations {
public:
    using TForm::TForm;

    TListBox* List = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* Close2 = nullptr;

    void FormCreate(TObject* Sender);
    void Close1Click(TObject* Sender);
    void Close2Click(TObject* Sender);
    void ListDblClick(TObject* Sender);
    void FormPaint(TObject* Sender);

protected:
    std::string_view LayoutDescription() const override;
    void DeclareLayoutBindings(LayoutBindings& bindings) override;

private:
    int argumentCount() const override;
    std::string_view argument(int i) const override;
    void setClipboardText(std::string_view text) override;
    void addEntry(std::string_view text) override;
    int entryCount() const override;
    bool isEntrySelected(int index) const override;
    std::string_view entryText(int index) const override;
    void showForm() override;
    void closeForm() override;
};

extern TForm1* Form1;
// Set by FormCreate; when true the window closes at its next paint.
extern bool AutoClose;

// The exit status of the run, read once the event loop has ended.
int runExitStatus();

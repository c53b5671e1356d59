/*
 * Connects the form's events and controls to the hand-off rules, which reach the list, the
 * clipboard and the arguments only through the Operations overrides here. The layout text names
 * components and handlers, and DeclareLayoutBindings ties those names to fields and methods.
 * Creating the form runs dispatch, a paint runs the auto-close check, and a double-click on the
 * list copies the selected entry. AutoClose is shared by creation, painting and the exit status,
 * so that status is meaningful only after the form has been created and run.
 */
#include "ui/Unit1.h"

#include "handoff/Dispatch.h"
#include "handoff/EntryCopy.h"
#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Clipboard.h"
#include "platform/ExitStatus.h"

TForm1* Form1 = nullptr;
bool AutoClose = false;

namespace {

// The window's layout: its components, their properties and the bindings of
// its events to the handlers below. Sizes are at 96 pixels per inch.
constexpr std::string_view layout = R"(
object Form1: TForm1
  Left = 318
  Top = 220
  Width = 529
  Height = 411
  Caption = 'Dulmo'
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  Position = poDesktopCenter
  OnCreate = FormCreate
  OnPaint = FormPaint
  PixelsPerInch = 96
  TextHeight = 12
  object List: TListBox
    Left = 0
    Top = 0
    Width = 521
    Height = 361
    Align = alClient
    ItemHeight = 12
    PopupMenu = PopupMenu1
    TabOrder = 0
    OnDblClick = ListDblClick
  end
  object PopupMenu1: TPopupMenu
    object Close1: TMenuItem
      Caption = '閉じる(&X)'
      OnClick = Close1Click
    end
  end
  object MainMenu1: TMainMenu
    object Close2: TMenuItem
      Caption = '閉じる(&X)'
      OnClick = Close2Click
    end
  end
end
)";

}  // namespace

std::string_view TForm1::LayoutDescription() const { return layout; }

// The strings have to match the names in the layout text exactly. A component or handler added or
// renamed there needs the same change here, which the compiler cannot check.
void TForm1::DeclareLayoutBindings(LayoutBindings& bindings) {
    bindings.Field("List", List);
    bindings.Field("PopupMenu1", PopupMenu1);
    bindings.Field("Close1", Close1);
    bindings.Field("MainMenu1", MainMenu1);
    bindings.Field("Close2", Close2);
    bindings.Method("FormCreate", this, &TForm1::FormCreate);
    bindings.Method("Close1Click", this, &TForm1::Close1Click);
    bindings.Method("Close2Click", this, &TForm1::Close2Click);
    bindings.Method("ListDblClick", this, &TForm1::ListDblClick);
    bindings.Method("FormPaint", this, &TForm1::FormPaint);
}

// The form passes itself as the Operations object. That base is private, so the conversion works
// only inside the class's own members.
void TForm1::FormCreate(TObject*) { dulmo::handoff::dispatch(*this, AutoClose); }
void TForm1::FormPaint(TObject*) { dulmo::handoff::closeIfAutoClose(*this, AutoClose); }
void TForm1::ListDblClick(TObject*) { dulmo::handoff::copySelectedEntry(*this); }
void TForm1::Close1Click(TObject*) { Close(); }
void TForm1::Close2Click(TObject*) { Close(); }

int TForm1::argumentCount() const { return ParamCount(); }
std::string_view TForm1::argument(int i) const { return argumentView(i); }
void TForm1::setClipboardText(std::string_view text) { Clipboard()->SetAsText(text); }
// Makes its own string from the view, so the caller's text need not outlive the call.
void TForm1::addEntry(std::string_view text) { List->Items.Add(std::string(text)); }
int TForm1::entryCount() const { return List->Count(); }
bool TForm1::isEntrySelected(int index) const { return List->Selected(index); }
std::string_view TForm1::entryText(int index) const { return List->Items[index]; }
void TForm1::showForm() { Show(); }
void TForm1::closeForm() { Close(); }

// Fills in the clipboard result on a local copy of the application's outcome, then maps the whole
// to a status. It reads AutoClose and the argument count as they stand, so call it after Run and
// before the process ends.
int runExitStatus() {
    dulmo::RunOutcome outcome = Application->Outcome();
    outcome.textReachedClipboard = !dulmo::handoff::copyFailed(ParamCount(), AutoClose);
    return dulmo::exitStatusFor(outcome);
}

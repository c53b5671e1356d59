#pragma once
// TListBox: a list of text entries with at most one selected. The native
// window reports the user's selection through ItemIndex and double-clicks
// through DblClick().

#include "platform/Component.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/Strings.h"

class TListBox : public TComponent {
public:
    using TComponent::TComponent;

    TStrings Items;
    // Index of the selected entry, -1 when none is.
    int ItemIndex = -1;
    bool MultiSelect = false;
    bool Sorted = false;

    TAlign Align = alNone;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int ItemHeight = 13;
    int TabOrder = 0;
    TPopupMenu* PopupMenu = nullptr;
    TNotifyEvent OnDblClick;

    int Count() const { return Items.Count(); }
    bool Selected(int index) const { return index >= 0 && index == ItemIndex; }
    void DblClick() {
        if (OnDblClick) OnDblClick(this);
    }
};

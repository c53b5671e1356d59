#pragma once
// TMenu and its two kinds: the menu bar of a form and a control's shortcut
// menu. A menu lists its top-level items; the form owns them.

#include <vector>

#include "platform/Component.h"
#include "platform/MenuItem.h"

class TMenu : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<TMenuItem*> Items;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
};

#pragma once
// TMenuItem: one command of a menu bar or a shortcut menu. An ampersand in the
// caption marks the next character as the access key and is not shown ("&&"
// shows one ampersand).

#include <string>
#include <vector>

#include "platform/Component.h"

class TMenuItem : public TComponent {
public:
    using TComponent::TComponent;

    std::string Caption;
    TNotifyEvent OnClick;
    // Sub-items; a top-level item of a menu bar without any acts directly.
    std::vector<TMenuItem*> Items;

    void Click() {
        if (OnClick) OnClick(this);
    }
    // The caption as shown: access-key markers removed.
    std::string DisplayCaption() const;
    // The access key (the character after a single '&'), or 0 when none.
    char AccessKey() const;
};

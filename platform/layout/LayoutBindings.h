#pragma once
// The names a form's layout may refer to: its component fields, bound once
// when the layout creates the component of that name, and its handler
// methods, bound to events by name.

#include <functional>
#include <map>
#include <string>

#include "platform/Component.h"

class LayoutBindings {
public:
    // The component named `name` is stored into `slot` when the layout
    // creates it; a component of another class is a layout error.
    template <class T>
    void Field(const std::string& name, T*& slot) {
        fields_[name] = [&slot](TComponent* component) {
            slot = dynamic_cast<T*>(component);
            return slot != nullptr;
        };
    }

    // `OnXxx = name` in the layout binds the event to form->*method.
    template <class F>
    void Method(const std::string& name, F* form, void (F::*method)(TObject*)) {
        methods_[name] = [form, method](TObject* sender) { (form->*method)(sender); };
    }

    // Used while the layout is applied.
    bool BindField(const std::string& name, TComponent* component) const {
        auto it = fields_.find(name);
        return it == fields_.end() || it->second(component);
    }
    const TNotifyEvent* FindMethod(const std::string& name) const {
        auto it = methods_.find(name);
        return it == methods_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::function<bool(TComponent*)>> fields_;
    std::map<std::string, TNotifyEvent> methods_;
};

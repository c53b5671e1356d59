#include "platform/layout/FormLoader.h"

#include <functional>
#include <map>
#include <memory>

#include "platform/ListBox.h"

namespace {

// Named values of the enumerations and constants a layout may use.
const std::map<std::string, long long>& namedConstants() {
    static const std::map<std::string, long long> constants = {
        {"False", 0}, {"True", 1},
        {"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom},
        {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient},
        {"poDesigned", poDesigned}, {"poDefault", poDefault}, {"poDefaultPosOnly", poDefaultPosOnly},
        {"poDefaultSizeOnly", poDefaultSizeOnly}, {"poScreenCenter", poScreenCenter},
        {"poDesktopCenter", poDesktopCenter}, {"poMainFormCenter", poMainFormCenter},
        {"poOwnerFormCenter", poOwnerFormCenter},
        {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText}, {"clWindow", clWindow},
        {"clBlack", clBlack}, {"clWhite", clWhite},
        {"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    };
    return constants;
}

std::unique_ptr<TComponent> createComponent(const std::string& className, TComponent* owner) {
    if (className == "TListBox") return std::make_unique<TListBox>(owner);
    if (className == "TMainMenu") return std::make_unique<TMainMenu>(owner);
    if (className == "TPopupMenu") return std::make_unique<TPopupMenu>(owner);
    if (className == "TMenuItem") return std::make_unique<TMenuItem>(owner);
    return nullptr;
}

class Loader;

// How one property of class T is set from its value in the layout. Each
// class the layout language knows lists its properties once, in a table:
// the names it accepts and what each one sets.
template <class T>
using PropertySetter = std::function<void(T&, const LayoutProperty&, const Loader&)>;
template <class T>
using PropertyTable = std::map<std::string, PropertySetter<T>>;

class Loader {
public:
    Loader(TForm& form, const LayoutBindings& bindings) : form_(form), bindings_(bindings) {}

    void load(const LayoutObject& root) {
        form_.Name = root.name;
        createChildren(root, nullptr);
        applyProperties(form_, root);
    }

    // Readers of a property's value, each failing with the line and the
    // property's name when the value is of the wrong kind.
    long long number(const LayoutProperty& p) const {
        if (p.value.kind == LayoutValue::Integer) return p.value.integer;
        if (p.value.kind == LayoutValue::Identifier) {
            auto it = namedConstants().find(p.value.text);
            if (it != namedConstants().end()) return it->second;
        }
        fail(p.line, p.name + " needs a number or a known constant, not " + p.value.Describe());
    }

    std::string text(const LayoutProperty& p) const {
        if (p.value.kind != LayoutValue::String) fail(p.line, p.name + " needs a quoted string");
        return p.value.text;
    }

    std::vector<std::string> set(const LayoutProperty& p) const {
        if (p.value.kind != LayoutValue::Set) fail(p.line, p.name + " needs a [set]");
        return p.value.set;
    }

    template <class T>
    T* reference(const LayoutProperty& p) const {
        T* found = p.value.kind == LayoutValue::Identifier ? dynamic_cast<T*>(form_.FindComponent(p.value.text))
                                                           : nullptr;
        if (!found) fail(p.line, p.name + " names no suitable component: " + p.value.Describe());
        return found;
    }

    TNotifyEvent handler(const LayoutProperty& p) const {
        const TNotifyEvent* method =
            p.value.kind == LayoutValue::Identifier ? bindings_.FindMethod(p.value.text) : nullptr;
        if (!method) fail(p.line, p.name + " names no handler of the form: " + p.value.Describe());
        return *method;
    }

private:
    TForm& form_;
    const LayoutBindings& bindings_;

    [[noreturn]] static void fail(int line, const std::string& what) {
        throw LayoutError("layout, line " + std::to_string(line) + ": " + what);
    }

    // Components first, properties after, so a property may name a component
    // described further down (Menu = MainMenu1).
    void createChildren(const LayoutObject& object, TComponent* parent) {
        for (const LayoutObject& child : object.children) {
            auto created = createComponent(child.className, &form_);
            if (!created) fail(child.line, "unknown class " + child.className);
            created->Name = child.name;
            if (form_.FindComponent(child.name)) fail(child.line, "a second component named " + child.name);
            TComponent* component = form_.Adopt(std::move(created));
            if (!bindings_.BindField(child.name, component))
                fail(child.line, child.name + " is not a " + child.className + " field");
            if (auto* item = dynamic_cast<TMenuItem*>(component)) attachMenuItem(child, parent, item);
            createChildren(child, component);
        }
    }

    static void attachMenuItem(const LayoutObject& child, TComponent* parent, TMenuItem* item) {
        if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items.push_back(item);
        else if (auto* owner = dynamic_cast<TMenuItem*>(parent)) owner->Items.push_back(item);
        else fail(child.line, "a menu item outside a menu");
    }

    void applyProperties(TComponent& component, const LayoutObject& object) {
        for (const LayoutProperty& property : object.properties)
            if (!apply(component, property))
                fail(property.line, object.className + " has no property " + property.name + " = " +
                                        property.value.Describe());
        for (const LayoutObject& child : object.children)
            applyProperties(*form_.FindComponent(child.name), child);
    }

    bool apply(TComponent& component, const LayoutProperty& p) const;
};

// Setters for the usual kinds of member.
template <class T, class Member>
PropertySetter<T> numberInto(Member T::*member) {
    return [member](T& object, const LayoutProperty& p, const Loader& loader) {
        object.*member = static_cast<Member>(loader.number(p));
    };
}
template <class T>
PropertySetter<T> flagInto(bool T::*member) {
    return [member](T& object, const LayoutProperty& p, const Loader& loader) {
        object.*member = loader.number(p) != 0;
    };
}
template <class T>
PropertySetter<T> textInto(std::string T::*member) {
    return [member](T& object, const LayoutProperty& p, const Loader& loader) { object.*member = loader.text(p); };
}
template <class T>
PropertySetter<T> handlerInto(TNotifyEvent T::*member) {
    return [member](T& object, const LayoutProperty& p, const Loader& loader) {
        object.*member = loader.handler(p);
    };
}
template <class T, class Target>
PropertySetter<T> referenceInto(Target* T::*member) {
    return [member](T& object, const LayoutProperty& p, const Loader& loader) {
        object.*member = loader.reference<Target>(p);
    };
}
// A field of the form's font: Font.Height and the like.
template <class Member>
PropertySetter<TForm> fontNumberInto(Member TFont::*member) {
    return [member](TForm& form, const LayoutProperty& p, const Loader& loader) {
        form.Font.*member = static_cast<Member>(loader.number(p));
    };
}

const PropertyTable<TForm>& formProperties() {
    static const PropertyTable<TForm> table = {
        {"Caption", textInto(&TForm::Caption)},
        {"Left", numberInto(&TForm::Left)},
        {"Top", numberInto(&TForm::Top)},
        {"Width", numberInto(&TForm::Width)},
        {"Height", numberInto(&TForm::Height)},
        {"Position", numberInto(&TForm::Position)},
        {"Color", numberInto(&TForm::Color)},
        {"Font.Charset", fontNumberInto(&TFont::Charset)},
        {"Font.Color", fontNumberInto(&TFont::Color)},
        {"Font.Height", fontNumberInto(&TFont::Height)},
        {"Font.Name", [](TForm& f, const LayoutProperty& p, const Loader& l) { f.Font.Name = l.text(p); }},
        {"Font.Style", [](TForm& f, const LayoutProperty& p, const Loader& l) { f.Font.Style = l.set(p); }},
        {"Menu", referenceInto(&TForm::Menu)},
        {"OnCreate", handlerInto(&TForm::OnCreate)},
        {"OnPaint", handlerInto(&TForm::OnPaint)},
        {"PixelsPerInch", numberInto(&TForm::PixelsPerInch)},
        {"TextHeight", numberInto(&TForm::TextHeight)},
        {"OldCreateOrder", flagInto(&TForm::OldCreateOrder)},
    };
    return table;
}

const PropertyTable<TListBox>& listBoxProperties() {
    static const PropertyTable<TListBox> table = {
        {"Left", numberInto(&TListBox::Left)},
        {"Top", numberInto(&TListBox::Top)},
        {"Width", numberInto(&TListBox::Width)},
        {"Height", numberInto(&TListBox::Height)},
        {"Align", numberInto(&TListBox::Align)},
        {"ItemHeight", numberInto(&TListBox::ItemHeight)},
        {"TabOrder", numberInto(&TListBox::TabOrder)},
        {"MultiSelect", flagInto(&TListBox::MultiSelect)},
        {"Sorted", flagInto(&TListBox::Sorted)},
        {"PopupMenu", referenceInto(&TListBox::PopupMenu)},
        {"OnDblClick", handlerInto(&TListBox::OnDblClick)},
    };
    return table;
}

const PropertyTable<TMenuItem>& menuItemProperties() {
    static const PropertyTable<TMenuItem> table = {
        {"Caption", textInto(&TMenuItem::Caption)},
        {"OnClick", handlerInto(&TMenuItem::OnClick)},
    };
    return table;
}

template <class T>
bool applyFrom(const PropertyTable<T>& table, T& object, const LayoutProperty& p, const Loader& loader) {
    auto it = table.find(p.name);
    if (it == table.end()) return false;
    it->second(object, p, loader);
    return true;
}

bool Loader::apply(TComponent& component, const LayoutProperty& p) const {
    if (auto* form = dynamic_cast<TForm*>(&component)) return applyFrom(formProperties(), *form, p, *this);
    if (auto* list = dynamic_cast<TListBox*>(&component)) return applyFrom(listBoxProperties(), *list, p, *this);
    if (auto* item = dynamic_cast<TMenuItem*>(&component)) return applyFrom(menuItemProperties(), *item, p, *this);
    return false;
}

}  // namespace

void applyLayout(TForm& form, const LayoutObject& layout, const LayoutBindings& bindings) {
    Loader(form, bindings).load(layout);
}

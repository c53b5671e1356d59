#include "platform/layout/FormLoader.h"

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

class Loader {
public:
    Loader(TForm& form, const LayoutBindings& bindings) : form_(form), bindings_(bindings) {}

    void load(const LayoutObject& root) {
        form_.Name = root.name;
        createChildren(root, nullptr);
        applyProperties(form_, root);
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

    bool apply(TComponent& component, const LayoutProperty& p) {
        if (auto* form = dynamic_cast<TForm*>(&component)) return applyForm(*form, p);
        if (auto* list = dynamic_cast<TListBox*>(&component)) return applyListBox(*list, p);
        if (auto* item = dynamic_cast<TMenuItem*>(&component)) return applyMenuItem(*item, p);
        return false;
    }

    bool applyForm(TForm& f, const LayoutProperty& p) {
        const std::string& n = p.name;
        if (n == "Caption") f.Caption = text(p);
        else if (n == "Left") f.Left = static_cast<int>(number(p));
        else if (n == "Top") f.Top = static_cast<int>(number(p));
        else if (n == "Width") f.Width = static_cast<int>(number(p));
        else if (n == "Height") f.Height = static_cast<int>(number(p));
        else if (n == "Position") f.Position = static_cast<TPosition>(number(p));
        else if (n == "Color") f.Color = static_cast<TColor>(number(p));
        else if (n == "Font.Charset") f.Font.Charset = static_cast<int>(number(p));
        else if (n == "Font.Color") f.Font.Color = static_cast<TColor>(number(p));
        else if (n == "Font.Height") f.Font.Height = static_cast<int>(number(p));
        else if (n == "Font.Name") f.Font.Name = text(p);
        else if (n == "Font.Style" && p.value.kind == LayoutValue::Set) f.Font.Style = p.value.set;
        else if (n == "Menu") f.Menu = reference<TMainMenu>(p);
        else if (n == "OnCreate") f.OnCreate = handler(p);
        else if (n == "OnPaint") f.OnPaint = handler(p);
        else if (n == "PixelsPerInch") f.PixelsPerInch = static_cast<int>(number(p));
        else if (n == "TextHeight") f.TextHeight = static_cast<int>(number(p));
        else if (n == "OldCreateOrder") f.OldCreateOrder = number(p) != 0;
        else return false;
        return true;
    }

    bool applyListBox(TListBox& l, const LayoutProperty& p) {
        const std::string& n = p.name;
        if (n == "Left") l.Left = static_cast<int>(number(p));
        else if (n == "Top") l.Top = static_cast<int>(number(p));
        else if (n == "Width") l.Width = static_cast<int>(number(p));
        else if (n == "Height") l.Height = static_cast<int>(number(p));
        else if (n == "Align") l.Align = static_cast<TAlign>(number(p));
        else if (n == "ItemHeight") l.ItemHeight = static_cast<int>(number(p));
        else if (n == "TabOrder") l.TabOrder = static_cast<int>(number(p));
        else if (n == "MultiSelect") l.MultiSelect = number(p) != 0;
        else if (n == "Sorted") l.Sorted = number(p) != 0;
        else if (n == "PopupMenu") l.PopupMenu = reference<TPopupMenu>(p);
        else if (n == "OnDblClick") l.OnDblClick = handler(p);
        else return false;
        return true;
    }

    bool applyMenuItem(TMenuItem& m, const LayoutProperty& p) {
        if (p.name == "Caption") m.Caption = text(p);
        else if (p.name == "OnClick") m.OnClick = handler(p);
        else return false;
        return true;
    }
};

}  // namespace

void applyLayout(TForm& form, const LayoutObject& layout, const LayoutBindings& bindings) {
    Loader(form, bindings).load(layout);
}

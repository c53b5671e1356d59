/*
 * Walks a parsed layout tree twice against one form. The first pass creates each child component,
 * hands it to the form, stores it in its bound field and hangs menu items under their parent. The
 * second finds the components again by name and sets their properties. Each property name is
 * looked up in a constexpr table for the component's type, and the setter found there calls back
 * into the Loader to read the value in the kind it needs. Whatever does not fit ends the walk with
 * a LayoutError that carries the layout's line.
 */
#include "platform/layout/FormLoader.h"

#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/ListBox.h"

namespace {

// Named values of the enumerations and constants a layout may use. The
// tables here are constant data, read where they lie: a form's creation,
// which every run makes, builds none of them.
struct NamedConstant {
    std::string_view name;
    long long value;
};
// Values are held as long long so that members of unrelated enumerations and plain constants share
// one table. Names match exactly, case included, and a new constant needs an entry here before a
// layout can use it.
constexpr NamedConstant namedConstants[] = {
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

// Returns null for a class it does not know, because the caller has the line number for the error.
// A new class needs a line here and, if it takes properties, a setter table and a branch in
// Loader::apply.
std::unique_ptr<TComponent> createComponent(const std::string& className, TComponent* owner) {
    if (className == "TListBox") return std::make_unique<TListBox>(owner);
    if (className == "TMainMenu") return std::make_unique<TMainMenu>(owner);
    if (className == "TPopupMenu") return std::make_unique<TPopupMenu>(owner);
    if (className == "TMenuItem") return std::make_unique<TMenuItem>(owner);
    return nullptr;
}

// Declared ahead because the setters' signature names Loader, while the tables of setters can only
// be filled in after the class is complete.
class Loader;

// How one property of class T is set from its value in the layout. Each
// class the layout language knows lists its properties once, in a table:
// the names it accepts and what each one sets.
template <class T>
struct PropertySetter {
    std::string_view name;
    // A plain function pointer, so the tables can be constexpr; a lambda fits here only if it
    // captures nothing.
    void (*set)(T&, const LayoutProperty&, const Loader&);
};

// Holds references to the form and the bindings, so it must not outlive either; applyLayout uses
// it as a temporary for one load.
class Loader {
public:
    Loader(TForm& form, const LayoutBindings& bindings) : form_(form), bindings_(bindings) {}

    void load(const LayoutObject& root) {
        form_.Name = root.name;
        // The null parent stands for the form itself. A TMenuItem directly under the root is
        // therefore refused in attachMenuItem, since neither cast there succeeds.
        createChildren(root, nullptr);
        applyProperties(form_, root);
    }

    // Readers of a property's value, each failing with the line and the
    // property's name when the value is of the wrong kind.
    long long number(const LayoutProperty& p) const {
        if (p.value.kind == LayoutValue::Integer) return p.value.integer;
        if (p.value.kind == LayoutValue::Identifier)
            for (const NamedConstant& constant : namedConstants)
                if (constant.name == p.value.text) return constant.value;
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
        // A dynamic_cast of null gives null, so a name that is not found and a component of the
        // wrong class both end in the one error below.
        T* found = p.value.kind == LayoutValue::Identifier ? dynamic_cast<T*>(form_.FindComponent(p.value.text))
                                                           : nullptr;
        if (!found) fail(p.line, p.name + " names no suitable component: " + p.value.Describe());
        return found;
    }

    TNotifyEvent handler(const LayoutProperty& p) const {
        const TNotifyEvent* method =
            p.value.kind == LayoutValue::Identifier ? bindings_.FindMethod(p.value.text) : nullptr;
        if (!method) fail(p.line, p.name + " names no handler of the form: " + p.value.Describe());
        // Returned by value, so the event set from it does not point into the bindings' map.
        return *method;
    }

private:
    TForm& form_;
    const LayoutBindings& bindings_;

    // Being noreturn lets number() end without a return statement and lets the other readers use
    // their pointers right after the check.
    [[noreturn]] static void fail(int line, const std::string& what) {
        throw LayoutError("layout, line " + std::to_string(line) + ": " + what);
    }

    // Components first, properties after, so a property may name a component
    // described further down (Menu = MainMenu1).
    void createChildren(const LayoutObject& object, TComponent* parent) {
        // Depth first, in layout order. Names share one space across the whole form, however deep
        // the nesting, as the form's own FindComponent is what looks them up.
        for (const LayoutObject& child : object.children) {
            auto created = createComponent(child.className, &form_);
            if (!created) fail(child.line, "unknown class " + child.className);
            created->Name = child.name;
            // This has to come before Adopt: once the form holds the new component, the lookup
            // would find that one and report it as its own duplicate.
            if (form_.FindComponent(child.name)) fail(child.line, "a second component named " + child.name);
            // The form takes ownership here and `created` is empty afterwards, so the steps below
            // work with the returned pointer.
            TComponent* component = form_.Adopt(std::move(created));
            // A name without a registered field passes. BindField is false only when the field
            // exists and its type does not match the component.
            if (!bindings_.BindField(child.name, component))
                fail(child.line, child.name + " is not a " + child.className + " field");
            // Attaching before the recursion keeps a menu's Items in the order of the layout, and
            // the item then serves as parent for its own submenu items.
            if (auto* item = dynamic_cast<TMenuItem*>(component)) attachMenuItem(child, parent, item);
            createChildren(child, component);
        }
    }

    // Items hang under a menu or under another item. The form has already adopted the item, so the
    // parent's Items merely refers to it.
    static void attachMenuItem(const LayoutObject& child, TComponent* parent, TMenuItem* item) {
        if (auto* menu = dynamic_cast<TMenu*>(parent)) menu->Items.push_back(item);
        else if (auto* owner = dynamic_cast<TMenuItem*>(parent)) owner->Items.push_back(item);
        else fail(child.line, "a menu item outside a menu");
    }

    // An object's own properties are set before those of its children, in layout order, so a
    // property given twice keeps the later value. A false from apply means an unknown name; a
    // value of the wrong kind throws from inside the setter instead.
    void applyProperties(TComponent& component, const LayoutObject& object) {
        for (const LayoutProperty& property : object.properties)
            if (!apply(component, property))
                fail(property.line, object.className + " has no property " + property.name + " = " +
                                        property.value.Describe());
        for (const LayoutObject& child : object.children)
            applyProperties(*form_.FindComponent(child.name), child);
    }

    // Defined below the setter tables, which it needs and which in turn need the complete Loader.
    bool apply(TComponent& component, const LayoutProperty& p) const;
};

// Setters for the usual kinds of member, one function for each member.
template <class T, auto member>
void numberInto(T& object, const LayoutProperty& p, const Loader& loader) {
    // `object.*member` is an lvalue, so decltype yields a reference type; removing the reference
    // leaves the member's own type as the target of the cast.
    object.*member = static_cast<std::remove_reference_t<decltype(object.*member)>>(loader.number(p));
}
template <class T, bool T::*member>
void flagInto(T& object, const LayoutProperty& p, const Loader& loader) {
    // Any non-zero number counts as true, so True (1) and a plain 1 set the same flag.
    object.*member = loader.number(p) != 0;
}
template <class T, std::string T::*member>
void textInto(T& object, const LayoutProperty& p, const Loader& loader) {
    object.*member = loader.text(p);
}
template <class T, TNotifyEvent T::*member>
void handlerInto(T& object, const LayoutProperty& p, const Loader& loader) {
    object.*member = loader.handler(p);
}
template <class T, auto member>
void referenceInto(T& object, const LayoutProperty& p, const Loader& loader) {
    using Target = std::remove_pointer_t<std::remove_reference_t<decltype(object.*member)>>;
    // The class to look for comes from the member's pointer type, so a Menu or PopupMenu accepts
    // just the components that member can point to.
    object.*member = loader.reference<Target>(p);
}
// A field of the form's font: Font.Height and the like.
template <auto member>
void fontNumberInto(TForm& form, const LayoutProperty& p, const Loader& loader) {
    // The pointer to member belongs to TFont, not TForm, which is why numberInto cannot serve
    // these fields.
    form.Font.*member = static_cast<std::remove_reference_t<decltype(form.Font.*member)>>(loader.number(p));
}

// Dotted names are ordinary keys: the parser delivers Font.Height as a single name, and nothing
// here splits it at the dot.
constexpr PropertySetter<TForm> formProperties[] = {
    {"Caption", textInto<TForm, &TForm::Caption>},
    {"Left", numberInto<TForm, &TForm::Left>},
    {"Top", numberInto<TForm, &TForm::Top>},
    {"Width", numberInto<TForm, &TForm::Width>},
    {"Height", numberInto<TForm, &TForm::Height>},
    {"Position", numberInto<TForm, &TForm::Position>},
    {"Color", numberInto<TForm, &TForm::Color>},
    {"Font.Charset", fontNumberInto<&TFont::Charset>},
    {"Font.Color", fontNumberInto<&TFont::Color>},
    {"Font.Height", fontNumberInto<&TFont::Height>},
    {"Font.Name", [](TForm& f, const LayoutProperty& p, const Loader& l) { f.Font.Name = l.text(p); }},
    {"Font.Style", [](TForm& f, const LayoutProperty& p, const Loader& l) { f.Font.Style = l.set(p); }},
    {"Menu", referenceInto<TForm, &TForm::Menu>},
    {"OnCreate", handlerInto<TForm, &TForm::OnCreate>},
    {"OnPaint", handlerInto<TForm, &TForm::OnPaint>},
    {"PixelsPerInch", numberInto<TForm, &TForm::PixelsPerInch>},
    {"TextHeight", numberInto<TForm, &TForm::TextHeight>},
    {"OldCreateOrder", flagInto<TForm, &TForm::OldCreateOrder>},
};

constexpr PropertySetter<TListBox> listBoxProperties[] = {
    {"Left", numberInto<TListBox, &TListBox::Left>},
    {"Top", numberInto<TListBox, &TListBox::Top>},
    {"Width", numberInto<TListBox, &TListBox::Width>},
    {"Height", numberInto<TListBox, &TListBox::Height>},
    {"Align", numberInto<TListBox, &TListBox::Align>},
    {"ItemHeight", numberInto<TListBox, &TListBox::ItemHeight>},
    {"TabOrder", numberInto<TListBox, &TListBox::TabOrder>},
    {"MultiSelect", flagInto<TListBox, &TListBox::MultiSelect>},
    {"Sorted", flagInto<TListBox, &TListBox::Sorted>},
    {"PopupMenu", referenceInto<TListBox, &TListBox::PopupMenu>},
    {"OnDblClick", handlerInto<TListBox, &TListBox::OnDblClick>},
};

constexpr PropertySetter<TMenuItem> menuItemProperties[] = {
    {"Caption", textInto<TMenuItem, &TMenuItem::Caption>},
    {"OnClick", handlerInto<TMenuItem, &TMenuItem::OnClick>},
};

// Taking the array by reference lets the compiler deduce its length, so a table can grow without a
// count to keep in step. The first entry with the name wins.
template <class T, std::size_t count>
bool applyFrom(const PropertySetter<T> (&table)[count], T& object, const LayoutProperty& p, const Loader& loader) {
    for (const PropertySetter<T>& setter : table)
        if (setter.name == p.name) {
            setter.set(object, p, loader);
            return true;
        }
    return false;
}

// Picks the table by the component's actual type. A component that is none of the three has no
// properties, and its first one is reported as unknown by applyProperties.
bool Loader::apply(TComponent& component, const LayoutProperty& p) const {
    if (auto* form = dynamic_cast<TForm*>(&component)) return applyFrom(formProperties, *form, p, *this);
    if (auto* list = dynamic_cast<TListBox*>(&component)) return applyFrom(listBoxProperties, *list, p, *this);
    if (auto* item = dynamic_cast<TMenuItem*>(&component)) return applyFrom(menuItemProperties, *item, p, *this);
    return false;
}

}  // namespace

void applyLayout(TForm& form, const LayoutObject& layout, const LayoutBindings& bindings) {
    Loader(form, bindings).load(layout);
}

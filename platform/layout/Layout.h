#pragma once
// A form's layout as text: its components, their properties and the handler
// bindings, in the form-description syntax of the class library:
//
//   object Form1: TForm1
//     Caption = 'Dulmo'
//     Width = 529
//     Font.Style = []
//     OnCreate = FormCreate
//     object List: TListBox
//       Align = alClient
//     end
//   end
//
// Values are integers, 'quoted strings' ('' inside stands for one quote),
// identifiers (enumerations, True/False, component and method names) and
// [sets, of, identifiers]. The text is UTF-8.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct LayoutValue {
    enum Kind { Integer, String, Identifier, Set };
    Kind kind = Integer;
    long long integer = 0;
    std::string text;               // String and Identifier
    std::vector<std::string> set;   // Set

    std::string Describe() const;
};

struct LayoutProperty {
    std::string name;  // may be dotted: Font.Height
    LayoutValue value;
    int line = 0;
};

struct LayoutObject {
    std::string name;
    std::string className;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutObject> children;
    int line = 0;
};

// A description that does not parse, or a property that does not apply.
class LayoutError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

LayoutObject parseLayout(std::string_view text);

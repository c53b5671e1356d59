#pragma once
// The platform operations the hand-off rules use, and nothing more. The main
// form provides them over its list, the clipboard and the argument
// functions; the unit tests provide a recording fake.

#include <string_view>

namespace dulmo::handoff {

class Operations {
public:
    virtual ~Operations() = default;

    // N: the arguments after the program's own name.
    virtual int argumentCount() const = 0;
    // Argument i, 1 <= i <= N, exactly as given; it lasts as long as the run.
    virtual std::string_view argument(int i) const = 0;

    // Replaces the clipboard's whole content by `text`; raises an error when
    // the clipboard cannot be opened.
    virtual void setClipboardText(std::string_view text) = 0;

    // Appends `text` to the entry list; raises an error when refused.
    virtual void addEntry(std::string_view text) = 0;
    virtual int entryCount() const = 0;
    virtual bool isEntrySelected(int index) const = 0;
    // The entry's text, valid until the list changes.
    virtual std::string_view entryText(int index) const = 0;

    virtual void showForm() = 0;
    virtual void closeForm() = 0;
};

}  // namespace dulmo::handoff

#pragma once
// What a screen reader sees of the list: a list named like the window,
// whose entries are list items named by their text as shown (without the
// direction isolates that only the drawing needs), selected and focused
// as the view shows them. An entry's default action, "Press" (AT-SPI's
// activate), copies it as a double-click on it does; "Toggle" selects it,
// as in Qt's own item views.
//
// Qt's own interface of item views offers each entry only "Toggle", and
// lives in Qt's private headers: the list has this one, installed for
// EntryListView alone.

namespace dulmo::qt {

// Makes the list's interface the one Qt gives out for an EntryListView.
// Once per process, before the first view exists.
void installEntryListAccessibility();

}  // namespace dulmo::qt

#pragma once
// TStrings: the entries of a list, kept in the order added, unsorted,
// duplicates allowed. Each entry is the exact bytes it was given.

#include <cstddef>
#include <string>
#include <vector>

class TStrings {
public:
    // Appends `text` as the last entry. Raises EListError when the list cannot
    // take another entry (its memory is exhausted).
    void Add(std::string text);
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string>& All() const { return items_; }

private:
    std::vector<std::string> items_;
};

/*
 * Recursive-descent parser that turns layout text into a tree of LayoutObject values in a single
 * pass. Parsing functions share a position and a line counter, and each skips the blanks before
 * its token, so line breaks and indentation carry no meaning between tokens. The first mistake
 * throws a LayoutError with the current line; there is no recovery and no partial result.
 */
#include "platform/layout/Layout.h"

#include <cctype>

namespace {

// Reads through a view, so the text must stay alive while parsing. The tree holds its own copies
// of all strings.
class LayoutParser {
public:
    explicit LayoutParser(std::string_view text) : text_(text) {}

    LayoutObject parseDocument() {
        LayoutObject root = parseObject();
        skipBlank();
        if (pos_ != text_.size()) fail("text after the last 'end'");
        return root;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    // Advanced in skipBlank alone. That is enough because names and numbers contain no line break
    // and quoted() refuses one.
    int line_ = 1;

    [[noreturn]] void fail(const std::string& what) const {
        throw LayoutError("layout, line " + std::to_string(line_) + ": " + what);
    }

    void skipBlank() {
        // The cast matters for UTF-8 text: bytes above 127 may be negative as char, and
        // std::isspace is undefined for those.
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }

    // The dot counts as a name character, so Font.Height is read as one name.
    static bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

    std::string name() {
        skipBlank();
        std::size_t start = pos_;
        while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
        if (start == pos_) fail("a name was expected");
        return std::string(text_.substr(start, pos_ - start));
    }

    void expect(char c) {
        skipBlank();
        if (pos_ >= text_.size() || text_[pos_] != c) fail(std::string("'") + c + "' was expected");
        ++pos_;
    }

    // Looks without consuming the word; callers advance pos_ themselves, by 6 for object and 3 for
    // end. The character after the word must not continue a name, so a property called endings is
    // not taken for end.
    bool peekKeyword(std::string_view word) {
        skipBlank();
        if (text_.substr(pos_, word.size()) != word) return false;
        std::size_t after = pos_ + word.size();
        return after == text_.size() || !isNameChar(text_[after]);
    }

    LayoutObject parseObject() {
        if (!peekKeyword("object")) fail("'object' was expected");
        pos_ += 6;
        LayoutObject object;
        object.line = line_;
        object.name = name();
        expect(':');
        object.className = name();
        while (true) {
            // Keywords are tried before properties, so neither end nor object can be a property's
            // name.
            if (peekKeyword("end")) {
                pos_ += 3;
                return object;
            }
            if (peekKeyword("object")) {
                object.children.push_back(parseObject());
                continue;
            }
            // peekKeyword has already skipped blanks, so this is the true end of the text and not
            // trailing space.
            if (pos_ >= text_.size()) fail("'end' was expected");
            LayoutProperty property;
            // Taken before the name and value are read, so errors point to where the property
            // starts even if its value stands on a later line.
            property.line = line_;
            property.name = name();
            expect('=');
            property.value = value();
            object.properties.push_back(std::move(property));
        }
    }

    LayoutValue value() {
        skipBlank();
        if (pos_ >= text_.size()) fail("a value was expected");
        LayoutValue v;
        char c = text_[pos_];
        if (c == '\'') {
            v.kind = LayoutValue::String;
            v.text = quoted();
        } else if (c == '[') {
            v.kind = LayoutValue::Set;
            ++pos_;
            skipBlank();
            // Ends on any input, since name() either moves forward or throws. An empty [] skips
            // the loop and gives an empty set.
            while (pos_ < text_.size() && text_[pos_] != ']') {
                v.set.push_back(name());
                skipBlank();
                if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
            }
            expect(']');
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = LayoutValue::Integer;
            // Steps over the minus sign or first digit. A lone minus, or a number too large for
            // long long, makes std::stoll throw, which becomes a LayoutError below.
            std::size_t start = pos_++;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            try {
                v.integer = std::stoll(std::string(text_.substr(start, pos_ - start)));
            } catch (const std::exception&) {
                fail("not an integer");
            }
        } else {
            v.kind = LayoutValue::Identifier;
            v.text = name();
        }
        return v;
    }

    std::string quoted() {
        std::string result;
        ++pos_;  // opening quote
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') fail("unterminated string");
            char c = text_[pos_++];
            if (c != '\'') {
                result += c;
            } else if (pos_ < text_.size() && text_[pos_] == '\'') {
                // Two quotes in a row stand for one: 'it''s' gives it's, and the last quote, with
                // no other behind it, ends the string.
                result += '\'';
                ++pos_;
            } else {
                return result;
            }
        }
    }
};

}  // namespace

// Renders the value much as the layout writes it, for error messages; a set of two comes out as
// [a, b].
std::string LayoutValue::Describe() const {
    switch (kind) {
    case Integer: return std::to_string(integer);
    case String: return "'" + text + "'";
    case Identifier: return text;
    case Set: {
        std::string s = "[";
        for (std::size_t i = 0; i < set.size(); ++i) s += (i ? ", " : "") + set[i];
        return s + "]";
    }
    }
    return {};
}

LayoutObject parseLayout(std::string_view text) { return LayoutParser(text).parseDocument(); }

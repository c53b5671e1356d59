#pragma once
// The ISO 8859-1 form of a text, for the legacy targets STRING and text/plain.
// The clipboard's text is taken as UTF-8; it has a Latin-1 form only when it
// is valid UTF-8 and every character is at most U+00FF. Anything else would
// lose characters, so those targets are refused instead.

#include <optional>
#include <string>
#include <string_view>

namespace dulmo::text {

std::optional<std::string> utf8ToLatin1(std::string_view utf8);

}  // namespace dulmo::text

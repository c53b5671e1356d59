#include "platform/text/Latin1.h"

namespace dulmo::text {

std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            latin1.push_back(static_cast<char>(lead));
            continue;
        }
        // U+0080..U+00FF are exactly the two-byte sequences C2 80 .. C3 BF;
        // every other lead byte is either invalid or beyond Latin-1.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        latin1.push_back(static_cast<char>(((lead & 0x1F) << 6) | (next & 0x3F)));
    }
    return latin1;
}

}  // namespace dulmo::text

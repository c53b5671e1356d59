/*
 * Converts text between UTF-16 and UTF-8 in both directions, and malformed input never makes it
 * fail. Each direction walks its input once, gathers one code point at a time and hands it to the
 * append helper of the other encoding. Lone surrogates pass through both ways as ordinary codes,
 * while undecodable bytes are replaced. No state outlives a call.
 */
#include "platform/win32/Utf16.h"

namespace dulmo::win32 {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void appendUtf8(std::string& out, char32_t code) {
    auto put = [&out](unsigned value) { out += static_cast<char>(value); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Also a lone surrogate, D800 to DFFF: ED A0 80 to ED BF BF.
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
        return;
    }
    // U+1F600 leaves 0xF600 here: its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (code >> 10));
    out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
}

// Decodes the sequence at text[pos], moving pos past it. A sequence that is
// cut short, overlong or beyond U+10FFFF yields U+FFFD for its first byte
// only, and decoding goes on at the next byte.
char32_t decodeAt(std::string_view text, std::size_t& pos) {
    // Unsigned, since a plain char may be negative from 0x80 up and would then pass the first test
    // as ASCII.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length;
    char32_t code;
    char32_t lowest;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 are left out as leads because they could only spell codes below 0x80.
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        ++pos;
        return replacementCharacter;
    }
    // The caller keeps pos below the size, so the subtraction cannot wrap.
    if (text.size() - pos < length) {
        ++pos;
        return replacementCharacter;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(byte)) {
            ++pos;
            return replacementCharacter;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    // E0 80 80 decodes to 0, under its lowest of 0x800, and F4 90 80 80 to 0x110000. Surrogate
    // codes must pass, or lone ones would not survive the way back.
    if (code < lowest || code > 0x10FFFF) {
        ++pos;
        return replacementCharacter;
    }
    pos += length;
    return code;
}

}  // namespace

std::string utf8FromUtf16(std::u16string_view text) {
    std::string out;
    // The upper bound: a unit gives at most three bytes, a pair four.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // A high surrogate at the very end has no partner and is encoded alone.
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            char32_t low = text[++i];
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) appendUtf16(out, decodeAt(text, pos));
    return out;
}

}  // namespace dulmo::win32

#pragma once
// Colours and fonts as the layout describes them. A colour is either an RGB
// value (0x00BBGGRR) or a system colour: high byte 0xFF, low byte the index of
// the system's colour (15 the face of buttons, 8 the text of windows), which
// each backend maps to its own palette.

#include <cstdint>
#include <string>
#include <vector>

using TColor = std::int32_t;

inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr bool isSystemColor(TColor color) { return (static_cast<std::uint32_t>(color) >> 24) == 0xFF; }
inline constexpr int systemColorIndex(TColor color) { return static_cast<int>(static_cast<std::uint32_t>(color) & 0xFF); }

// A colour as 0xRRGGBB; the system colours a layout may name (the window's
// background 5, its text 8, the face of buttons 15) in their classic values.
inline constexpr std::uint32_t rgbOf(TColor color) {
    if (isSystemColor(color)) {
        switch (systemColorIndex(color)) {
            case 5: return 0xFFFFFF;
            case 8: return 0x000000;
            default: return 0xF0F0F0;
        }
    }
    const auto value = static_cast<std::uint32_t>(color);  // 0x00BBGGRR
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// Character sets of a font, as numbered by the system that first used them.
// Windows' own headers define both as macros of the same values.
#ifndef DEFAULT_CHARSET
inline constexpr int DEFAULT_CHARSET = 1;
#endif
#ifndef SHIFTJIS_CHARSET
inline constexpr int SHIFTJIS_CHARSET = 128;
#endif

struct TFont {
    int Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;
    // Negative: the height of the characters in pixels; positive: of the cell.
    int Height = -11;
    std::string Name;
    std::vector<std::string> Style;  // fsBold, fsItalic, ... (empty: regular)

    // Characters' height in pixels at the layout's design resolution.
    int PixelHeight() const { return Height < 0 ? -Height : Height; }
};

/*
 * Converts one model value at a time and keeps no state. A colour is either unpacked from its
 * bytes or looked up in the caller's palette. A font takes its family from Qt's database when the
 * name is installed there, and only otherwise goes through a fontconfig match, whose answer is
 * added as a second choice.
 */
#include "platform/qt/Appearance.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <algorithm>
#include <memory>

namespace dulmo::qt {

namespace {

// Indexes of the system colours that the model names.
constexpr int buttonFaceIndex = systemColorIndex(clBtnFace);
constexpr int windowIndex = systemColorIndex(clWindow);
constexpr int windowTextIndex = systemColorIndex(clWindowText);

bool hasStyle(const TFont& font, const char* style) {
    return std::find(font.Style.begin(), font.Style.end(), style) != font.Style.end();
}

// The language a font's character set is for, as fontconfig names it.
const char* languageOfCharset(int charset) { return charset == SHIFTJIS_CHARSET ? "ja" : nullptr; }

// The installed family that fontconfig picks for `family` and `language`:
// asked for an absent Japanese family, it answers one that has the
// language's glyphs (IPAGothic where fonts-ipafont-gothic is installed).
QString fontconfigChoice(const std::string& family, const char* language) {
    using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
    // The unique_ptr frees the pattern on each return, the early one below included.
    Pattern pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (language) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    // fontconfig requires both substitutions before FcFontMatch; without them the pattern lacks
    // the configured aliases and defaults that the match relies on.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* chosen = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &chosen) != FcResultMatch) return {};
    // `chosen` points into `match`, so the text is copied into the QString before `match` is
    // destroyed.
    return QString::fromUtf8(reinterpret_cast<const char*>(chosen));
}

QStringList familiesFor(const TFont& model) {
    const QString family = QString::fromUtf8(model.Name);
    if (QFontDatabase::hasFamily(family)) return {family};
    const QString fallback = fontconfigChoice(model.Name, languageOfCharset(model.Charset));
    return fallback.isEmpty() ? QStringList{family} : QStringList{family, fallback};
}

}  // namespace

QColor colorFromModel(TColor color, const QPalette& palette) {
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
    if (!isSystemColor(color)) return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    switch (systemColorIndex(color)) {
    case buttonFaceIndex: return palette.color(QPalette::Button);
    case windowIndex: return palette.color(QPalette::Base);
    case windowTextIndex: return palette.color(QPalette::WindowText);
    default: return palette.color(QPalette::Window);
    }
}

QFont fontFromModel(const TFont& model) {
    QFont font;
    if (!model.Name.empty()) font.setFamilies(familiesFor(model));
    // Qt rejects a pixel size of zero or less, so a height of 0 becomes 1.
    font.setPixelSize(std::max(1, model.PixelHeight()));
    font.setBold(hasStyle(model, "fsBold"));
    font.setItalic(hasStyle(model, "fsItalic"));
    font.setUnderline(hasStyle(model, "fsUnderline"));
    font.setStrikeOut(hasStyle(model, "fsStrikeOut"));
    return font;
}

}  // namespace dulmo::qt

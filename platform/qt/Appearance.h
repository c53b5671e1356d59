#pragma once
// The model's colours and fonts in Qt's terms.

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/Graphics.h"

namespace dulmo::qt {

// An RGB value as it stands; a system colour (clBtnFace, clWindowText, ...)
// as the matching role of Qt's palette, so the window follows the desktop's
// colours as the original followed the system's.
QColor colorFromModel(TColor color, const QPalette& palette);

// The font by name at its pixel height (Qt scales it on a denser screen).
// When the family is not installed, the family that fontconfig chooses for
// it and for the language of its character set stands in: Japanese text
// renders with an installed Japanese font, never as empty boxes.
QFont fontFromModel(const TFont& font);

}  // namespace dulmo::qt

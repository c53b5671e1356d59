#pragma once
// The form's appearance in the Windows API's terms: its colour as a class
// brush, its font, the size and place of its frame, and the show command of
// the main window. Sizes in the form are design values at 96 dpi; each is
// scaled here for the dpi of the monitor the window is on.

#include <windows.h>

#include "platform/Form.h"
#include "platform/Graphics.h"

namespace dulmo::win32 {

constexpr int designDpi = 96;

// A design value at `dpi`.
inline int scaledForDpi(int value, int dpi) { return MulDiv(value, dpi, designDpi); }

// A system colour by its index (the system's convention of index + 1), any
// other as a solid brush.
HBRUSH backgroundBrush(TColor color);

// The frame at `dpi` of a window with `style`, `exStyle` and, when
// `hasMenu`, a menu bar: the designed client area (the form's outer size less
// the frame's own parts at 96 dpi) grows by dpi / 96, and the frame's parts
// are those of `dpi`. At 96 dpi this is the form's Width and Height.
SIZE frameSize(const TForm& form, DWORD style, DWORD exStyle, bool hasMenu, int dpi);

// Where a frame of `frame` size appears: centred on the whole desktop (all
// monitors) for poDesktopCenter, on the primary screen for poScreenCenter,
// where the system chooses for the default positions, else at the designed
// place.
POINT initialPosition(const TForm& form, SIZE frame);

// The font at `dpi`: its design height in pixels grows by dpi / 96.
HFONT createFont(const TFont& font, int dpi);

// The show command for the main window, from the STARTUPINFO of whoever
// started the process: maximized or minimized when asked so, otherwise
// normally. Other requests, such as hidden, are not followed: a main window
// that never shows would never paint, and a run that closes at its first
// paint would never end.
int startupShowCommand();

}  // namespace dulmo::win32

/*
 * Turns the form's design values into what window creation needs: a class brush, an outer frame
 * size, a position, a font and a show command. MainWindow::create asks for the frame size first,
 * as the centred positions depend on it, and repeats both when the window's monitor has another
 * dpi. Nothing is cached here, so a dpi change means calling again.
 */
#include "platform/win32/Appearance.h"

#include <algorithm>

#include "platform/win32/WideText.h"

namespace dulmo::win32 {

HBRUSH backgroundBrush(TColor color) {
    // Not a real brush but an index in a handle's place; the + 1 keeps index 0 from reading as a
    // null brush.
    if (isSystemColor(color)) return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(systemColorIndex(color) + 1));
    return CreateSolidBrush(static_cast<COLORREF>(color));
}

namespace {

// The frame's own parts (border, caption, menu bar) at `dpi`, as the
// difference between a frame and its client area.
SIZE nonClientSize(DWORD style, DWORD exStyle, bool hasMenu, int dpi) {
    // Around an empty client area the rectangle's left and top go negative, so the differences are
    // the frame's parts alone.
    RECT rect{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&rect, style, hasMenu, exStyle, static_cast<UINT>(dpi));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

SIZE frameSize(const TForm& form, DWORD style, DWORD exStyle, bool hasMenu, int dpi) {
    // With 16 pixels of frame at 96 dpi, a Width of 416 leaves 400 of client, which becomes 600 at
    // 144 dpi before that dpi's own frame is added.
    SIZE designFrame = nonClientSize(style, exStyle, hasMenu, designDpi);
    SIZE frame = nonClientSize(style, exStyle, hasMenu, dpi);
    int clientWidth = std::max(0, form.Width - static_cast<int>(designFrame.cx));
    int clientHeight = std::max(0, form.Height - static_cast<int>(designFrame.cy));
    return {frame.cx + scaledForDpi(clientWidth, dpi), frame.cy + scaledForDpi(clientHeight, dpi)};
}

POINT initialPosition(const TForm& form, SIZE frame) {
    const int width = static_cast<int>(frame.cx);
    const int height = static_cast<int>(frame.cy);
    switch (form.Position) {
    case poDesktopCenter:
        // The desktop's origin is negative when a monitor lies left of or above the primary one.
        return {GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2,
                GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2};
    case poScreenCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
        return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
    case poDefault:
    case poDefaultPosOnly:
        return {CW_USEDEFAULT, CW_USEDEFAULT};
    default:
        return {form.Left, form.Top};
    }
}

// The caller owns the font and must delete it. A Height of -11 at 144 dpi gives -17, as MulDiv
// rounds 16.5 up.
HFONT createFont(const TFont& font, int dpi) {
    auto has = [&font](const char* style) {
        return std::find(font.Style.begin(), font.Style.end(), style) != font.Style.end() ? TRUE : FALSE;
    };
    // The sign stays: negative asks for the characters' height, positive for
    // the cell's.
    const int height = font.Height < 0 ? -scaledForDpi(-font.Height, dpi) : scaledForDpi(font.Height, dpi);
    return CreateFontW(height, 0, 0, 0, has("fsBold") ? FW_BOLD : FW_NORMAL, has("fsItalic"), has("fsUnderline"),
                       has("fsStrikeOut"), static_cast<DWORD>(font.Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, wideFromUtf8(font.Name).c_str());
}

int startupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Without this flag wShowWindow holds no request.
    if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return SW_SHOWNORMAL;
    switch (startup.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return SW_SHOWMAXIMIZED;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return startup.wShowWindow;
    default:
        return SW_SHOWNORMAL;
    }
}

}  // namespace dulmo::win32

/*
 * Supplies the fonts, window class registration and text reading that the other windows use. The
 * fonts and icons are created on first use, kept in static variables and shared from then on, so
 * callers must not delete them.
 */
#include "Controls.h"

namespace waol {

HFONT uiFont()
{
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return CreateFontIndirectW(&metrics.lfMessageFont);
        // A stock font, used when the system's message font cannot be asked for.
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

HFONT fixedFont()
{
    // A negative height asks for characters 13 units high, not for a line cell of that height.
    static HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
        L"Courier New");
    return font;
}

namespace {

    HICON drawClientIcon(int size)
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
        // All of the icon is opaque: the mask is black throughout.
        HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
        // One device context draws both bitmaps in turn. The old one is selected back before the
        // icon is made, because a bitmap should not be selected in a context when it is used or
        // deleted.
        HGDIOBJ old = SelectObject(dc, mask);
        PatBlt(dc, 0, 0, size, size, BLACKNESS);
        SelectObject(dc, colour);
        HBRUSH blue = CreateSolidBrush(RGB(0, 64, 128));
        RECT all = { 0, 0, size, size };
        FillRect(dc, &all, blue);
        // In percent of the size, rounded down: for 32 the corners are (16, 4), (27, 27) and (4,
        // 27).
        const POINT triangle[] = { { size / 2, size * 15 / 100 },
            { size * 85 / 100, size * 85 / 100 }, { size * 15 / 100, size * 85 / 100 } };
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
        Polygon(dc, triangle, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        SelectObject(dc, old);
        DeleteObject(blue);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ICONINFO info = { TRUE, 0, 0, mask, colour };
        HICON icon = CreateIconIndirect(&info);
        // The icon has its own copies of the bitmaps, so these can go.
        DeleteObject(mask);
        DeleteObject(colour);
        return icon;
    }

} // namespace

bool registerWindowClass(const wchar_t* name, WNDPROC procedure, int background)
{
    static HICON icon = drawClientIcon(GetSystemMetrics(SM_CXICON));
    static HICON smallIcon = drawClientIcon(GetSystemMetrics(SM_CXSMICON));
    WNDCLASSEXW wc = { sizeof wc };
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour here as its index plus one, since index 0 would otherwise read
    // as no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR(background + 1));
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

std::wstring windowText(HWND window)
{
    // One more for the null that GetWindowTextW writes; the count it returns then sets the final
    // length.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

} // namespace waol

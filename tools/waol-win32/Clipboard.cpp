/*
 * Reads and replaces the clipboard's Unicode text. Both ways open the clipboard with retries and
 * close it again before they return; a failure comes back as an empty string or as false.
 */
#include "Clipboard.h"

#include <cstring>

namespace waol {

namespace {

    // Another program of the prefix (the one that drives the stand-in) may hold
    // the clipboard open for a moment.
    bool openClipboard(HWND owner)
    {
        // Fifty tries 10 ms apart: about half a second before it gives up.
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (OpenClipboard(owner))
                return true;
            Sleep(10);
        }
        return false;
    }

} // namespace

std::wstring clipboardText(HWND owner)
{
    if (!openClipboard(owner))
        return {};
    std::wstring text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The block's size bounds the search for the terminating null, in case the text has
            // none.
            const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
            text.assign(chars, wcsnlen(chars, capacity));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool setClipboardText(HWND owner, std::wstring_view text)
{
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!data)
        return false;
    auto* chars = static_cast<wchar_t*>(GlobalLock(data));
    std::memcpy(chars, text.data(), text.size() * sizeof(wchar_t));
    chars[text.size()] = L'\0';
    GlobalUnlock(data);
    if (!openClipboard(owner)) {
        GlobalFree(data);
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    // Once placed, the block belongs to the system; it is freed here only when placing it failed.
    if (!placed)
        GlobalFree(data);
    CloseClipboard();
    return placed;
}

} // namespace waol

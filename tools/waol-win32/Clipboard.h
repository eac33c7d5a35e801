#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The Win32 clipboard's Unicode text, exactly as it is (CR LF kept).
namespace waol {

std::wstring clipboardText(HWND owner);
bool setClipboardText(HWND owner, std::wstring_view text);

} // namespace waol

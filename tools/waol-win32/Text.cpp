/*
 * Converts between UTF-16 and UTF-8 and unifies line ends. Each conversion calls the system
 * function twice, first for the size and then to fill a buffer of that size. Lengths are passed
 * explicitly, so no terminating NUL is needed or counted.
 */
#include "Text.h"

#include <windows.h>

namespace waol {

std::string toUtf8(std::wstring_view text)
{
    // The system function treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(
        CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(
        CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring fromUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring out(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), out.data(), size);
    return out;
}

std::wstring crlf(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            // Skips the LF of a CR LF pair, which would otherwise give a second line end.
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            out += L"\r\n";
        } else if (text[i] == L'\n') {
            out += L"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace waol

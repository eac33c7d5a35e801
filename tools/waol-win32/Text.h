#pragma once

#include <string>
#include <string_view>

// Text conversions of the Win32 stand-in: the program works in UTF-16, its files
// and its event log are UTF-8.
namespace waol {

std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view bytes);

// Every line end as CR LF: CR LF, a lone LF and a lone CR alike.
std::wstring crlf(std::wstring_view text);

} // namespace waol

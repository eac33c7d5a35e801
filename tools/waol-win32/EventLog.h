#pragma once

#include <string>
#include <string_view>

// The stand-in's event log, line for line the Qt stand-in's, so that the same
// checks read both: "<kind>" or "<kind> <detail>", with CR, LF, tab and backslash
// in the detail written as \r, \n, \t and \\ so that a line is one event. UTF-8,
// each line appended at once, so that a reader sees it at once.
namespace waol {

void setEventLog(const std::wstring& path); // empty: no log

void logEvent(std::wstring_view kind);
void logEvent(std::wstring_view kind, std::wstring_view detail);

std::wstring escapeDetail(std::wstring_view text);

} // namespace waol

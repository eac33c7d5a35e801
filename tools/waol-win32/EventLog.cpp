#include "EventLog.h"

#include "Text.h"

#include <windows.h>

namespace waol {

namespace {

    std::wstring g_path;

    void writeLine(std::wstring line)
    {
        if (g_path.empty())
            return;
        line += L'\n';
        const std::string bytes = toUtf8(line);
        HANDLE f = CreateFileW(g_path.c_str(), FILE_APPEND_DATA,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(f);
    }

} // namespace

void setEventLog(const std::wstring& path) { g_path = path; }

std::wstring escapeDetail(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'\\':
            out += L"\\\\";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\n':
            out += L"\\n";
            break;
        case L'\t':
            out += L"\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void logEvent(std::wstring_view kind) { writeLine(std::wstring(kind)); }

void logEvent(std::wstring_view kind, std::wstring_view detail)
{
    writeLine(std::wstring(kind) + L' ' + escapeDetail(detail));
}

} // namespace waol

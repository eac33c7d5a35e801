#include "EventLog.h"

#include "Text.h"

#include <windows.h>

namespace waol {

namespace {

    std::wstring g_path;
    // Kept open: under Wine an open and a close cost more than the key whose
    // event they log. Every line is one unbuffered append, which a reader sees
    // at once.
    HANDLE g_file = INVALID_HANDLE_VALUE;

    HANDLE openLog()
    {
        return CreateFileW(g_path.c_str(), FILE_APPEND_DATA,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    void writeLine(std::wstring line)
    {
        if (g_path.empty())
            return;
        line += L'\n';
        const std::string bytes = toUtf8(line);
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (g_file == INVALID_HANDLE_VALUE)
                g_file = openLog();
            if (g_file == INVALID_HANDLE_VALUE)
                return;
            DWORD written = 0;
            if (WriteFile(g_file, bytes.data(), DWORD(bytes.size()), &written, nullptr)
                && written == bytes.size())
                return;
            // The file may have been taken away: the line goes to a new one.
            CloseHandle(g_file);
            g_file = INVALID_HANDLE_VALUE;
        }
    }

} // namespace

void setEventLog(const std::wstring& path)
{
    if (g_file != INVALID_HANDLE_VALUE)
        CloseHandle(g_file);
    g_file = INVALID_HANDLE_VALUE;
    g_path = path;
}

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

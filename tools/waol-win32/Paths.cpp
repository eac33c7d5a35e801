/*
 * Converts paths between their Windows and Unix forms, finds the program's directory and creates
 * chains of directories. Both conversions first try Wine's own function, looked up at run time,
 * and fall back to treating drive Z: as the Unix root when that function is absent or returns
 * null. No state is kept, so the functions can be called in any order.
 */
#include "Paths.h"

#include "Text.h"

#include <windows.h>

namespace waol {

namespace {

    // Wine's own conversions, present in kernel32 under Wine only. Both return
    // memory of the process heap.
    using DosNameOf = WCHAR*(CDECL*)(const char*);
    using UnixNameOf = char*(CDECL*)(const WCHAR*);

    FARPROC wineFunction(const char* name)
    {
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel ? GetProcAddress(kernel, name) : nullptr;
    }

    std::wstring withBackslashes(std::wstring path)
    {
        for (wchar_t& c : path) {
            if (c == L'/')
                c = L'\\';
        }
        return path;
    }

} // namespace

std::wstring programDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A buffer that is too small makes the call return the buffer's full size, so only a
        // smaller result proves that the path is whole; otherwise the buffer doubles and the call
        // is repeated.
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::wstring windowsPathOf(const std::wstring& path)
{
    if (path.empty() || path[0] != L'/')
        return path;
    if (auto dosName = reinterpret_cast<DosNameOf>(wineFunction("wine_get_dos_file_name"))) {
        if (WCHAR* converted = dosName(toUtf8(path).c_str())) {
            std::wstring out(converted);
            HeapFree(GetProcessHeap(), 0, converted);
            return out;
        }
    }
    // Wine's drive Z: is the Unix root unless the prefix was changed.
    return L"Z:" + withBackslashes(path);
}

std::wstring unixPathOf(const std::wstring& windowsPath)
{
    if (auto unixName = reinterpret_cast<UnixNameOf>(wineFunction("wine_get_unix_file_name"))) {
        if (char* converted = unixName(windowsPath.c_str())) {
            std::wstring out = fromUtf8(converted);
            HeapFree(GetProcessHeap(), 0, converted);
            return out;
        }
    }
    // `Z:\home\a.txt` loses its first two characters and becomes `/home/a.txt`; a bare `Z:` or a
    // path on another drive comes back unchanged.
    if (windowsPath.size() >= 3 && (windowsPath[0] == L'Z' || windowsPath[0] == L'z')
        && windowsPath[1] == L':') {
        std::wstring out = windowsPath.substr(2);
        for (wchar_t& c : out) {
            if (c == L'\\')
                c = L'/';
        }
        return out;
    }
    return windowsPath;
}

std::wstring absoluteFrom(const std::wstring& dir, const std::wstring& path)
{
    const bool absolute = (path.size() >= 2 && path[1] == L':')
        || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
    return absolute ? path : dir + L"\\" + path;
}

void createPath(const std::wstring& dir)
{
    const std::wstring path = withBackslashes(dir);
    // For `C:\a\b` the loop creates `C:\a` and the last call `C:\a\b`. A prefix ending in a drive
    // colon or a backslash is skipped. The result is ignored because an existing directory also
    // makes the call fail.
    for (size_t i = path.find(L'\\'); i != std::wstring::npos; i = path.find(L'\\', i + 1)) {
        if (i > 0 && path[i - 1] != L':' && path[i - 1] != L'\\')
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
    CreateDirectoryW(path.c_str(), nullptr);
}

} // namespace waol

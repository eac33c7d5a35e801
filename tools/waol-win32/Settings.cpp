/*
 * Builds the settings in layers: defaults, then the ini file beside the program, then environment
 * variables, each overriding the one before. The texts are interpreted only after the last layer
 * is in, so an ini value and a variable go through the same version test and path conversion.
 * Paths come out absolute and in Windows form, except a log path left empty.
 */
#include "Settings.h"

#include "Paths.h"

#include <windows.h>

#include <cwctype>

namespace waol {

namespace {

    std::wstring iniValue(const std::wstring& ini, const wchar_t* key, const std::wstring& fallback)
    {
        std::wstring value(4096, L'\0');
        const DWORD n = GetPrivateProfileStringW(
            L"Client", key, fallback.c_str(), value.data(), DWORD(value.size()), ini.c_str());
        // n leaves out the final NUL. A value too long for the buffer is cut to 4095 characters.
        value.resize(n);
        return value;
    }

    bool startsWithTwo(const std::wstring& version)
    {
        // The first character that is not a space decides: " 2.0" gives true, "1.2" and a blank
        // text give false.
        for (wchar_t c : version) {
            if (!std::iswspace(c))
                return c == L'2';
        }
        return false;
    }

} // namespace

bool environmentVariable(const wchar_t* name, std::wstring& value)
{
    // The size asked for counts the final NUL, so a variable set to nothing gives 1.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return false;
    value.assign(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(n);
    return true;
}

Settings loadSettings()
{
    const std::wstring dir = programDirectory();
    const std::wstring ini = dir + L"\\waol.ini";
    Settings s;
    std::wstring version = iniValue(ini, L"Version", L"1.x");
    s.serviceDir = iniValue(ini, L"ServiceDir", dir);
    s.eventLog = iniValue(ini, L"EventLog", L"");
    s.screenName = iniValue(ini, L"ScreenName", s.screenName);
    std::wstring comFirst = iniValue(ini, L"ComFirst", L"0");
    std::wstring value;
    if (environmentVariable(L"WAOL_VERSION", value))
        version = value;
    if (environmentVariable(L"WAOL_SERVICE_DIR", value))
        s.serviceDir = value;
    if (environmentVariable(L"WAOL_EVENT_LOG", value))
        s.eventLog = value;
    if (environmentVariable(L"WAOL_COM_FIRST", value))
        comFirst = value;
    s.comFirst = comFirst == L"1";
    s.version2 = startsWithTwo(version);
    s.serviceDir = absoluteFrom(dir, windowsPathOf(s.serviceDir));
    // An empty path must stay empty, as it means no log; joined to dir it would name something.
    if (!s.eventLog.empty())
        s.eventLog = absoluteFrom(dir, windowsPathOf(s.eventLog));
    return s;
}

} // namespace waol

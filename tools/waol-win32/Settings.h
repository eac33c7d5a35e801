#pragma once

#include <string>

// The settings of the Win32 stand-in, the same as the Qt stand-in's: "waol.ini"
// beside the program file ([Client] Version, ServiceDir, EventLog, ScreenName),
// overridden by the environment variables WAOL_VERSION ("1.x" or "2.x"),
// WAOL_SERVICE_DIR and WAOL_EVENT_LOG. Paths may be Unix paths; a relative path
// is taken from the program's directory. Its own one more: ComFirst (WAOL_COM_FIRST,
// "1" or "0") has it initialise COM before its first window, as many Windows
// programs do, which makes a start under a cold Wine server wait for Wine's RPC
// service.
namespace waol {

struct Settings {
    bool version2 = false;
    std::wstring serviceDir; // holds mailbox\ and outbox\, a Windows path
    std::wstring eventLog; // a Windows path; empty: no log
    std::wstring screenName = L"Guest";
    bool comFirst = false;
};

Settings loadSettings();

// The value of an environment variable; false when it is not set at all.
bool environmentVariable(const wchar_t* name, std::wstring& value);

} // namespace waol

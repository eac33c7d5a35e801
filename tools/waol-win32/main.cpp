// The Win32 stand-in for the online service's client program: "waol.exe" with a
// simulated service in the directory beside it (see Service.h), for trying and
// testing Postlyne against a real Windows program under Wine.
#include "EventLog.h"
#include "Frame.h"
#include "KeyWatcher.h"
#include "Paths.h"
#include "Service.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

namespace {

// One client per prefix, as on Windows: a second start hands over to the first,
// which logs it and comes forward, and ends.
bool handedOver()
{
    HWND running = FindWindowW(L"AOL Frame", nullptr);
    if (!running)
        return false;
    AllowSetForegroundWindow(ASFW_ANY);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(running, waol::secondStartMessage(), 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    return true;
}

std::wstring currentDirectory()
{
    std::wstring dir(GetCurrentDirectoryW(0, nullptr), L'\0');
    dir.resize(GetCurrentDirectoryW(DWORD(dir.size()), dir.data()));
    return dir;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    const waol::Settings settings = waol::loadSettings();
    waol::setEventLog(settings.eventLog);
    waol::Service service(settings);
    waol::setService(&service);
    // As a program built on OLE does it, before anything else; under a cold Wine
    // server this waits for Wine's RPC service.
    if (settings.comFirst)
        OleInitialize(nullptr);
    if (handedOver())
        return 0;

    INITCOMMONCONTROLSEX controls = { sizeof controls, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES };
    InitCommonControlsEx(&controls);
    waol::watchKeys();
    if (!waol::frame().create(instance, show))
        return 1;
    waol::logEvent(L"start", settings.version2 ? L"2.x" : L"1.x");
    waol::logEvent(L"directory", waol::unixPathOf(currentDirectory()));
    return waol::runMessageLoop();
}

#include "windows/kit/WindowsState.h"

namespace windows {

void resetWindowsState()
{
    TextWindows.clear();
    TextInfo.clear();
    TextWindowUpper = -1;
    UntitledCounter = 1;

    FileDialogDirectoryChosen = false;

    EditScreenName.clear();
    PendingUserSettings = PendingUserSettingsRecord {};
}

} // namespace windows

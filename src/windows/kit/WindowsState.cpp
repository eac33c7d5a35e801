#include "windows/kit/WindowsState.h"

namespace windows {

void resetWindowsState()
{
    TextWindows.clear();
    TextInfo.clear();
    TextWindowUpper = -1;
    UntitledCounter = 1;

    WriteWindows.clear();
    ReplyPlacement = false;
    PlacingWindow = false;
    QueueRestoreStop = false;

    FileDialogDirectoryChosen = false;
}

} // namespace windows

/*
 * Resets the shared globals one by one, so a new one needs its own line here.
 */
#include "windows/kit/WindowsState.h"

namespace windows {

void resetWindowsState()
{
    WriteWindows.clear();
    ReplyPlacement = false;
    PlacingWindow = false;
    QueueRestoreStop = false;
}

} // namespace windows

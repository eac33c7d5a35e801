/*
 * Puts the program-wide settings back to the start values that their declarations in Settings.h
 * also give, so a changed default must be changed in both places.
 */
#include "Settings.h"

namespace config {

void resetSettingsState()
{
    CurrentScreenName.clear();
    SettingsFileName.clear();
    ProgramPath.clear();
    ArchivePath.clear();
    InArchiveName.clear();
    OutArchiveName.clear();
    MaxArchiveSize = 0;
    OnlineButtons = 0;
    ArchiveIncoming = false;
    ArchiveOutgoing = false;
    AutoLogon = false;
    Waol20 = false;

    UserList.clear();
    UserCount = 0;
    // Starts true because ValidDosName only ever clears it.
    NameIsValid = true;

    FirstRun = false;
    SetupCancelled = false;
    DialogCancelled = false;
    SettingsReadFailureReported = false;

    TwipsPerPixelX = 15;
    TwipsPerPixelY = 15;
    FrameWidth = 4;
    FrameHeight = 4;
    CaptionHeight = 20;
    ScreenPixelsX = 1024;
    ScreenPixelsY = 768;
}

} // namespace config

#include "Settings.h"

namespace config {

void resetSettingsState()
{
    CurrentScreenName.clear();
    SettingsFileName.clear();
    User = {};

    UserList.clear();
    UserCount = 0;
    NameIsValid = true;

    FirstRun = false;
    SetupCancelled = false;
    DialogCancelled = false;
    SettingsReadFailureReported = false;

    Screen = {};
}

} // namespace config

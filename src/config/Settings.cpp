#include "Settings.h"

namespace config {

void resetSettingsState()
{
    CurrentScreenName.clear();
    User = {};
    Run = {};
    DialogCancelled = false;
    Screen = {};
}

} // namespace config

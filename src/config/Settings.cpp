#include "Settings.h"

namespace config {

void resetSettingsState()
{
    CurrentScreenName.clear();
    User = {};
    Run = {};
    Screen = {};
}

} // namespace config

// FIXME: commands whose windows have not been written yet. Each unit that
// defines one of these removes it from here.
#include "Commands.h"

#include "platform/Platform.h"

#include <QString>

namespace windows {

namespace {
void notYetAvailable()
{
    platform::system().beep();
}
}


} // namespace windows

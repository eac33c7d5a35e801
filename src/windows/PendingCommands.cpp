// FIXME: commands whose windows have not been written yet. Each unit that
// defines one of these removes it from here.
#include "Commands.h"

#include "platform/Platform.h"

namespace windows {

namespace {
void notYetAvailable()
{
    platform::system().beep();
}
}

void NewWriteWindow() { notYetAvailable(); }
void NewUntitledTextWindow() { notYetAvailable(); }
void OpenTextFile() { notYetAvailable(); }
void AolLogon() { notYetAvailable(); }
void SetMenu(const AddressMenuItems&) { }
void NewAddressList() { notYetAvailable(); }
void EditAddressList() { notYetAvailable(); }
void ShowSetupDialog() { notYetAvailable(); }
void ShowAboutBox() { notYetAvailable(); }
void OldMail() { }
void RecoverMail() { }
void OldInMail() { }
void ShowRecoveredMail() { }

} // namespace windows

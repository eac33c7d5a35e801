#pragma once

// The one seam between Postlyne's logic and the machine. Logic reaches files,
// settings, message boxes, help, system facts, desktop notifications, the mounted volumes
// (Volumes.h), the window system (WindowSystem.h: platform::windowSystem()) and the modal
// loop of its own dialogs only through these accessors; tests install doubles
// (tests/doubles) with the setters (ownership stays with the caller).
#include "Files.h"
#include "Help.h"
#include "MessageBoxes.h"
#include "Notifications.h"
#include "Process.h"
#include "ProfileStore.h"
#include "System.h"
#include "WindowSystem.h"

#include <functional>

class QDialog;

namespace platform {

FileSystem& files();
ProfileStore& profile();
MessageBoxes& messageBoxes();
Process& process();
System& system();
Help& help();

void setFiles(FileSystem* fs);
void setProfile(ProfileStore* store);
void setMessageBoxes(MessageBoxes* boxes);
void setProcess(Process* process);
void setSystem(System* system);
void setHelp(Help* help);

// Every modal dialog of Postlyne's own runs through runModal. Without a driver it is
// QDialog::exec(); a test installs a driver that is handed each dialog once its loop is
// running, acts on it like a user (types, clicks) and so closes it; dialogs opened from
// inside reach the driver in turn.
using ModalDriver = std::function<void(QDialog& dialog)>;
void setModalDriver(ModalDriver driver);
int runModal(QDialog& dialog);

// The settings file's name: the executable's base name + ".ini" ("postlyne.ini").
QString settingsFileName();

// Shorthand for the common message box.
Answer message(const QString& text, const QString& title, Icon icon, Buttons buttons = Buttons::Ok,
    DefaultButton defaultButton = DefaultButton::First);

} // namespace platform

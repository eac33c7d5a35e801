#pragma once

#include <QString>

// The start-up's restore of the queue: every queue file an earlier run left
// becomes a minimised write window again (OldMail is declared in Commands.h).
namespace windows {

// Set while a queue file is restored to stop OldMail from restoring further files.
inline bool QueueRestoreStop = false;

// Restores the letter of one queue file (its name without the directory) as a
// minimised write window. A file that cannot be read as a letter is deleted;
// a disk the user gave up on sets QueueRestoreStop.
void RestoreQueueFile(const QString& name);

} // namespace windows

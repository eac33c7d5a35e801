#pragma once

#include "windows/kit/WindowsState.h"

#include <QString>

#include <functional>

// The start-up's restore of the queue: every queue file an earlier run left
// becomes a minimised write window again (OldMail is declared in Commands.h).
namespace windows {

// Restores the letter of one queue file (its name without the directory) as a
// minimised write window. A file that cannot be read as a letter is deleted;
// a disk the user gave up on sets QueueRestoreStop.
void restoreQueueFile(const QString& name);

// The frame's start-up restores the queue as OldMail does, but builds the windows a few
// at a time once the frame is idle, so that the frame shows and answers before a hundred
// windows have been built: oldMailWhenIdle lists the files (with the disk prompts), and
// restoreQueueWhenIdle, at the end of the frame's load, lets the restore begin.
void oldMailWhenIdle();
void restoreQueueWhenIdle();
// Restores at once the queue files still waiting. Whatever works on every queued letter's
// window calls it first: a new letter takes the slot after theirs, the log-on copies them
// all, the Window menu lists them and the frame's closing asks about them.
void finishQueueRestore();
// Runs `step` once every queue file is restored, at once when none is waiting.
void afterQueueRestore(const std::function<void()>& step);

} // namespace windows

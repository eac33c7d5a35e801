#pragma once

#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The windows layer's program-wide state: the array of the open write windows, the
// flags of their placing and the queue restore's stop. resetWindowsState gives every value
// its start value; the main window's load calls it, and so do the tests.
namespace windows {

class frmReply;

// ---- The write windows ----

// The open write windows, parallel to store::WriteInfo and indexed 0 to
// store::WriteWindowUpper; each window carries its index as decimal text in Tag.
inline QVector<frmReply*> WriteWindows;

// Set by reply composition before it creates a write window: the window places
// itself in the lower four sevenths of the frame. Cleared by its first layout.
inline bool ReplyPlacement = false;
// True while a load sequence moves or sizes a window; the layout waits meanwhile.
inline bool PlacingWindow = false;

// Set while a queue file is restored to stop OldMail from restoring further files.
inline bool QueueRestoreStop = false;

// Gives every value above its start value. The windows themselves are not closed: at
// the start there are none, and a test closes its own.
void resetWindowsState();

} // namespace windows

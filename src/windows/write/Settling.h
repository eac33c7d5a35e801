#pragma once

#include "windows/dialogs/FRMNOTDO.h"

#include "store/Queue.h"

#include <QString>

// Settling the letters of the write windows before a log-on and at a quit: queued
// now, held back, taken back to the queued version, or discarded.
namespace windows {

class frmReply;

// Who closes a write window.
enum class UnloadMode {
    ControlMenu, // the user, from the window's control menu
    FrameClosing, // the main frame is closing the program
    WindowsEnding, // the desktop session ends
    TaskList, // the program is ended from outside
    Program, // a close the program ordered itself, decided already
};

// Settles one changed letter with the user; nothing happens unless the window's
// Dirty is set. The outcome: the result (Cancelled when the log-on or quit stops,
// HeldBack when the user put the letter aside), the window's state (minimised
// exactly when the letter is queued in its current form or held back) and its
// queue state. Called for every write window in their order before a log-on
// (CopytoAol), and by the closing decision, which asks in the quit wording.
store::QueueOutcome DirtyMail(frmReply* window, NotDoneWording wording = NotDoneWording::Logon);

// Whether a window closes after its closing decision.
enum class WindowClosing { GoesOn, Cancelled };
// The closing decision of `window`; Cancelled keeps it open.
WindowClosing CloseWriteWindowQuery(frmReply* window, UnloadMode unloadMode);

inline const QString DiscardLetterQuestion = QStringLiteral("Discard this letter?");
// Asks DiscardLetterQuestion (Yes/No, No the default); true on Yes.
bool confirmDiscardLetter();

// Deletes the window's queue file when one is named and exists (errors ignored).
// The letter is then no longer queued: QueueFile is cleared and Dirty set, so
// that a window that stays open (a quit cancelled by a later window) is offered
// again at the next log-on instead of naming a file that is gone.
void deleteQueueFile(frmReply* window);

} // namespace windows

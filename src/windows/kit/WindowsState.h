#pragma once

#include "windows/text/TextFileContent.h"

#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The windows layer's program-wide state: the arrays of the open plain-text and write
// windows, the flags of their placing and the queue restore's stop. resetWindowsState gives every
// value its start value; the main window's load calls it, and so do the tests.
namespace windows {

class frmOldMail;
class frmReply;

// ---- The plain-text windows ----

// The state of one plain-text window, parallel to TextWindows.
struct TextInfoRecord {
    bool Dirty = false; // text changed since it was loaded or saved
    QString FileName; // full path; "" for an untitled window
    // How the file came, so that it is written back the same way.
    TextEncoding Encoding = TextEncoding::Utf8;
    LineEnd LineEnds = LineEnd::CrLf;
};

// The open plain-text windows, indexed 0 to TextWindowUpper; each window carries
// its index as decimal text in its Tag.
inline QVector<frmOldMail*> TextWindows;
inline QVector<TextInfoRecord> TextInfo;
inline int TextWindowUpper = -1;
// Number for the next "Untitled - " window; numbers are never given twice in a run.
inline int UntitledCounter = 1;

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

// ---- The file dialog ----

// Set once an "Open Mail" or "Save Mail As" dialog made its directory the program's
// current one. Until then those dialogs start in the archive directory of the name in
// use, where its archives and letters are, whatever directory the program was
// started in; afterwards each starts where the last one ended.
inline bool FileDialogDirectoryChosen = false;

// Gives every value above its start value. The windows themselves are not closed: at
// the start there are none, and a test closes its own.
void resetWindowsState();

} // namespace windows

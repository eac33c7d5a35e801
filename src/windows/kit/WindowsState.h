#pragma once

#include "windows/text/TextFileContent.h"

#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The windows layer's program-wide state: the arrays of the open plain-text windows and
// the setup dialogs' values. (The write windows are the frame's children and hold their
// own state.) resetWindowsState gives every value its start value; the main
// window's load calls it, and so do the tests.
namespace windows {

class frmOldMail;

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

// ---- The file dialog ----

// Set once an "Open Mail" or "Save Mail As" dialog made its directory the program's
// current one. Until then those dialogs start in the archive directory of the name in
// use, where its archives and letters are, whatever directory the program was
// started in; afterwards each starts where the last one ended.
inline bool FileDialogDirectoryChosen = false;

// ---- The setup dialogs ----

// The preferences confirmed in the preferences dialog, in the form they are written.
struct PendingUserSettingsRecord {
    QString ProgramPath; // directory as chosen, without a trailing '/' (except the root)
    QString AutoLogon; // "true" or "false"
    QString ArchiveIncoming;
    QString ArchiveOutgoing;
    QString ArchivePath;
    QString IncomingArchive;
    QString OutgoingArchive;
    QString MaxArchiveSize; // the digits as typed
    qint16 OnlineButtons = 0; // 0 to 7
    bool Waol20 = false;
    // The values to write for "Signature1" to "Signature5"; nullopt leaves a key as it is.
    std::array<std::optional<QString>, 5> Signatures;
};

// The screen name being added or edited; the preferences dialog loads and
// SaveUserSettings writes this name's section.
inline QString EditScreenName;
// Kept for the whole run between uses of the preferences dialog.
inline PendingUserSettingsRecord PendingUserSettings;

// Gives every value above its start value. The windows themselves are not closed: at
// the start there are none, and a test closes its own.
void resetWindowsState();

} // namespace windows

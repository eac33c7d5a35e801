#pragma once

#include <QString>

#include <utility>

// The disk and file error prompts: an error number in, an action out. Each routine
// has its own answers; Retry (1) always means "try the failing step again". The
// numbers are the codes the routines have always returned, kept so that a log or a
// test table reads the same.
namespace config {

// The program's own letter and archive files.
enum class FileAction {
    Unexpected = 0, // an error the routine does not know
    Retry = 1,
    QuitNoDisk = 2, // the user chose to quit rather than insert the archive disk
    Unreadable = 3, // not a letter or too large for one (5, 14, 62)
    DiskFull = 4, // nothing shown: the caller reports the full disk
    QuitWriteProtected = 5, // the user chose to quit rather than unprotect the disk
};
FileAction FileErrorAction(int errorNumber);
// The user chose to end the program at one of the disk prompts.
inline bool choseToQuit(FileAction action)
{
    return action == FileAction::QuitNoDisk || action == FileAction::QuitWriteProtected;
}

// Files the user chose, and the first-run letter.
enum class OpenSaveAction {
    Unexpected = 0,
    Retry = 1,
    Reported = 2, // the user has been told, or cancelled the disk prompt: just stop
    WriteProtected = 4, // Cancel on the write-protection prompt
    NotFound = 5, // nothing shown
};
OpenSaveAction OpenSaveErrorAction(int errorNumber);

// Saving into a file the user chose ("Save Mail As"), one object for each save. A full
// disk is told and ends the save; a first write protection asks for it to be taken off
// and tries again; anything else, a second write protection among them, is told as the
// file not saved.
enum class SaveAsAction { Retry = 1, NotSaved = 2 };
class SaveAsPrompts {
public:
    explicit SaveAsPrompts(QString fileName)
        : m_fileName(std::move(fileName))
    {
    }
    SaveAsAction failed(int errorNumber);

private:
    QString m_fileName;
    bool m_warnedWriteProtect = false;
};

// Renaming mail files at start-up.
enum class RenameAction {
    Retry = 1,
    Cancelled = 2, // Cancel on a disk prompt
    Unexpected = 3,
    TargetExists = 4,
    SourceGone = 5,
};
RenameAction RenameErrorAction(int errorNumber);

// Looking at drives and directories.
enum class DriveAction {
    Retry = 1,
    Cancelled = 2, // Cancel on the disk prompt
    Unexpected = 3,
    PathNotFound = 4, // nothing shown
};
DriveAction DriveErrorAction(int errorNumber);

// The messages of the disk and file work, shared by the places that show them and the
// tests that expect them.
inline const QString ShuttingDown = QStringLiteral("Shutting down.");
inline const QString InsertDiskText
    = QStringLiteral("Insert a disk in the drive and close the door.");
inline const QString InsertArchiveDiskText
    = QStringLiteral("Insert the disk with your archive dir in the drive and close the door.");
inline const QString QuitOverMissingDiskText
    = QStringLiteral("Are you sure you want to quit the program? If not put the disk with your "
                     "archive dir in the drive before clicking on 'No'");
inline const QString WriteProtectedText
    = QStringLiteral("Unable to write to disk--possibly write protected.BFE");
inline const QString QuitOverWriteProtectionText
    = QStringLiteral("Are you sure you want to quit the program? If not take the "
                     "write-protection off the disk before clicking on 'No'");
inline const QString FloppyCheckText
    = QStringLiteral("If you're using a floppy check to make sure the right floppy's in the "
                     "drive and that it's formatted.");
inline const QString DiskIsFullText = QStringLiteral("Disk is Full");
inline const QString SaveAsWriteProtectedText
    = QStringLiteral("Unable to write to disk--possibly write protected. Please check the disk "
                     "and undo write protection before clicking on OK.");
// A full disk while the program writes its own mail files ends the program with this.
inline const QString DiskFullShutDownText
    = QStringLiteral("Disk is full. Please make room on the disk or copy all the \"*.bby\" files "
                     "to another disk before restarting the program.");
// "Unexpected Error # " + number + " in " + routine + ". Shutting down."
QString unexpectedErrorText(int errorNumber, const QString& routine);

// unexpectedErrorText with the stop icon and title MsgTitle, then the program ends at once.
[[noreturn]] void unexpectedError(int errorNumber, const QString& routine);
// A stop-icon message (title MsgTitle) such as ShuttingDown, then the end.
[[noreturn]] void shutDownWith(const QString& text);

} // namespace config

/*
 * Turns the error numbers of disk and file work into actions, asking or telling the user on the
 * way where the error calls for it. Each routine maps the numbers for its own kind of work and
 * leaves the action to its caller: nothing here repeats a failed step, so Retry is only an answer.
 * SaveAsPrompts alone keeps state, from one failure of a save to the next. The fatal routines at
 * the end show their message and do not return.
 */
#include "ErrorPrompts.h"

#include "Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

#include <cstdlib>

using platform::Answer;
using platform::Buttons;
using platform::DefaultButton;
using platform::Icon;

namespace config {

namespace {

    // Any answer other than Retry comes back as false, so callers treat it as Cancel.
    bool retryCancel(const QString& text, const QString& title)
    {
        return platform::message(
                   text, title, Icon::Warning, Buttons::RetryCancel, DefaultButton::First)
            == Answer::Retry;
    }

    // The quit questions default to No: an Enter pressed in haste then retries the
    // step instead of ending the program.
    bool reallyQuit(const QString& text)
    {
        return platform::message(
                   text, MsgTitle, Icon::Warning, Buttons::YesNo, DefaultButton::Second)
            == Answer::Yes;
    }

} // namespace

FileAction FileErrorAction(int errorNumber)
{
    switch (errorNumber) {
    case platform::ErrIllegalFunctionCall:
    case platform::ErrOutOfStringSpace:
    case platform::ErrInputPastEndOfFile:
        return FileAction::Unreadable;
    case platform::ErrDiskFull:
        return FileAction::DiskFull;
    // Two questions in turn: Cancel on the first leads to the quit question, and No there still
    // gives Retry. Only Cancel followed by Yes ends in QuitWriteProtected. The missing disk below
    // is asked about in the same way.
    case platform::ErrPermissionDenied:
        if (retryCancel(WriteProtectedText, MsgTitle))
            return FileAction::Retry;
        return reallyQuit(QuitOverWriteProtectionText) ? FileAction::QuitWriteProtected
                                                       : FileAction::Retry;
    case platform::ErrDiskNotReady:
        if (retryCancel(InsertArchiveDiskText, MsgTitle))
            return FileAction::Retry;
        return reallyQuit(QuitOverMissingDiskText) ? FileAction::QuitNoDisk : FileAction::Retry;
    default:
        return FileAction::Unexpected;
    }
}

OpenSaveAction OpenSaveErrorAction(int errorNumber)
{
    // Reported tells the caller that the message has been shown, so it stops without a second one.
    auto plain = [](const QString& text) {
        platform::message(text, ProgramTitle, Icon::Warning, Buttons::Ok);
        return OpenSaveAction::Reported;
    };
    switch (errorNumber) {
    case platform::ErrIllegalFunctionCall:
    case platform::ErrOutOfStringSpace:
        return plain(QStringLiteral("File too large or not a text file.\nUse another editor."));
    case platform::ErrBadFileNameOrNumber:
    case platform::ErrBadFileName:
        return plain(QStringLiteral("Illegal file name"));
    case platform::ErrFileNotFound:
        return OpenSaveAction::NotFound;
    case platform::ErrDiskFull:
        return plain(DiskIsFullText);
    case platform::ErrInputPastEndOfFile:
        return plain(QStringLiteral("Unable to open this file--possibly a non-text file."));
    case platform::ErrPermissionDenied:
        return retryCancel(
                   QStringLiteral(
                       "Unable to write to disk--please verify that it's not write protected."),
                   ProgramTitle)
            ? OpenSaveAction::Retry
            : OpenSaveAction::WriteProtected;
    case platform::ErrDiskNotReady:
        return retryCancel(InsertDiskText, ProgramTitle) ? OpenSaveAction::Retry
                                                         : OpenSaveAction::Reported;
    case platform::ErrPathNotFound:
        return plain(QStringLiteral("Invalid Path."));
    default:
        return OpenSaveAction::Unexpected;
    }
}

// Called after each failed attempt, on the same object for the whole save. With permission denied
// twice running, the first call warns, sets the flag and gives Retry; the second skips that
// branch, beeps and gives NotSaved.
SaveAsAction SaveAsPrompts::failed(int errorNumber)
{
    if (errorNumber == platform::ErrDiskFull) {
        platform::message(DiskIsFullText, MsgTitle, Icon::Warning);
        return SaveAsAction::NotSaved;
    }
    // The flag is never cleared, so a disk that stays protected cannot keep the save retrying for
    // ever.
    if (errorNumber == platform::ErrPermissionDenied && !m_warnedWriteProtect) {
        m_warnedWriteProtect = true;
        platform::message(SaveAsWriteProtectedText, MsgTitle, Icon::Warning);
        return SaveAsAction::Retry;
    }
    platform::system().beep();
    platform::message(
        QStringLiteral("Can't write to ") + m_fileName + QStringLiteral("! File NOT Saved."),
        ProgramTitle, Icon::Information);
    return SaveAsAction::NotSaved;
}

RenameAction RenameErrorAction(int errorNumber)
{
    switch (errorNumber) {
    // A missing source and an existing target are answered without a prompt; the caller decides
    // what they mean for the rename.
    case platform::ErrFileNotFound:
        return RenameAction::SourceGone;
    case platform::ErrFileAlreadyExists:
        return RenameAction::TargetExists;
    case platform::ErrDiskNotReady:
        return retryCancel(InsertDiskText, MsgTitle) ? RenameAction::Retry
                                                     : RenameAction::Cancelled;
    case platform::ErrPathNotFound:
        return retryCancel(QStringLiteral("Check to make sure the disk isn't write protected."),
                   ProgramTitle)
            ? RenameAction::Retry
            : RenameAction::Cancelled;
    default:
        return RenameAction::Unexpected;
    }
}

// directoryFound asks here only after it has dealt with a missing file or path itself, and looks
// again for as long as the answer is Retry.
DriveAction DriveErrorAction(int errorNumber)
{
    switch (errorNumber) {
    case platform::ErrDiskNotReady:
        return retryCancel(InsertDiskText, MsgTitle) ? DriveAction::Retry : DriveAction::Cancelled;
    case platform::ErrPathNotFound:
        return DriveAction::PathNotFound;
    default:
        return DriveAction::Unexpected;
    }
}

QString unexpectedErrorText(int errorNumber, const QString& routine)
{
    // Error 0 in VerifyIniInfo reads "Unexpected Error # 0 in VerifyIniInfo. Shutting down."; the
    // space that ends the first part keeps the sentences apart.
    return QStringLiteral("Unexpected Error # %1 in %2. ").arg(errorNumber).arg(routine)
        + ShuttingDown;
}

void unexpectedError(int errorNumber, const QString& routine)
{
    shutDownWith(unexpectedErrorText(errorNumber, routine));
}

// Callers such as VerifyIniInfo carry on with no return after this call, so control must not come
// back to them.
void shutDownWith(const QString& text)
{
    platform::message(text, MsgTitle, Icon::Stop, Buttons::Ok);
    platform::process().endAtOnce(1);
    std::abort(); // endAtOnce never returns; this keeps the promise when a backend breaks it
}

} // namespace config

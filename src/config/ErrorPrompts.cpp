#include "ErrorPrompts.h"

#include "Settings.h"
#include "platform/Platform.h"

#include <cstdlib>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace config {

namespace {

    bool retryCancel(const QString& text, const QString& title)
    {
        return platform::message(text, title, Icon::Warning, Buttons::RetryCancel, 0)
            == Answer::Retry;
    }

    // The quit questions default to No: an Enter pressed in haste then retries the
    // step instead of ending the program.
    bool reallyQuit(const QString& text)
    {
        return platform::message(text, MsgTitle, Icon::Warning, Buttons::YesNo, 1) == Answer::Yes;
    }

} // namespace

int FileErrorAction(int errorNumber)
{
    switch (errorNumber) {
    case 5:
    case 14:
    case 62:
        return 3;
    case 61:
        return 4; // the caller reports the full disk
    case 70:
        if (retryCancel(
                QStringLiteral("Unable to write to disk--possibly write protected.BFE"), MsgTitle))
            return 1;
        return reallyQuit(
                   QStringLiteral("Are you sure you want to quit the program? If not take the "
                                  "write-protection off the disk before clicking on 'No'"))
            ? 5
            : 1;
    case 71:
        if (retryCancel(
                QStringLiteral(
                    "Insert the disk with your archive dir in the drive and close the door."),
                MsgTitle))
            return 1;
        return reallyQuit(
                   QStringLiteral("Are you sure you want to quit the program? If not put the disk "
                                  "with your archive dir in the drive before clicking on 'No'"))
            ? 2
            : 1;
    default:
        return 0;
    }
}

int OpenSaveErrorAction(int errorNumber)
{
    auto plain = [](const QString& text) {
        platform::message(text, ProgramTitle, Icon::Warning, Buttons::Ok);
        return 2;
    };
    switch (errorNumber) {
    case 5:
    case 14:
        return plain(QStringLiteral("File too large or not a text file.\nUse another editor."));
    case 52:
    case 64:
        return plain(QStringLiteral("Illegal file name"));
    case 53:
        return 5;
    case 61:
        return plain(QStringLiteral("Disk is Full"));
    case 62:
        return plain(QStringLiteral("Unable to open this file--possibly a non-text file."));
    case 70:
        return retryCancel(
                   QStringLiteral(
                       "Unable to write to disk--please verify that it's not write protected."),
                   ProgramTitle)
            ? 1
            : 4;
    case 71:
        return retryCancel(
                   QStringLiteral("Insert a disk in the drive and close the door."), ProgramTitle)
            ? 1
            : 2;
    case 76:
        return plain(QStringLiteral("Invalid Path."));
    default:
        return 0;
    }
}

int RenameErrorAction(int errorNumber)
{
    switch (errorNumber) {
    case 53:
        return 5;
    case 58:
        return 4;
    case 71:
        return retryCancel(
                   QStringLiteral("Insert a disk in the drive and close the door."), MsgTitle)
            ? 1
            : 2;
    case 76:
        return retryCancel(QStringLiteral("Check to make sure the disk isn't write protected."),
                   ProgramTitle)
            ? 1
            : 2;
    default:
        return 3;
    }
}

int DriveErrorAction(int errorNumber)
{
    switch (errorNumber) {
    case 71:
        return retryCancel(
                   QStringLiteral("Insert a disk in the drive and close the door."), MsgTitle)
            ? 1
            : 2;
    case 76:
        return 4;
    default:
        return 3;
    }
}

void UnexpectedError(int errorNumber, const QString& routine)
{
    ShutDownWith(QStringLiteral("Unexpected Error # %1 in %2. Shutting down.")
                     .arg(errorNumber)
                     .arg(routine));
}

void ShutDownWith(const QString& text)
{
    platform::message(text, MsgTitle, Icon::Stop, Buttons::Ok);
    platform::process().endAtOnce(1);
    std::abort(); // endAtOnce never returns; this keeps the promise when a backend breaks it
}

} // namespace config

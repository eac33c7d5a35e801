#include "CopytoAol.h"

#include "ClientDriver.h"
#include "DriverSteps.h"
#include "GetMail.h"
#include "SessionWindows.h"

#include "archive/Archive.h"
#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "mailtext/ReadLetter.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <QVector>

#include <optional>

using platform::Answer;
using platform::Buttons;
using platform::DefaultButton;
using platform::Icon;

namespace client {

namespace {

    // How long the client may take to close its file dialog after an attachment.
    constexpr int AttachDialogCloseMs = 5000;

    // The centre of a rectangle as the classic pointer call has it: integer halves.
    QPoint centreOf(const platform::WindowRect& r)
    {
        return { (r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top };
    }

    // Reads the queue file of one letter into CurrentLetter. A file error goes to the
    // error prompts; their verdict either retries, or ends the program. A queue file
    // that has vanished is not worth ending the program over: the letter is still in
    // its window, so the slot is marked unqueued again (offered at the next log-on,
    // kept as a never-queued letter at the session's end) and the copying reports it.
    enum class ReadOutcome { Read, FileGone };
    ReadOutcome readQueueFile(int index, PointerConfinement& pointer)
    {
        const QString path = store::WriteInfo[index].QueueFile;
        for (;;) {
            const int error = mailtext::readLetterFile(path, mailtext::LetterSource::OwnQueueFile);
            if (error == 0)
                return ReadOutcome::Read;
            pointer.release();
            if (error == platform::ErrFileNotFound) {
                store::WriteInfo[index].QueueFile.clear();
                store::WriteInfo[index].Dirty = true;
                return ReadOutcome::FileGone;
            }
            const config::FileAction action = config::FileErrorAction(error);
            if (action == config::FileAction::Retry)
                continue;
            if (config::choseToQuit(action))
                config::shutDownWith(config::ShuttingDown);
            config::unexpectedError(error, QStringLiteral("CopytoAol"));
        }
    }

    // Types CurrentLetter into a new composition window of the client.
    void typeLetter(const store::LetterRecord& letter)
    {
        activateClient();
        sendToClient(QStringLiteral("(^M)"));
        // From here on the client holds (part of) a letter that the user may send, so
        // the session's end asks whether it went. A log-on that never reached the
        // client leaves the flag alone: its letters stay queued without a question.
        CopiedToClient = true;
        const QString fields[] = { letter.To, letter.CC, letter.Subject };
        for (const QString& field : fields) {
            putOnClipboard(field);
            activateClient();
            sendToClient(QStringLiteral("(^V)"));
            activateClient();
            sendToClient(QStringLiteral("{TAB}"));
        }
        putOnClipboard(letter.Body);
        activateClient();
        sendToClient(QStringLiteral("(^V)"));

        if (letter.AttachedFile.isEmpty())
            return;
        // The attach button lies one field after the text, one more in the 2.x
        // client, and one more again when the client is already on line.
        activateClient();
        sendToClient(QStringLiteral("{TAB}"));
        if (config::Waol20) {
            activateClient();
            sendToClient(QStringLiteral("{TAB}"));
        }
        if (AlreadyOnline) {
            activateClient();
            sendToClient(QStringLiteral("{TAB}"));
        }
        activateClient();
        sendToClient(QStringLiteral("( )"));
        // The client's file dialog has the focus now; activating the main window
        // again would take it away.
        putOnClipboard(platform::windowSystem().clientFilePath(letter.AttachedFile));
        sendToClient(QStringLiteral("(^V)"));
        sendToClient(QStringLiteral("{Enter}"));
        // The Enter closes the client's file dialog. Until the dialog has gone and
        // the composition window has the focus again, keys would still reach the
        // dialog: the next letter's "(^M)" (or the sign-on keys) would be lost and
        // the letter typed into this one's fields.
        activateClientAfterDialog(AttachDialogCloseMs);
    }

    // A queued letter counts as sent at the session's end; it goes to the outgoing
    // archive when its window asks for it.
    bool isArchivedWhenSent(int index)
    {
        return !store::WriteInfo[index].QueueFile.isEmpty()
            && store::WriteInfo[index].ArchiveWhenSent;
    }

    void reportCopyFailure()
    {
        platform::system().beep();
        platform::message(UnableToCopyText, config::MsgTitle, Icon::Warning, Buttons::Ok);
    }

} // namespace

CopyResult CopytoAol()
{
    CopyResult result;
    for (int i = 0; i <= store::WriteWindowUpper; ++i) {
        if (sessionWindows().dirtyMail(i) == store::QueueOutcome::Cancelled) {
            result.outcome = CopyResult::KeptBack;
            return result;
        }
    }

    TypedQueueFiles.clear();
    PointerConfinement pointer;
    std::optional<QPoint> lastCentre;
    try {
        for (int i = 0; i <= store::WriteWindowUpper; ++i) {
            if (!store::WriteInfo[i].QueueFile.isEmpty()) {
                if (readQueueFile(i, pointer) == ReadOutcome::FileGone) {
                    reportCopyFailure();
                    return result;
                }
                const store::LetterRecord letter = store::CurrentLetter;

                // Only the first letter may start the client; once it has come up,
                // the letters go to that client and no other.
                activateAolOrFail(result.clientUp ? StartClient::Never : StartClient::IfMissing);
                if (!result.clientUp)
                    lookUpClient();
                result.clientUp = true;
                platform::WindowRect rect;
                if (ClientHwnd == 0 || !platform::windowSystem().windowRect(ClientHwnd, rect))
                    throw ClientUnreachable {};
                lastCentre = centreOf(rect);
                platform::windowSystem().setCursorPos(lastCentre->x(), lastCentre->y());
                pointer.confine(rect);

                typeLetter(letter);
                TypedQueueFiles << store::WriteInfo[i].QueueFile;
            }
            // Before the first copied letter no rectangle has been measured; the
            // pointer then stays where the user left it.
            if (lastCentre)
                platform::windowSystem().setCursorPos(lastCentre->x(), lastCentre->y());
        }
    } catch (const ClientNotUp& notUp) {
        pointer.release();
        switch (notUp.reach.outcome) {
        case ClientReach::Gone:
            result.outcome = CopyResult::ClientGone;
            break;
        case ClientReach::StartCancelled:
            result.outcome = CopyResult::NoClient;
            break;
        default:
            reportCopyFailure();
            result.outcome = CopyResult::NoClient;
            result.problem = notUp.reach.problem;
            break;
        }
        return result;
    } catch (const ClientUnreachable&) {
        pointer.release();
        // A client that has gone gets no more keys: none of what follows would
        // reach it, and a client started again would get them without its letter.
        if (clientGone()) {
            result.outcome = CopyResult::ClientGone;
            return result;
        }
        reportCopyFailure();
        return result;
    }
    pointer.release();
    return result;
}

bool sentMailConfirmed()
{
    if (store::WriteWindowUpper < 0 || !CopiedToClient)
        return false;
    // No is the default: an Enter pressed in haste keeps the letters queued, which
    // costs a second copy at worst, where Yes would drop letters that never went.
    return platform::message(SentAllQuestion, config::MsgTitle, Icon::Question, Buttons::YesNo,
               DefaultButton::Second)
        == Answer::Yes;
}

void planOutgoingMail(store::SessionEnd& end)
{
    for (int i = 0; i <= store::WriteWindowUpper; ++i) {
        if (isArchivedWhenSent(i))
            end.addArchiveEntry(archive::outgoingArchivePath(),
                archive::outgoingEntry(sessionWindows().writeWindowLetter(i)));
    }
    // Every queue file goes, stray ones that belong to no window too.
    QStringList names;
    if (platform::files().list(config::ArchivePath, store::QueuePattern, names) == 0) {
        for (const QString& name : std::as_const(names))
            end.queueFiles << platform::joinPath(config::ArchivePath, name);
    }
}

void finishOutgoingMail(const store::SessionEnd& end)
{
    QVector<store::LetterRecord> KeptLetters;
    bool archiveWritten = false;
    const int count = store::WriteWindowUpper + 1;
    for (int n = 0; n < count && store::WriteWindowUpper >= 0; ++n) {
        // Closing a window moves the later ones down, so the first one is always next.
        const store::LetterRecord fields = sessionWindows().writeWindowLetter(0);
        if (store::WriteInfo[0].QueueFile.isEmpty()) {
            store::LetterRecord kept;
            kept.Subject = fields.Subject;
            kept.Date = fields.Date;
            kept.To = fields.To;
            kept.CC = fields.CC;
            kept.Body = fields.Body;
            if (!fields.AttachedFile.isEmpty()) {
                kept.From = AttachedFileMarker;
                // The path itself is kept too, so that the new window really
                // carries the attachment its button says it has.
                kept.AttachedFile = fields.AttachedFile;
            }
            KeptLetters.append(kept);
        } else if (isArchivedWhenSent(0)) {
            archive::ArchiveSave(fields);
            archiveWritten = true;
        }
        sessionWindows().closeWriteWindow(0);
    }

    if (archiveWritten)
        archive::warnIfArchiveLarge(archive::ArchiveKind::Outgoing);

    store::QueueCounter = -1;

    for (const store::LetterRecord& letter : KeptLetters)
        sessionWindows().openKeptLetter(letter);
    KeptLetters.clear();

    for (const QString& path : end.queueFiles)
        platform::files().remove(path);
}

} // namespace client

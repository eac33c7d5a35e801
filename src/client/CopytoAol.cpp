#include "CopytoAol.h"

#include "ClientDriver.h"
#include "CopyProgress.h"
#include "DriverSteps.h"
#include "GetMail.h"
#include "SentLetters.h"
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
#include "store/Queue.h"

#include <QFileInfo>
#include <QVector>

#include <algorithm>
#include <optional>
#include <utility>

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

    // Shows the copying's progress and ends it once, on every way out of the copying
    // and before any message of the copying: the progress holds the user's input.
    class ProgressShown {
    public:
        ProgressShown()
            : m_progress(sessionWindows().copyProgress())
        {
        }
        ProgressShown(const ProgressShown&) = delete;
        ProgressShown& operator=(const ProgressShown&) = delete;
        ~ProgressShown() { end(); }

        CopyProgress* operator->() { return &m_progress; }
        void end()
        {
            if (m_shown) {
                m_shown = false;
                m_progress.copyingEnds();
            }
        }

    private:
        CopyProgress& m_progress;
        bool m_shown = true;
    };

    // Reads the queue file of one letter. A file error goes to the error prompts; their
    // verdict either retries, or ends the program. A queue file that has vanished is not
    // worth ending the program over: the letter is still in its window, so the window
    // is marked unqueued again (offered at the next log-on, kept as a never-queued
    // letter at the session's end), and the copying reports it (nullopt).
    std::optional<store::LetterRecord> readQueueFile(
        const OpenLetter& window, PointerConfinement& pointer, ProgressShown& progress)
    {
        const QString& path = window.queue.QueueFile;
        for (;;) {
            mailtext::LetterRead read
                = mailtext::readLetterFile(path, mailtext::LetterSource::OwnQueueFile);
            if (read.ok())
                return std::move(read.letter);
            const int error = read.error;
            pointer.release();
            progress.end();
            if (error == platform::ErrFileNotFound) {
                sessionWindows().letterUnqueued(window.handle);
                return std::nullopt;
            }
            const config::FileAction action = config::FileErrorAction(error);
            if (action == config::FileAction::Retry)
                continue;
            if (config::choseToQuit(action))
                config::shutDownWith(config::ShuttingDown);
            config::unexpectedError(error, QStringLiteral("CopytoAol"));
        }
    }

    // Types the letter into a new composition window of the client.
    void typeLetter(const store::LetterRecord& letter, ProgressShown& progress)
    {
        progress->stepReached(CopyStep::Composition, QString());
        activateClient();
        sendToClient(QStringLiteral("(^M)"));
        // From here on the client holds (part of) a letter that the user may send, so
        // the session's end asks whether it went. A log-on that never reached the
        // client leaves the flag alone: its letters stay queued without a question.
        Session.CopiedToClient = true;
        const std::pair<CopyStep, QString> fields[] = { { CopyStep::To, letter.To },
            { CopyStep::CC, letter.CC }, { CopyStep::Subject, letter.Subject } };
        for (const auto& [step, field] : fields) {
            progress->stepReached(step, QString());
            putOnClipboard(field);
            activateClient();
            sendToClient(QStringLiteral("(^V)"));
            activateClient();
            sendToClient(QStringLiteral("{TAB}"));
        }
        progress->stepReached(CopyStep::Text, QString());
        putOnClipboard(letter.Body);
        activateClient();
        sendToClient(QStringLiteral("(^V)"));

        if (letter.AttachedFile.isEmpty())
            return;
        progress->stepReached(CopyStep::AttachButton, letter.AttachedFile);
        // The attach button lies one field after the text, one more in the 2.x
        // client, and one more again when the client is already on line.
        activateClient();
        sendToClient(QStringLiteral("{TAB}"));
        if (config::User.Waol20) {
            activateClient();
            sendToClient(QStringLiteral("{TAB}"));
        }
        if (Session.AlreadyOnline) {
            activateClient();
            sendToClient(QStringLiteral("{TAB}"));
        }
        // Told before the press: from the press to the path's Enter nothing may come
        // between the keys for the client's file dialog.
        progress->stepReached(CopyStep::FileDialog, letter.AttachedFile);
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
    bool isArchivedWhenSent(const OpenLetter& window)
    {
        return !window.queue.QueueFile.isEmpty() && window.queue.ArchiveWhenSent;
    }

    bool isQueued(const OpenLetter& window) { return !window.queue.QueueFile.isEmpty(); }

    void reportCopyFailure()
    {
        platform::system().beep();
        platform::message(UnableToCopyText, config::MsgTitle, Icon::Warning, Buttons::Ok);
    }

} // namespace

CopyResult CopytoAol()
{
    CopyResult result;
    for (const OpenLetter& window : sessionWindows().writeWindows()) {
        if (sessionWindows().dirtyMail(window.handle) == store::QueueOutcome::Cancelled) {
            result.outcome = CopyResult::KeptBack;
            return result;
        }
    }

    Session.TypedQueueFiles.clear();
    // The windows as the settling left them.
    const QVector<OpenLetter> windows = sessionWindows().writeWindows();
    const int count = int(std::count_if(windows.cbegin(), windows.cend(), isQueued));
    int number = 0;
    ProgressShown progress;
    PointerConfinement pointer;
    std::optional<QPoint> lastCentre;
    try {
        for (const OpenLetter& window : windows) {
            const bool queued = isQueued(window);
            if (queued) {
                const std::optional<store::LetterRecord> letter
                    = readQueueFile(window, pointer, progress);
                if (!letter) {
                    reportCopyFailure();
                    return result;
                }

                // Only the first letter may start the client; once it has come up,
                // the letters go to that client and no other.
                activateAolOrFail(result.clientUp ? StartClient::Never : StartClient::IfMissing);
                if (!result.clientUp)
                    lookUpClient();
                result.clientUp = true;
                platform::WindowRect rect;
                if (Session.ClientHwnd == 0
                    || !platform::windowSystem().windowRect(Session.ClientHwnd, rect))
                    throw ClientUnreachable {};
                lastCentre = centreOf(rect);
                platform::windowSystem().setCursorPos(lastCentre->x(), lastCentre->y());
                // The pointer stays on the client, and may go to the progress's button.
                const std::optional<platform::WindowRect> shown
                    = progress->letterStarts(++number, count, rect);
                pointer.confine(shown ? unitedRect(rect, *shown) : rect);

                typeLetter(*letter, progress);
                Session.TypedQueueFiles << window.queue.QueueFile;
            }
            // Before the first copied letter no rectangle has been measured; the
            // pointer then stays where the user left it.
            if (lastCentre)
                platform::windowSystem().setCursorPos(lastCentre->x(), lastCentre->y());
            // "Stop after this letter": the letters not typed yet stay queued.
            if (queued && progress->stopRequested())
                break;
        }
    } catch (const ClientNotUp& notUp) {
        pointer.release();
        progress.end();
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
        progress.end();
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
    if (!Session.CopiedToClient || sessionWindows().writeWindows().isEmpty())
        return false;
    // No is the default: an Enter pressed in haste keeps the letters queued, which
    // costs a second copy at worst, where Yes would drop letters that never went.
    return platform::message(SentAllQuestion, config::MsgTitle, Icon::Question, Buttons::YesNo,
               DefaultButton::Second)
        == Answer::Yes;
}

bool OutgoingEnd::changesAnything() const
{
    return allWent || std::any_of(letters.cbegin(), letters.cend(), [](const LetterEnd& end) {
        return end.fate == LetterFate::Sent;
    });
}

OutgoingEnd whichMailWent()
{
    OutgoingEnd outgoing;
    for (const OpenLetter& window : sessionWindows().writeWindows())
        outgoing.letters << LetterEnd { window, LetterFate::Stays };
    auto typed = [](const OpenLetter& window) {
        return isQueued(window) && Session.TypedQueueFiles.contains(window.queue.QueueFile);
    };
    if (sentMailConfirmed()) {
        outgoing.allWent = true;
        for (LetterEnd& end : outgoing.letters) {
            if (!isQueued(end.window))
                end.fate = LetterFate::Reopened;
            else if (typed(end.window))
                end.fate = LetterFate::Sent;
        }
        return outgoing;
    }
    if (outgoing.letters.isEmpty() || !Session.CopiedToClient)
        return outgoing;
    // No. With one letter in the client that says it all: it did not go.
    QVector<LetterEnd*> typedLetters;
    QVector<store::LetterRecord> letters;
    for (LetterEnd& end : outgoing.letters) {
        if (typed(end.window)) {
            typedLetters << &end;
            letters << sessionWindows().writeWindowLetter(end.window.handle);
        }
    }
    if (typedLetters.size() < 2)
        return outgoing;
    for (int position : sessionWindows().sentLetterChoice().chooseSent(letters)) {
        if (position >= 0 && position < typedLetters.size())
            typedLetters[position]->fate = LetterFate::Sent;
    }
    return outgoing;
}

void planOutgoingMail(store::SessionEnd& end, const OutgoingEnd& outgoing)
{
    QStringList staying;
    for (const LetterEnd& letter : outgoing.letters) {
        const OpenLetter& window = letter.window;
        if (letter.fate == LetterFate::Sent) {
            if (isArchivedWhenSent(window))
                end.addArchiveEntry(archive::outgoingArchivePath(),
                    archive::outgoingEntry(sessionWindows().writeWindowLetter(window.handle)));
            if (!outgoing.allWent)
                end.queueFiles << window.queue.QueueFile;
        } else if (isQueued(window)) {
            staying << QFileInfo(window.queue.QueueFile).fileName();
        }
    }
    if (!outgoing.allWent)
        return;
    // After a Yes every queue file goes, stray ones that belong to no window too, but
    // for the letters that never reached the client.
    QStringList names;
    if (platform::files().list(config::User.ArchivePath, store::QueuePattern, names) == 0) {
        for (const QString& name : std::as_const(names)) {
            if (!staying.contains(name))
                end.queueFiles << platform::joinPath(config::User.ArchivePath, name);
        }
    }
}

void finishOutgoingMail(const store::SessionEnd& end, const OutgoingEnd& outgoing)
{
    QVector<store::LetterRecord> KeptLetters;
    bool archiveWritten = false;
    QStringList staying;
    for (const LetterEnd& letter : outgoing.letters) {
        const OpenLetter& window = letter.window;
        if (letter.fate == LetterFate::Stays) {
            if (isQueued(window))
                staying << window.queue.QueueFile;
            continue;
        }
        const store::LetterRecord fields = sessionWindows().writeWindowLetter(window.handle);
        if (letter.fate == LetterFate::Reopened) {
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
        } else if (isArchivedWhenSent(window)) {
            archive::ArchiveSave(fields);
            archiveWritten = true;
        }
        sessionWindows().closeWriteWindow(window.handle);
    }

    if (archiveWritten)
        archive::warnIfArchiveLarge(archive::ArchiveKind::Outgoing);

    // The numbering starts again, after the letters that stay queued.
    if (outgoing.allWent)
        store::restartQueueNumbering(staying);

    for (const store::LetterRecord& letter : KeptLetters)
        sessionWindows().openKeptLetter(letter);
    KeptLetters.clear();

    for (const QString& path : end.queueFiles)
        platform::files().remove(path);
}

} // namespace client

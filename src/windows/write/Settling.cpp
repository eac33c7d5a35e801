#include "windows/write/Settling.h"

#include "windows/dialogs/FRMNOTDO.h"
#include "windows/write/OutboxModel.h"
#include "windows/write/REPLY.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "mailtext/ReadLetter.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/LetterText.h"
#include "store/MailState.h"
#include "store/Queue.h"

namespace windows {

namespace {

    // "No" to "Save the changes?": the window shows its queued version again.
    store::QueueOutcome takeBackChanges(frmReply* window, store::WriteInfoRecord& info)
    {
        window->minimise();
        store::LetterRecord letter;
        for (;;) {
            mailtext::LetterRead read
                = mailtext::readLetterFile(info.QueueFile, mailtext::LetterSource::OwnQueueFile);
            const int error = read.error;
            if (error == 0) {
                letter = std::move(read.letter);
                break;
            }
            // A queued copy that has gone is treated as one that cannot be read.
            const config::FileAction action = error == platform::ErrFileNotFound
                ? config::FileAction::Unreadable
                : config::FileErrorAction(error);
            if (action == config::FileAction::Retry)
                continue;
            if (config::choseToQuit(action))
                config::shutDownWith(config::ShuttingDown);
            if (action == config::FileAction::Unreadable) {
                // The queued copy is gone or cannot be read as a letter. The window's
                // text is now the only copy of the letter: keep it, take the letter
                // off the queue, and leave the window open so that the user sees it.
                platform::message(
                    store::CorruptedLetterText, config::MsgTitle, platform::Icon::Warning);
                info.QueueFile.clear();
                info.Dirty = true;
                window->restoreNormal();
                return store::QueueOutcome::Cancelled;
            }
            config::unexpectedError(error, QStringLiteral("DirtyMail"));
        }

        window->setDate(letter.Date);
        window->setFrom(letter.From);
        window->setBodyText(queuedBodyText(letter.Body));
        window->setTo(letter.To);
        window->setCC(letter.CC);
        window->setSubject(letter.Subject);
        // The queued letter's attachment, or none: a file attached after queuing is
        // taken back with the other changes.
        window->showAttachment(letter.AttachedFile);
        info.Dirty = false;
        window->queueStateChanged();
        return store::QueueOutcome::GoOn;
    }

    // A letter the user wants queued now; once queued it waits minimised.
    store::QueueOutcome queueAndMinimise(frmReply* window)
    {
        const store::QueueOutcome outcome = window->queueLetter();
        if (outcome == store::QueueOutcome::GoOn)
            window->minimise();
        return outcome;
    }

} // namespace

store::QueueOutcome DirtyMail(frmReply* window, NotDoneWording wording)
{
    store::WriteInfoRecord* info = window ? &window->writeInfo() : nullptr;
    if (!info || !info->Dirty)
        return store::QueueOutcome::GoOn;

    // The user sees the letter the question is about.
    window->restoreNormal();

    // A letter that was never queued: edit it now, keep it for later, or copy it as it is.
    if (info->QueueFile.isEmpty()) {
        switch (showNotDone(wording)) {
        case NotDoneChoice::Edit:
            return store::QueueOutcome::Cancelled;
        case NotDoneChoice::Later:
            window->minimise();
            if (wording == NotDoneWording::Logon)
                window->setOutboxMark(OutboxMark::HeldBack);
            return store::QueueOutcome::HeldBack;
        default:
            return queueAndMinimise(window);
        }
    }

    // A letter that was queued and changed since: queue the changes, or keep the queued version.
    switch (platform::message(QStringLiteral("This letter has changed. Save the changes?"),
        config::MsgTitle, platform::Icon::Question, platform::Buttons::YesNoCancel)) {
    case platform::Answer::No:
        return takeBackChanges(window, *info);
    case platform::Answer::Yes:
        return queueAndMinimise(window);
    default:
        return store::QueueOutcome::Cancelled;
    }
}

bool confirmDiscardLetter()
{
    return platform::message(DiscardLetterQuestion, config::MsgTitle, platform::Icon::Question,
               platform::Buttons::YesNo, platform::DefaultButton::Second)
        == platform::Answer::Yes;
}

void deleteQueueFile(frmReply* window)
{
    store::WriteInfoRecord& info = window->writeInfo();
    if (info.QueueFile.isEmpty())
        return;
    bool found = false;
    if (platform::files().exists(info.QueueFile, found) == 0 && found)
        platform::files().remove(info.QueueFile);
    info.QueueFile.clear();
    info.Dirty = true;
    outboxChanged();
}

WindowClosing CloseWriteWindowQuery(frmReply* window, UnloadMode unloadMode)
{
    const store::WriteInfoRecord& info = window->writeInfo();

    switch (unloadMode) {
    case UnloadMode::ControlMenu:
        if (!confirmDiscardLetter())
            return WindowClosing::Cancelled;
        deleteQueueFile(window);
        return WindowClosing::GoesOn;
    case UnloadMode::FrameClosing:
    case UnloadMode::WindowsEnding:
    case UnloadMode::TaskList:
        break;
    case UnloadMode::Program:
        return WindowClosing::GoesOn;
    }

    if (!store::OutgoingQueue.SaveUnsent) {
        deleteQueueFile(window);
        return WindowClosing::GoesOn;
    }
    if (!info.Dirty && !info.QueueFile.isEmpty())
        return WindowClosing::GoesOn; // queued and unchanged: the file stays for the next start

    const store::QueueOutcome outcome = DirtyMail(window, NotDoneWording::Quit);
    if (outcome == store::QueueOutcome::Cancelled)
        return WindowClosing::Cancelled;
    if (outcome == store::QueueOutcome::HeldBack) {
        // "&Discard Letter".
        deleteQueueFile(window);
    }
    return WindowClosing::GoesOn;
}

} // namespace windows

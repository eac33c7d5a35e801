#include "windows/write/Settling.h"

#include "windows/dialogs/FRMNOTDO.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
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

    store::WriteInfoRecord* recordOf(frmReply* window)
    {
        const int slot = window ? window->index() : -1;
        if (slot < 0 || slot >= store::WriteInfo.size())
            return nullptr;
        return &store::WriteInfo[slot];
    }

    // "No" to "Save the changes?": the window shows its queued version again.
    store::QueueOutcome takeBackChanges(frmReply* window, store::WriteInfoRecord& info)
    {
        window->minimise();
        for (;;) {
            const int error
                = mailtext::readLetterFile(info.QueueFile, mailtext::LetterSource::OwnQueueFile);
            if (error == 0)
                break;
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

        const store::LetterRecord& letter = store::CurrentLetter;
        window->txtDate->setText(letter.Date);
        window->txtFrom->setText(letter.From);
        window->txtMail->setPlainText(queuedBodyText(letter.Body));
        window->txtTo->setText(letter.To);
        window->txtCC->setText(letter.CC);
        window->txtSubject->setText(letter.Subject);
        info.AttachedFile = letter.AttachedFile;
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
    store::WriteInfoRecord* info = recordOf(window);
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

void deleteQueueFile(int index)
{
    if (index < 0 || index >= store::WriteInfo.size())
        return;
    store::WriteInfoRecord& info = store::WriteInfo[index];
    if (info.QueueFile.isEmpty())
        return;
    bool found = false;
    if (platform::files().exists(info.QueueFile, found) == 0 && found)
        platform::files().remove(info.QueueFile);
    info.QueueFile.clear();
    info.Dirty = true;
    outboxChanged();
}

void CloseWriteWindowQuery(frmReply* window, bool& cancel, UnloadMode unloadMode)
{
    store::WriteInfoRecord* info = recordOf(window);
    if (!info)
        return;
    const int slot = window->index();

    switch (unloadMode) {
    case UnloadMode::ControlMenu:
        if (confirmDiscardLetter()) {
            deleteQueueFile(slot);
        } else {
            cancel = true;
        }
        return;
    case UnloadMode::FrameClosing:
    case UnloadMode::WindowsEnding:
    case UnloadMode::TaskList:
        break;
    case UnloadMode::Program:
        return;
    }

    if (!store::SaveUnsent) {
        deleteQueueFile(slot);
        return;
    }
    if (!info->Dirty && !info->QueueFile.isEmpty())
        return; // queued and unchanged: the queue file survives for the next start

    const store::QueueOutcome outcome = DirtyMail(window, NotDoneWording::Quit);
    if (outcome == store::QueueOutcome::Cancelled) {
        cancel = true;
        return;
    }
    if (outcome == store::QueueOutcome::HeldBack) {
        // "&Discard Letter".
        deleteQueueFile(slot);
    }
}

void RemoveWriteWindow(int index)
{
    if (index < 0 || index > store::WriteWindowUpper || index >= WriteWindows.size())
        return;
    for (int i = index; i < store::WriteWindowUpper; ++i) {
        WriteWindows[i] = WriteWindows[i + 1];
        store::WriteInfo[i] = store::WriteInfo[i + 1];
        if (WriteWindows[i])
            WriteWindows[i]->Tag = QString::number(i);
    }
    --store::WriteWindowUpper;
    if (store::WriteWindowUpper < 0) {
        WriteWindows.clear();
        store::WriteInfo.clear();
    } else {
        WriteWindows.resize(store::WriteWindowUpper + 1);
        store::WriteInfo.resize(store::WriteWindowUpper + 1);
    }
    outboxChanged();
}

} // namespace windows

#include "OldMail.h"

#include "Commands.h"
#include "LimitedLineEdit.h"
#include "LimitedTextEdit.h"
#include "MDIWAOLM.h"
#include "REPLY.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "mailtext/ReadLetter.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>

namespace windows {

namespace {

    // The queue files in the archive directory, with the start-up's disk prompts.
    QStringList findQueueFiles()
    {
        for (;;) {
            QStringList names;
            const int error
                = platform::files().list(config::ArchivePath, store::QueuePattern, names);
            if (error == 0)
                return names;
            switch (config::DriveErrorAction(error)) {
            case config::DriveAction::Retry:
                continue;
            case config::DriveAction::PathNotFound:
                if (platform::message(config::FloppyCheckText, config::ProgramTitle,
                        platform::Icon::Warning, platform::Buttons::OkCancel)
                    == platform::Answer::Ok)
                    continue;
                config::ShutDownWith(config::ShuttingDown);
            default:
                config::UnexpectedError(error, QStringLiteral("OldMail/OldOutMailError"));
            }
        }
    }

} // namespace

void RestoreQueueFile(const QString& name)
{
    const QString path = store::ArchiveFile(name);
    for (;;) {
        const int error = mailtext::ReadLetterFile(path, mailtext::LetterSource::OwnQueueFile);
        if (error == 0)
            break;
        switch (config::FileErrorAction(error)) {
        case config::FileAction::Retry:
            continue;
        case config::FileAction::QuitNoDisk:
            QueueRestoreStop = true;
            return;
        case config::FileAction::Unreadable:
            // Not a letter at all (it ends before its text begins).
            platform::files().remove(path);
            return;
        default:
            return; // left in place for a later start
        }
    }
    // Copied at once: the next read fills CurrentLetter again.
    const store::LetterRecord letter = store::CurrentLetter;

    frmReply* window = NewMinimisedWriteWindow(QStringLiteral("Mail to: ") + letter.To.left(20)
        + QStringLiteral("  Re: ") + letter.Subject);
    if (!window)
        return;
    const int slot = window->index();
    {
        // The fields' own change handlers would mark the letter changed and set a caption
        // that the steps below replace anyway.
        const QSignalBlocker quietSubject(window->txtSubject);
        const QSignalBlocker quietTo(window->txtTo);
        const QSignalBlocker quietCC(window->txtCC);
        const QSignalBlocker quietMail(window->txtMail);
        window->txtSubject->setText(letter.Subject);
        window->txtTo->setText(letter.To);
        window->txtCC->setText(letter.CC);
        window->txtMail->setPlainText(QueuedBodyText(letter.Body));
    }
    store::WriteInfo[slot].AttachedFile = letter.AttachedFile;
    if (!letter.AttachedFile.isEmpty())
        window->showAttachment(letter.AttachedFile);
    ++store::QueueCounter;
    store::WriteInfo[slot].QueueFile = path;
    store::WriteInfo[slot].Dirty = false;
}

void OldMail()
{
    platform::system().setBusyCursor(true);
    const QStringList names = findQueueFiles();
    const int before = store::WriteWindowUpper;
    for (const QString& name : names) {
        QueueRestoreStop = false;
        RestoreQueueFile(name);
        if (QueueRestoreStop)
            break;
    }
    // The windows came up as icons without being activated one by one; the last one is
    // the active window, its icon holding the focus, as when each had been opened in turn.
    if (frmReply* last = WriteWindowAt(store::WriteWindowUpper);
        last && store::WriteWindowUpper > before && last->subWindow()) {
        MainFrame()->mdiArea()->setActiveSubWindow(last->subWindow());
        last->subWindow()->setFocus();
    }
    // The restored files keep their names, which need not run 000, 001, ...: new
    // names continue above the highest one in use.
    store::ContinueQueueNumbering();
}

} // namespace windows

#include "windows/write/OldMail.h"

#include "windows/frame/Commands.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/write/REPLY.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "mailtext/ReadLetter.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QAbstractEventDispatcher>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace windows {

namespace {

    // The queue files in the archive directory, with the start-up's disk prompts.
    QStringList findQueueFiles()
    {
        for (;;) {
            QStringList names;
            const int error
                = platform::files().list(config::User.ArchivePath, store::QueuePattern, names);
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
                config::shutDownWith(config::ShuttingDown);
            default:
                config::unexpectedError(error, QStringLiteral("OldMail/OldOutMailError"));
            }
        }
    }

    // A restore under way: the files still waiting, in order, the last slot before it, and
    // the start-up's steps that come after it.
    struct QueueRestore {
        QStringList waiting;
        int slotsBefore = -1;
        std::vector<std::function<void()>> then;
    };
    QueueRestore Restore;
    bool RestoreUnderWay = false;
    // Set while a file is restored: a message box of the restore runs the event loop, and
    // the next turn must not start inside it.
    bool RestoringFile = false;

    // Enough to keep each turn of the event loop short: input and painting go on between.
    constexpr int FilesPerTurn = 4;

    void endRestore()
    {
        RestoreUnderWay = false;
        // The windows came up as icons without being activated one by one; the last one is
        // the active window, its icon holding the focus, as when each had been opened in
        // turn. The area may have made the first icon active by itself as it was shown, so
        // an active window says nothing about the user's choice.
        QMdiArea* area = mainFrame()->mdiArea();
        if (frmReply* last = writeWindowAt(store::WriteWindowUpper);
            last && store::WriteWindowUpper > Restore.slotsBefore && last->subWindow()) {
            area->setActiveSubWindow(last->subWindow());
            last->subWindow()->setFocus();
        }
        // The restored files keep their names, which need not run 000, 001, ...: new
        // names continue above the highest one in use.
        store::continueQueueNumbering();
        const std::vector<std::function<void()>> steps = std::move(Restore.then);
        Restore = QueueRestore();
        for (const auto& step : steps)
            step();
    }

    // Restores up to `count` of the waiting files (all of them for a negative count).
    void restoreWaiting(int count)
    {
        if (RestoringFile)
            return;
        while (RestoreUnderWay && !Restore.waiting.isEmpty() && count-- != 0) {
            QueueRestoreStop = false;
            RestoringFile = true;
            restoreQueueFile(Restore.waiting.takeFirst());
            RestoringFile = false;
            if (QueueRestoreStop)
                Restore.waiting.clear();
        }
        if (RestoreUnderWay && Restore.waiting.isEmpty())
            endRestore();
    }

    void restoreNextTurn()
    {
        restoreWaiting(FilesPerTurn);
        if (RestoreUnderWay)
            QTimer::singleShot(0, mainFrame(), &restoreNextTurn);
    }

    void startRestore(const QStringList& names)
    {
        platform::system().setBusyCursor(true);
        Restore = QueueRestore();
        Restore.waiting = names;
        Restore.slotsBefore = store::WriteWindowUpper;
        RestoreUnderWay = true;
    }

} // namespace

void restoreQueueFile(const QString& name)
{
    const QString path = store::archiveFile(name);
    for (;;) {
        const int error = mailtext::readLetterFile(path, mailtext::LetterSource::OwnQueueFile);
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

    frmReply* window = newMinimisedWriteWindow(QStringLiteral("Mail to: ") + letter.To.left(20)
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
        window->txtMail->setPlainText(queuedBodyText(letter.Body));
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
    finishQueueRestore();
    startRestore(findQueueFiles());
    restoreWaiting(-1);
}

void oldMailWhenIdle()
{
    finishQueueRestore();
    startRestore(findQueueFiles());
}

void restoreQueueWhenIdle()
{
    if (!RestoreUnderWay)
        return;
    // The dispatcher is about to block once the frame has shown and everything the start-up
    // queued is done; a posted call wakes it for the first turn.
    QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, mainFrame(),
        [] { QMetaObject::invokeMethod(mainFrame(), &restoreNextTurn, Qt::QueuedConnection); },
        Qt::SingleShotConnection);
}

void finishQueueRestore() { restoreWaiting(-1); }

void afterQueueRestore(const std::function<void()>& step)
{
    if (RestoreUnderWay)
        Restore.then.push_back(step);
    else
        step();
}

} // namespace windows

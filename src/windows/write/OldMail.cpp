#include "windows/write/OldMail.h"

#include "windows/frame/Commands.h"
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
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>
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

    // Enough to keep each turn of the event loop short: input and painting go on between.
    constexpr int FilesPerTurn = 4;

} // namespace

QueueRestore::QueueRestore(QObject* frame)
    : QObject(frame)
{
    setObjectName(QStringLiteral("QueueRestore"));
}

QueueRestore* QueueRestore::of(QObject* frame)
{
    // The restore is part of the frame's start-up: the frame owns it.
    if (!frame)
        return nullptr;
    auto* restore = frame->findChild<QueueRestore*>(QString(), Qt::FindDirectChildrenOnly);
    return restore ? restore : new QueueRestore(frame);
}

void QueueRestore::start(const QStringList& names)
{
    platform::system().setBusyCursor(true);
    m_waiting = names;
    m_windowsBefore = int(writeWindows().size());
    m_then.clear();
    m_underWay = true;
}

void QueueRestore::restoreWaiting(int count)
{
    if (m_restoringFile)
        return;
    while (m_underWay && !m_waiting.isEmpty() && count-- != 0) {
        m_restoringFile = true;
        const RestoreStep step = restoreQueueFile(m_waiting.takeFirst());
        m_restoringFile = false;
        if (step == RestoreStep::Stop)
            m_waiting.clear();
    }
    if (m_underWay && m_waiting.isEmpty())
        end();
}

void QueueRestore::end()
{
    m_underWay = false;
    // The windows came up as icons without being activated one by one; the last one is
    // the active window, its icon holding the focus, as when each had been opened in
    // turn. The area may have made the first icon active by itself as it was shown, so
    // an active window says nothing about the user's choice.
    const QList<frmReply*> windows = writeWindows();
    if (frmReply* last = windows.isEmpty() ? nullptr : windows.last();
        last && windows.size() > m_windowsBefore && last->subWindow()) {
        activateChildWindow(last);
        last->subWindow()->setFocus();
    }
    // The restored files keep their names, which need not run 000, 001, ...: new
    // names continue above the highest one in use.
    store::continueQueueNumbering(writeWindowQueueFiles());
    const std::vector<std::function<void()>> steps = std::exchange(m_then, {});
    m_windowsBefore = 0;
    for (const auto& step : steps)
        step();
}

void QueueRestore::nextTurn()
{
    restoreWaiting(FilesPerTurn);
    if (m_underWay)
        QTimer::singleShot(0, this, [this] { nextTurn(); });
}

void QueueRestore::whenIdle()
{
    if (!m_underWay)
        return;
    // The dispatcher is about to block once the frame has shown and everything the start-up
    // queued is done; a posted call wakes it for the first turn.
    QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { nextTurn(); }, Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

void QueueRestore::after(const std::function<void()>& step)
{
    if (m_underWay)
        m_then.push_back(step);
    else
        step();
}

RestoreStep restoreQueueFile(const QString& name)
{
    const QString path = store::archiveFile(name);
    store::LetterRecord letter;
    for (;;) {
        mailtext::LetterRead read
            = mailtext::readLetterFile(path, mailtext::LetterSource::OwnQueueFile);
        if (read.ok()) {
            letter = std::move(read.letter);
            break;
        }
        switch (config::FileErrorAction(read.error)) {
        case config::FileAction::Retry:
            continue;
        case config::FileAction::QuitNoDisk:
            return RestoreStep::Stop;
        case config::FileAction::Unreadable:
            // Not a letter at all (it ends before its text begins).
            platform::files().remove(path);
            return RestoreStep::GoOn;
        default:
            return RestoreStep::GoOn; // left in place for a later start
        }
    }

    frmReply* window = newMinimisedWriteWindow(QStringLiteral("Mail to: ") + letter.To.left(20)
        + QStringLiteral("  Re: ") + letter.Subject);
    if (!window)
        return RestoreStep::GoOn;
    window->showQueuedLetter(letter, path);
    store::countRestoredQueueFile();
    return RestoreStep::GoOn;
}

void OldMail()
{
    oldMailWhenIdle();
    finishQueueRestore();
}

void oldMailWhenIdle()
{
    // The frame's load runs the restore: the frame is there to own it.
    QueueRestore* restore = QueueRestore::of(frameWindow());
    Q_ASSERT(restore);
    if (!restore)
        return;
    restore->finish();
    restore->start(findQueueFiles());
}

void restoreQueueWhenIdle()
{
    if (QueueRestore* restore = QueueRestore::of(frameWindow()))
        restore->whenIdle();
}

void finishQueueRestore()
{
    if (QueueRestore* restore = QueueRestore::of(frameWindow()))
        restore->finish();
}

void afterQueueRestore(const std::function<void()>& step)
{
    // Without a frame no restore is under way.
    if (QueueRestore* restore = QueueRestore::of(frameWindow()))
        restore->after(step);
    else
        step();
}

} // namespace windows

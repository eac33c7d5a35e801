/*
 * Keeps a recovery copy on disk of a write window's changed letter and reopens leftover copies at
 * the start. An edit arms two timers; both end in save(), which writes the letter or, when it is
 * empty or queued unchanged, removes its file. The path in m_path ties a window to its file, and a
 * restored window adopts the leftover's path, so that later saves go to the same file.
 */
#include "windows/write/WriteDrafts.h"

#include "windows/frame/Commands.h"
#include "windows/write/REPLY.h"

#include "platform/Files.h"
#include "store/Drafts.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/Queue.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace windows {

namespace {

    // A window holds its path from the moment it is assigned, even when the write then fails, so
    // the names come from the windows and not from the directory.
    QStringList filesInUse()
    {
        QStringList paths;
        for (const frmReply* window : writeWindows()) {
            if (!window->draftKeeper()->file().isEmpty())
                paths << window->draftKeeper()->file();
        }
        return paths;
    }

    // A draft stores the bare file name of the queue file, so the full path is rebuilt before
    // comparing. Null for a letter that was never queued or has no open window.
    frmReply* windowOfQueueFile(const QString& name)
    {
        if (name.isEmpty())
            return nullptr;
        const QString path = store::archiveFile(name);
        for (frmReply* window : writeWindows()) {
            if (window->writeInfo().QueueFile == path)
                return window;
        }
        return nullptr;
    }

    void showDraft(frmReply* window, const store::Draft& draft)
    {
        const store::LetterRecord& letter = draft.letter;
        window->setDate(letter.Date);
        window->setFrom(letter.From);
        window->setSubject(letter.Subject);
        window->setTo(letter.To);
        window->setCC(letter.CC);
        window->setBodyText(store::windowLineEnds(letter.Body));
        window->showAttachment(letter.AttachedFile);
        window->setArchiveWhenSent(draft.archiveWhenSent);
        // Without Dirty the next save would take the letter as queued unchanged and remove its
        // file.
        window->writeInfo().Dirty = true;
        window->setWindowTitle(draft.caption);
    }

} // namespace

void DraftKeeper::setDelays(int pauseMs, int longestMs)
{
    m_pauseMs = pauseMs;
    m_longestMs = longestMs;
}

DraftKeeper::DraftKeeper(frmReply* window)
    : QObject(window)
    , m_window(window)
{
    m_pause.setSingleShot(true);
    m_longest.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &DraftKeeper::save);
    connect(&m_longest, &QTimer::timeout, this, &DraftKeeper::save);
}

void DraftKeeper::letterChanged()
{
    m_unsaved = true;
    // Each edit restarts the pause, but the longest wait runs on from the first unsaved edit: with
    // 3000 and 60000 ms, typing without a break is saved after 60 seconds.
    m_pause.start(m_pauseMs);
    if (!m_longest.isActive())
        m_longest.start(m_longestMs);
}

void DraftKeeper::saveIfChanged()
{
    if (m_unsaved)
        save();
}

void DraftKeeper::settle()
{
    // With Dirty cleared, save() takes its removing branch; a changed letter is left to the
    // timers.
    if (!m_window->writeInfo().Dirty)
        save();
}

void DraftKeeper::discard()
{
    m_pause.stop();
    m_longest.stop();
    m_unsaved = false;
    store::removeDraft(m_path);
    m_path.clear();
}

QString DraftKeeper::takeFile()
{
    m_pause.stop();
    m_longest.stop();
    m_unsaved = false;
    // The path is emptied here, so a later discard() of this window cannot remove the file handed
    // over.
    return std::exchange(m_path, QString());
}

void DraftKeeper::save()
{
    m_pause.stop();
    m_longest.stop();
    m_unsaved = false;
    const store::WriteInfoRecord& info = m_window->writeInfo();
    store::Draft draft;
    draft.letter = store::letterOf(*m_window);
    draft.letter.From = m_window->from();
    const store::LetterRecord& l = draft.letter;
    const bool empty = l.To.isEmpty() && l.CC.isEmpty() && l.Subject.isEmpty() && l.Body.isEmpty()
        && l.AttachedFile.isEmpty();
    // A letter queued as it stands is in its queue file; an empty one is nothing to lose.
    if (!info.Dirty || empty) {
        store::removeDraft(m_path);
        m_path.clear();
        return;
    }
    draft.caption = m_window->windowTitle();
    draft.queueFile = info.QueueFile.isEmpty() ? QString() : QFileInfo(info.QueueFile).fileName();
    draft.archiveWhenSent = info.ArchiveWhenSent;
    if (m_path.isEmpty())
        m_path = store::newDraftPath(filesInUse());
    // A save that fails keeps the letter in the window; the next edit tries again.
    if (!m_path.isEmpty() && store::writeDraft(m_path, draft) != 0)
        m_unsaved = true;
}

void restoreLeftoverDrafts()
{
    frmReply* last = nullptr;
    for (const store::LeftoverDraft& leftover : store::offerLeftoverDrafts()) {
        frmReply* window = windowOfQueueFile(leftover.draft.queueFile);
        if (window)
            window->restoreNormal();
        else
            window = NewWriteWindow();
        if (!window)
            continue;
        showDraft(window, leftover.draft);
        // The window carries the file on; its next save writes over it.
        window->draftKeeper()->takeFile();
        // takeFile() has also cancelled a save that filling the window may have started.
        window->draftKeeper()->adoptFile(leftover.path);
        last = window;
    }
    if (last)
        activateChildWindow(last);
}

} // namespace windows

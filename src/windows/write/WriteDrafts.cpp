#include "windows/write/WriteDrafts.h"

#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/write/REPLY.h"

#include "platform/Files.h"
#include "store/Drafts.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace windows {

namespace {

    int g_pauseMs = 3000;
    int g_longestMs = 60000;

    QStringList filesInUse()
    {
        QStringList paths;
        for (const frmReply* window : std::as_const(WriteWindows)) {
            if (window && !window->draftKeeper()->file().isEmpty())
                paths << window->draftKeeper()->file();
        }
        return paths;
    }

    frmReply* windowOfQueueFile(const QString& name)
    {
        if (name.isEmpty())
            return nullptr;
        const QString path = store::archiveFile(name);
        for (int i = 0; i <= store::WriteWindowUpper && i < WriteWindows.size(); ++i) {
            if (store::WriteInfo[i].QueueFile == path)
                return WriteWindows[i];
        }
        return nullptr;
    }

    void showDraft(frmReply* window, const store::Draft& draft)
    {
        const store::LetterRecord& letter = draft.letter;
        window->txtDate->setText(letter.Date);
        window->txtFrom->setText(letter.From);
        window->txtSubject->setText(letter.Subject);
        window->txtTo->setText(letter.To);
        window->txtCC->setText(letter.CC);
        window->txtMail->setPlainText(store::windowLineEnds(letter.Body));
        window->showAttachment(letter.AttachedFile);
        store::WriteInfoRecord& info = store::WriteInfo[window->index()];
        info.AttachedFile = letter.AttachedFile;
        info.ArchiveWhenSent = draft.archiveWhenSent;
        window->cmdSaveArchive->setEnabled(!draft.archiveWhenSent);
        window->mnuFileSaveArchive->setEnabled(!draft.archiveWhenSent);
        info.Dirty = true;
        window->setWindowTitle(draft.caption);
    }

} // namespace

void setDraftDelays(int pauseMs, int longestMs)
{
    g_pauseMs = pauseMs;
    g_longestMs = longestMs;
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
    m_pause.start(g_pauseMs);
    if (!m_longest.isActive())
        m_longest.start(g_longestMs);
}

void DraftKeeper::saveIfChanged()
{
    if (m_unsaved)
        save();
}

void DraftKeeper::settle()
{
    const int slot = m_window->index();
    if (slot >= 0 && slot < store::WriteInfo.size() && !store::WriteInfo[slot].Dirty)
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
    return std::exchange(m_path, QString());
}

void DraftKeeper::save()
{
    m_pause.stop();
    m_longest.stop();
    m_unsaved = false;
    const int slot = m_window->index();
    if (slot < 0 || slot >= store::WriteInfo.size())
        return;
    const store::WriteInfoRecord& info = store::WriteInfo[slot];
    store::Draft draft;
    draft.letter = store::letterOf(*m_window);
    draft.letter.From = m_window->txtFrom->text();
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
        window->draftKeeper()->adoptFile(leftover.path);
        last = window;
    }
    if (last && last->subWindow())
        mainFrame()->mdiArea()->setActiveSubWindow(last->subWindow());
}

} // namespace windows

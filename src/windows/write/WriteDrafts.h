#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The autosave of the write windows: each window keeps the recovery file of its letter
// (store/Drafts.h) while it has changes that are not queued, and the start offers back
// the letters whose files an earlier run left.
namespace windows {

class frmReply;

// The recovery file of one write window.
class DraftKeeper : public QObject {
public:
    explicit DraftKeeper(frmReply* window);

    // An edit: the letter is saved once typing pauses, and at least every minute while
    // typing goes on.
    void letterChanged();
    // Saves at once when there are edits not saved yet (the letter is about to be queued,
    // so that a stop between the two leaves one letter, not an older and a newer copy).
    void saveIfChanged();
    // The letter's queue state changed: a letter queued as it stands needs no recovery
    // file any more.
    void settle();
    // The window closed as the design closes it (queued, discarded, quit): the file goes.
    void discard();

    // The file, handed to another window that carries the same letter on (a kept
    // letter after a session); this window then no longer removes it.
    QString takeFile();
    void adoptFile(const QString& path) { m_path = path; }
    QString file() const { return m_path; }

    // How long typing must pause before a save, and the longest time between saves while
    // typing goes on; the tests shorten them.
    void setDelays(int pauseMs, int longestMs);

private:
    void save();

    frmReply* m_window;
    int m_pauseMs = 3000;
    int m_longestMs = 60000;
    QTimer m_pause;
    QTimer m_longest;
    QString m_path;
    bool m_unsaved = false;
};

// The start-up, once the queue's windows are restored: the letters of leftover recovery
// files are offered back and, on Yes, opened as they were, a letter that was queued
// before in the window of its queue file. None of them is queued by this.
void restoreLeftoverDrafts();

} // namespace windows

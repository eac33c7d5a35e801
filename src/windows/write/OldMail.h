#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The start-up's restore of the queue: every queue file an earlier run left
// becomes a minimised write window again (OldMail is declared in Commands.h).
namespace windows {

// Whether the restore goes on to the next queue file.
enum class RestoreStep { GoOn, Stop };

// Restores the letter of one queue file (its name without the directory) as a
// minimised write window. A file that cannot be read as a letter is deleted;
// a disk the user gave up on stops the restore.
RestoreStep restoreQueueFile(const QString& name);

// The restore of the queue under way: the files still waiting, in order, and the
// start-up's steps that come after it. The frame owns it.
class QueueRestore : public QObject {
    Q_OBJECT
public:
    // The restore of `frame`, made on first use; none without a frame.
    static QueueRestore* of(QObject* frame);

    void start(const QStringList& names);
    // Restores up to `count` of the waiting files (all of them for a negative count).
    void restoreWaiting(int count);
    void finish() { restoreWaiting(-1); }
    // The first turn once the event loop is idle, and a turn each time after.
    void whenIdle();
    void after(const std::function<void()>& step);

private:
    explicit QueueRestore(QObject* frame);
    void nextTurn();
    void end();

    QStringList m_waiting;
    int m_windowsBefore = 0;
    std::vector<std::function<void()>> m_then;
    bool m_underWay = false;
    // Set while a file is restored: a message box of the restore runs the event loop, and
    // the next turn must not start inside it.
    bool m_restoringFile = false;
};

// The frame's start-up restores the queue as OldMail does, but builds the windows a few
// at a time once the frame is idle, so that the frame shows and answers before a hundred
// windows have been built: oldMailWhenIdle lists the files (with the disk prompts), and
// restoreQueueWhenIdle, at the end of the frame's load, lets the restore begin.
void oldMailWhenIdle();
void restoreQueueWhenIdle();
// Runs `step` once every queue file is restored, at once when none is waiting.
void afterQueueRestore(const std::function<void()>& step);

} // namespace windows

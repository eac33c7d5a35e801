#pragma once

#include "store/MailState.h"
#include "store/QueueTarget.h"

#include <QString>
#include <QStringList>

#include <functional>

// The outgoing queue: validating a letter and writing its queue file, the address
// splitter, and the numbering of queue file names.
namespace store {

// The outgoing queue's program-wide values.
struct QueueCounters {
    // The number of the queue file named last in this run; -1 before the first.
    int QueueCounter = -1;
    // The answer to the frame's "Save the unsent mail?" as the program closes: whether the
    // write windows leave their letters queued for the next start.
    bool SaveUnsent = true;
};
// Written only by the routines of Queue.cpp: the numbering below, setSaveUnsent and
// resetQueueCounters.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline QueueCounters OutgoingQueue;

// Gives OutgoingQueue its start values (resetMailState calls it).
void resetQueueCounters();
// The frame's closing records the user's answer to "Save the unsent mail?".
void setSaveUnsent(bool save);

// Whether the log-on or the quit that settles the letters goes on. Cancelled (the
// design's QueueCancelled): a letter was refused, or the user kept it back for editing.
// HeldBack (the design's SavedForLater): the user put the letter aside unqueued, and
// the log-on or quit goes on.
enum class QueueOutcome { GoOn, HeldBack, Cancelled };

// Validates the letter of `window` and writes it to the window's queue file
// (ArchivePath + "~o$t" + number + ".bby"), replacing the file atomically; Cancelled
// when the letter is refused. Clears the window's Dirty after a successful write. A
// file error that no prompt resolves ends the program (platform::process().endAtOnce)
// after its message.
QueueOutcome AddQueue(QueueTarget& window);

// Moves addresses from the To field of `target` into its CC field so that To keeps
// at most about 256 characters; see splitAddressText.
void SplitAddresses(AddressFields& target);

// The splitter's text rule on its own: returns the new To and CC and whether the
// list is still too long for the client ("Your address list may be too long."): the
// CC is now longer than 256 characters, or a To without any comma, which cannot be
// split and is left as it stands, is.
struct SplitResult {
    QString to;
    QString cc;
    bool tooLong = false;
};
SplitResult splitAddressText(const QString& to, const QString& cc);

// The record that AddQueue and Save As write for a window: its fields, the sender
// CurrentScreenName, the window's AttachedFile, and the text with CR LF line breaks.
LetterRecord letterOf(const QueueTarget& window);

// The number a new queue file gets: QueueCounter + 1, or, once that would pass
// 999, the lowest number that none of `queueFilesInUse` (the write windows' queue files)
// names and no file on the disk has. Returns -1 when every number from 000 to 999 is
// taken. Advances QueueCounter only in the first case.
int takeQueueNumber(const QStringList& queueFilesInUse);

// The number in a queue file name such as "~o$t012.bby", or -1 when the part
// between "~o$t" and ".bby" is not all digits.
int queueNumberOf(const QString& fileName);

// The queue restore counts each file it brought back as a write window.
void countRestoredQueueFile();

// Start-up (OldMail), after the leftover queue files have been restored: raises
// QueueCounter to the highest number among the queue files now in the archive
// directory and `queueFilesInUse` (the QueueFile names of the open write windows), so
// that a new name never names a queue file in use (the restored files keep their own
// names, which need not run 000, 001, 002 ...). A failed look at the directory leaves
// the write windows' names to decide.
void continueQueueNumbering(const QStringList& queueFilesInUse);

// After a session in which every letter went: the numbering starts again, after the
// numbers of `queueFilesStaying` (the letters that stay queued).
void restartQueueNumbering(const QStringList& queueFilesStaying);

// Runs one file step on the program's own mail files until it succeeds, under
// FileErrorAction: Retry tries the step again; a full disk and the user's choice to quit
// at a disk prompt end the program with their messages; anything else ends it with
// "Unexpected Error # " + number + " in " + routine + ". Shutting down.".
void runFileStep(const QString& routine, const std::function<int()>& step);

// Texts of the queue's messages, for the windows and the tests.
inline const QString RequiresSubjectAndTo
    = QStringLiteral("America Online requires a Subject and a To address.");
inline const QString WillBeCopied
    = QStringLiteral("Your letter will be copied to AOL when you log on.");
inline const QString AddressListTooLong = QStringLiteral("Your address list may be too long.");
inline const QString QueueIsFull = QStringLiteral(
    "There are already 1000 letters waiting to be copied to AOL. Please log on and send them, or "
    "discard a letter you no longer need, before adding this one.");

} // namespace store

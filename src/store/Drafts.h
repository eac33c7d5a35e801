#pragma once

#include "store/MailState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The recovery files of letters being written: what a write window holds while its
// changes are not queued, saved every few seconds, so that a letter survives a killed
// program or a stopped machine; and their offer at the next start.
namespace store {

// One letter being written, as its recovery file holds it.
struct Draft {
    LetterRecord letter; // the window's fields as letterOf gives them (CR LF in Body)
    QString caption; // the window's caption
    QString queueFile; // the name of the letter's queue file; empty while never queued
    bool archiveWhenSent = false;

    bool operator==(const Draft& other) const;
};

// "~d$r" + number in the format "000" + ".bby", in the archive directory; the pattern
// matches none of the queue, incoming or next-session patterns.
inline const QString DraftPattern = QStringLiteral("~d$r???.bby");
QString draftFileName(int number); // empty outside 0 to 999

// The bytes of a recovery file and back: a first line that names the format, then each
// field as its name, a blank, its length in bytes and CR LF, its UTF-8 bytes and CR LF,
// so that any text, header-like lines included, comes back exactly. nullopt for bytes
// that are not a whole recovery file.
QByteArray draftBytes(const Draft& draft);
std::optional<Draft> draftOf(const QByteArray& bytes);

// A full path for a new recovery file: the lowest number whose file is neither on the
// disk nor among `inUse` (the paths the open windows hold). Empty when all are taken.
QString newDraftPath(const QStringList& inUse);

// Writes the recovery file atomically (readable by its owner only); the error number.
int writeDraft(const QString& path, const Draft& draft);
// Deletes a recovery file; one that is gone already is no error, other errors are
// ignored (the file is offered again at the next start, which loses nothing).
void removeDraft(const QString& path);

// Whether `queueFileBytes` hold the draft's letter exactly as AddQueue writes it (its
// address split included): the draft's changes were queued after it was saved.
bool isQueuedAsIs(const Draft& draft, const QByteArray& queueFileBytes);

// A recovery file found at the start.
struct LeftoverDraft {
    QString path;
    Draft draft;
};

// The start's offer. The recovery files of the archive directory are read; those whose
// letter a queue file holds in that very form (the program stopped between queuing and
// removing the recovery file), and copies of a letter offered already, are deleted.
// When letters remain, "N letters were being written when Postlyne stopped. Restore
// them?" (Yes the default): Yes returns them to be opened, each keeping its file until
// its window is queued, discarded or closed; No deletes them. Files that cannot be read
// as a recovery file are left alone.
QVector<LeftoverDraft> offerLeftoverDrafts();

// The question for `count` letters.
QString restoreDraftsQuestion(int count);

} // namespace store

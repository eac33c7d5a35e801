#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The record of an on-line session's end. The end appends the sent and the captured
// letters to the archives and deletes the queue files: many file calls, after which
// a crash must neither bring a sent letter back to be sent again nor archive it
// twice. So everything the end will change is written down first, in one atomic
// write; the next start finds a record that is still there and carries the end out
// to the last step. Each step can be done again without harm: an archive is only
// given the part of its entries it does not hold yet, a queue file already gone is
// no error.
namespace store {

// Entries that the end appends to one archive file, and the file's length before.
struct ArchiveAppend {
    QString path;
    qint64 lengthBefore = 0;
    QByteArray entries;
};

struct SessionEnd {
    QVector<ArchiveAppend> archives; // in the order of their first entry
    QStringList queueFiles; // full paths

    bool isEmpty() const { return archives.isEmpty() && queueFiles.isEmpty(); }
    // Adds an entry for the archive at `path`. The first entry for a file measures its
    // length; later ones, for the same file, follow the earlier entries.
    void addArchiveEntry(const QString& path, const QByteArray& entry);
};

// ArchivePath + "~session.end": none of the letter patterns and no temporary name.
QString sessionEndPath();

QByteArray sessionEndBytes(const SessionEnd& end);
// False when the bytes are no whole record.
bool parseSessionEnd(const QByteArray& bytes, SessionEnd& end);

// Writes the record before the end changes anything. A file error takes the prompts
// of the archives; one that no prompt resolves ends the program, and then nothing of
// the end has happened.
void beginSessionEnd(const SessionEnd& end);
// Removes the record once the end is complete; nothing when it was empty.
void endSessionEnd(const SessionEnd& end);

// The start-up's part: a record left by a run that ended in the middle of a session's
// end is carried out (the archives completed, the queue files deleted) and removed.
// It runs before the queue files are restored, so that a sent letter never comes back.
// True when there was a record.
bool completeSessionEnd();

inline const QString UnreadableSessionEnd = QStringLiteral(
    "The record of the last session's end is damaged. The letters still waiting to be "
    "copied to AOL are kept; check your outgoing archive and the letters before you log on.");

} // namespace store

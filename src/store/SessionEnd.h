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
// no error. The record names its files relative to the archive folder it lies in, so
// that it stays true when the folder moves, and it is carried out in the folder where it
// is found.
namespace store {

// Entries that the end appends to one archive file, and the file's length before.
struct ArchiveAppend {
    QString path;
    qint64 lengthBefore = 0;
    QByteArray entries;
};

// In memory every file has its full path.
struct SessionEnd {
    QVector<ArchiveAppend> archives; // in the order of their first entry
    QStringList queueFiles;

    bool isEmpty() const { return archives.isEmpty() && queueFiles.isEmpty(); }
    // Adds an entry for the archive at `path`. The first entry for a file measures its
    // length; later ones, for the same file, follow the earlier entries.
    void addArchiveEntry(const QString& path, const QByteArray& entry);
};

// ArchivePath + "~session.end": none of the letter patterns and no temporary name.
QString sessionEndPath();
// ArchivePath + "~session.kept": a record that could not be carried out, kept for the user.
QString keptSessionEndPath();

// The record for ArchivePath: the files in it by their names there.
QByteArray sessionEndBytes(const SessionEnd& end);
// False when the bytes are no whole record. Names are taken in ArchivePath; the full paths
// of a record written before names were relative stay as they are.
bool parseSessionEnd(const QByteArray& bytes, SessionEnd& end);
// The folder of the first file of the record that lies outside ArchivePath; empty when
// all of them are inside.
QString folderOutsideArchive(const SessionEnd& end);

// Writes the record before the end changes anything. A file error takes the prompts
// of the archives; one that no prompt resolves ends the program, and then nothing of
// the end has happened.
void beginSessionEnd(const SessionEnd& end);
// Removes the record once the end is complete, after flushing the folders, so that the
// record outlives every change it covers on any file system; nothing when it was empty.
void endSessionEnd(const SessionEnd& end);

// The start-up's part: a record left by a run that ended in the middle of a session's
// end is carried out (the archives completed, the queue files deleted) and removed.
// It runs before the queue files are restored, so that a sent letter never comes back.
// A record that names files in another folder (one written before names were relative,
// found after the archive folder moved) is not carried out, neither there nor here: it is
// reported and kept, and the queue files stay. True when there was a record.
bool completeSessionEnd();

inline const QString UnreadableSessionEnd = QStringLiteral(
    "The record of the last session's end is damaged. The letters still waiting to be "
    "copied to AOL are kept; check your outgoing archive and the letters before you log on.");

// For a record kept unfinished: %1 is the folder the record names, %2 where it is kept.
inline const QString UnfinishedSessionEnd = QStringLiteral(
    "The end of the last session, recorded for the archive folder %1, could not be finished; "
    "the letters stay queued. Some of them may have been sent already: check your outgoing "
    "archive and the letters before you log on. The record is kept as %2.");

} // namespace store

#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// Finding the entries of an archive file again in its bytes: the layout that ArchiveIn
// and ArchiveSave write (Archive.h), read back for tools that take the archive apart.
namespace archive {

// The QLocale::system() format of the "Date/Time Archived" line and of the dates that
// the write windows fill in (generalDateTime): the short date and the time with seconds.
QString generalDateTimeFormat();

enum class EntryKind { Incoming, Outgoing };

struct ArchiveEntry {
    EntryKind kind = EntryKind::Incoming;
    // Where the entry's title line starts, as a byte offset and as a line number from 1.
    qsizetype offset = 0;
    qsizetype line = 0;
    // The "Date/Time Archived" value of an incoming entry; empty for an outgoing one.
    QByteArrayView archived;
    // The letter as the entry holds it: for an incoming entry the incoming file exactly
    // as it was stored, for an outgoing one the letter in the letter-file layout. Views
    // of the archive's bytes.
    QByteArrayView letter;
    // An incoming entry without the line end that the archiving puts after its letter:
    // the archive ends inside the letter, or the next entry begins there, because the
    // copy into the archive was cut short (a crash in the middle of a large letter).
    bool cut = false;
};

// True when the first line that is not empty is the heading of an entry.
bool isArchive(QByteArrayView bytes);

// The entries in the order they stand. An entry starts at a complete heading (the title
// line and the lines under it, each on a line of its own); a title line without the rest
// of its heading is letter text. The empty line that opens each heading and the line end
// that ArchiveIn puts after an incoming file are not part of any letter. Bytes before the
// first heading are left out.
QList<ArchiveEntry> splitArchive(QByteArrayView bytes);

} // namespace archive

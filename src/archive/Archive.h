#pragma once

#include "store/MailState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The incoming and outgoing archive files: plain text in the archive directory,
// to which letters are only ever appended, each under a short heading.
namespace archive {

QString incomingArchivePath(); // ArchivePath + InArchiveName
QString outgoingArchivePath(); // ArchivePath + OutArchiveName

// The system's general date and time format: the short date and the time with seconds.
QString generalDateTime(const QDateTime& moment);

// The lines of an incoming entry that stand before the incoming file's content.
QByteArray incomingEntryHeading(const QDateTime& archived);
// A whole incoming entry, as ArchiveIn appends it for a file holding `content`.
QByteArray incomingEntry(const QByteArray& content, const QDateTime& archived);
// The moment of the "Date/Time Archived" line: the system's clock.
QDateTime archiveTime();
// A whole outgoing entry. `letter` holds the write window's fields; its Body is
// the letter text as the window holds it.
QByteArray outgoingEntry(const store::LetterRecord& letter);

// Appends incoming file `number` ("~in" + "000" + ".bby") to the incoming archive
// under its heading. Files of any size are copied in pieces. The callers set
// IncomingArchived afterwards. Disk errors take FileErrorAction's prompts; those
// that no prompt resolves end the program.
void ArchiveIn(int number);
// The same with the moment of its heading given, so that the end of a session can write
// down beforehand the very bytes it will append.
void ArchiveIn(int number, const QDateTime& archived);

// Appends the letter of write window 0 (its fields passed in) to the outgoing archive.
void ArchiveSave(const store::LetterRecord& letter);

// The read window's Save to Archive: ArchiveIn(CurrentIncoming), the letter
// marked archived, and the warning when the archive has grown past MaxArchiveSize.
// The window disables its two Save to Archive controls itself.
void ArchiveCurrentIncoming();

enum class ArchiveKind { Incoming, Outgoing };
// True when the archive's length is greater than MaxArchiveSize; false when it
// cannot be measured.
bool archiveExceedsLimit(ArchiveKind kind);
// The warnings after a session: "Your Incoming Archive File Is Quite Large" and
// "Your Outgoing Archive File Is Quite Large".
void warnIfArchiveLarge(ArchiveKind kind);

// Pieces in which an incoming file is copied into the archive.
inline constexpr qint64 CopyPieceBytes = 1 << 20;

} // namespace archive

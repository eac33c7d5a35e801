#pragma once

#include "store/MailState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The incoming and outgoing archive files: plain text in the archive directory,
// to which letters are only ever appended, each under a short heading.
namespace archive {

QString IncomingArchivePath(); // ArchivePath + InArchiveName
QString OutgoingArchivePath(); // ArchivePath + OutArchiveName

// The clock of the "Date/Time Archived" line; tests set a fixed one. nullptr
// gives the current time back.
using Clock = QDateTime (*)();
void SetClock(Clock clock);

// The system's general date and time format: the short date and the time with seconds.
QString GeneralDateTime(const QDateTime& moment);

// The lines of an incoming entry that stand before the incoming file's content.
QByteArray IncomingEntryHeading(const QDateTime& archived);
// A whole outgoing entry. `letter` holds the write window's fields; its Body is
// the letter text as the window holds it.
QByteArray OutgoingEntry(const store::LetterRecord& letter);

// Appends incoming file `number` ("~in" + "000" + ".bby") to the incoming archive
// under its heading. Files of any size are copied in pieces. The callers set
// IncomingArchived afterwards. Disk errors take FileErrorAction's prompts; those
// that no prompt resolves end the program.
void ArchiveIn(int number);

// Appends the letter of write window 0 (its fields passed in) to the outgoing archive.
void ArchiveSave(const store::LetterRecord& letter);

// The read window's Save to Archive: ArchiveIn(CurrentIncoming), the letter
// marked archived, and the warning when the archive has grown past MaxArchiveSize.
// The window disables its two Save to Archive controls itself.
void ArchiveCurrentIncoming();

enum class ArchiveKind { Incoming, Outgoing };
// True when the archive's length is greater than MaxArchiveSize; false when it
// cannot be measured.
bool ArchiveExceedsLimit(ArchiveKind kind);
// The warnings after a session: "Your Incoming Archive File Is Quite Large" and
// "Your Outgoing Archive File Is Quite Large".
void WarnIfArchiveLarge(ArchiveKind kind);

// Pieces in which an incoming file is copied into the archive.
inline constexpr qint64 CopyPieceBytes = 1 << 20;

} // namespace archive

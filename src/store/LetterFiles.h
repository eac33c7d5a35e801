#pragma once

#include "store/LetterFilePatterns.h"
#include "store/MailState.h"

#include <QByteArray>
#include <QString>

namespace platform {
class File;
}

// The names of the letter files and the layout in which Postlyne writes a letter.
namespace store {

// File numbers are written with at least three digits and stop at 999: a
// four-digit number would give a name outside the 8.3 form and outside the "???"
// patterns, so that the program would no longer find its own letters.
inline constexpr int HighestLetterNumber = 999;

bool isLetterNumber(int number); // 0 to 999
// The number in the format "000"; empty for a number outside 0 to 999.
QString letterNumber(int number);

// File names without the directory; each is empty for a number outside 0 to 999,
// and a caller that gets an empty name must refuse the step.
QString queueFileName(int number); // "~o$t005.bby"
QString incomingFileName(int number); // "~in005.bby"
enum class NextSessionKind { Archived, NotArchived };
QString nextSessionFileName(NextSessionKind kind, int number); // "~in$a005.bby", "~in$n005.bby"
QString recoveryFileName(int number); // "~in005.byy"

// ArchivePath + name.
QString archiveFile(const QString& name);

// The wildcard patterns that find the letter files.
inline const QString QueuePattern
    = QString::fromLatin1(QueueFilePattern.data(), qsizetype(QueueFilePattern.size()));
inline const QString IncomingPattern = QStringLiteral("~in???.bby");
inline const QString NextSessionPattern = QStringLiteral("~in$?*.bby");
inline const QString LeftoverNextSessionPattern = QStringLiteral("~in$????.bby");
inline const QString RecoveryPattern = QStringLiteral("~in???.byy");

// Whose letter is written: a write window's ("From: " is always CurrentScreenName,
// an "Attached File: " line when AttachedFile is set) or the read window's ("From: "
// only when the sender is not empty, never an attachment line).
enum class LetterLayout { WriteWindow, ReadWindow };

// The bytes of a letter file: the header lines that are not empty, an empty line,
// the text and one CR LF; every line ends with CR LF. For the write-window layout
// the record's From is ignored in favour of CurrentScreenName.
QByteArray letterFileBytes(const LetterRecord& letter, LetterLayout layout);

} // namespace store

#pragma once

#include "store/MailState.h"

#include <QString>

// The incoming mail of a run: the flag arrays, the read window's captions, loading
// one incoming letter, keeping the unmarked letters for the next session, and the
// clean-up when the program ends. What the read window does with all this is in
// windows/FRMMAIL.
namespace store {

// Captions of the read window and of its Mail menu's delete command.
inline const QString DeleteFromNextSessionCaption
    = QStringLiteral("D&elete from Next Session's Mail");
inline const QString RestoreToNextSessionCaption
    = QStringLiteral("R&estore to Next Session's Mail");
inline const QString MarkedForDeletionCaption = QStringLiteral("Marked for Deletion");
inline const QString DocumentCaption = QStringLiteral("Document");
inline const QString DocumentMarkedCaption = QStringLiteral("Document - Marked for Deletion");
inline const QString CorruptedLetterText
    = QStringLiteral("Can't read this file, it has been corrupted.");

// ArchivePath + "~in" + number in the format "000" + ".bby" (empty past 999).
QString incomingPath(int number);

// The batch's changes, for the capture, the session's end, the archive and the read window.
// A capture claims the next number (IncomingUpper + 1) and gives it back when it gets
// no letter; the end of a session takes in the letters captured in it.
int claimIncomingNumber();
void giveBackIncomingNumber();
void markBatchProcessed();
// The flag of letter `number`, the arrays enlarged to hold it; a negative number is none.
void markIncomingArchived(int number);
void markIncomingDeleted(int number, bool deleted);
void setCurrentIncoming(int number);

// Enlarges IncomingArchived and IncomingDeleted to 0..IncomingUpper, keeping their
// values; new elements are false.
void enlargeIncomingFlags();
// The batch is forgotten: IncomingUpper -1 and both flag arrays empty. The files
// stay until they are overwritten or the program ends.
void forgetIncomingBatch();
void emptyIncomingFlags();

bool isIncomingArchived(int number);
bool isIncomingDeleted(int number);

// True when every element of IncomingDeleted is true (also when there is none).
bool AllMarkedForDeletion();

// "Mail from " (a letter with a To or CC list) or "Post from " (a posting), the
// first 10 characters of the sender, " Re: " and the first 19 of the subject.
QString letterCaption(
    const QString& from, const QString& subject, const QString& to, const QString& cc);
// The caption after restoring a mark: always "Mail from ", 25 characters of the subject.
QString restoredLetterCaption(const QString& from, const QString& subject);

// Renames every letter 0..IncomingProcessed that is not marked for deletion to
// "~in$a" (archived) or "~in$n" + the next-session number + ".bby".
void SaveIncomingForNextSession();

// Writes `letter` (the read window's fields, the user's own screen name already
// in To) back to incoming file CurrentIncoming. The file is replaced atomically,
// so that a failed write leaves the letter as it was; a disk that cannot be
// written after the prompts leaves it so. Returns true when the file was written.
bool SaveShownLetter(const LetterRecord& letter);

// "~in" + three digits + ".bby" or ".byy": a letter name of the program's own
// (a name such as "~inabc.bby" matches the search pattern but is none).
bool isIncomingLetterName(const QString& name);

} // namespace store

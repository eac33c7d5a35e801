#pragma once

#include "store/MailState.h"

#include <QByteArray>
#include <QString>

namespace platform {
class File;
}

// Reading a letter file: header lines recognised by keyword at the start of a line,
// then the letter text. Works on the file's bytes; text is made only at the end
// (store/LetterText.h).
namespace mailtext {

enum class Keyword { Subj, Subject, Date, From, Sender, ResentFrom, ReplyTo, To, CC, Blank, None };

// The result of the keyword table for one line (without its line end): the first
// keyword whose characters begin the line, letter case ignored; Blank for an empty
// line; None for anything else (a line that starts with a space is None).
Keyword HeaderKeyword(const QByteArray& line);
// The table's name of a result: "Subj:", "Subject:", ... "CC:", "Blank", "None".
QString KeywordName(Keyword keyword);

// `text` from its first byte that is none of backspace, tab, line feed and carriage
// return; empty when there is none. Spaces are not skipped.
QByteArray SkipLeadingControls(const QByteArray& text);

// Whose file is read. Received mail is read as the client's text stands. Postlyne's
// own queue files are read the same way, except that a file ending in its header
// part right after the empty line that closes it is a letter with an empty text:
// that is how a queued letter without text is written, and it must not be lost.
enum class LetterSource { Received, OwnQueueFile };

// The queue-file reading for names matching "~o$t*.bby", the received one otherwise.
LetterSource SourceOfFileName(const QString& fileName);

// The seven fields as the file's bytes.
struct RawLetter {
    QByteArray Date;
    QByteArray To;
    QByteArray CC;
    QByteArray Subject;
    QByteArray From;
    QByteArray AttachedFile;
    QByteArray Body;
};

// Reads the letter file open for input as `file` into `letter` and closes the file.
// Returns 0, or the error number that stopped the reading (62 when the file ends
// inside its header part); the file is then still open and `letter` holds what was
// read so far (To and CC with their trailing commas).
int ReadLetterBytes(
    platform::File& file, RawLetter& letter, LetterSource source = LetterSource::Received);

// The same into store::CurrentLetter, each field made text by store::LetterString.
int ReadLetter(platform::File& file, LetterSource source = LetterSource::Received);

// Opens `path` for input and reads it with ReadLetter; the file is closed on every
// path. Returns the error number of the open or of the reading.
int ReadLetterFile(const QString& path, LetterSource source = LetterSource::Received);

// The record of a raw letter, each field made text by store::LetterString.
store::LetterRecord LetterRecordOf(const RawLetter& letter);

} // namespace mailtext

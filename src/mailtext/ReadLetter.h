#pragma once

#include "mailtext/LetterScanner.h"
#include "store/MailState.h"

#include <QByteArray>
#include <QString>

namespace platform {
class File;
}

// Reading a letter file: header lines recognised by keyword at the start of a line
// (LetterScanner.h), then the letter text. Works on the file's bytes; text is made
// only at the end (store/LetterText.h).
namespace mailtext {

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
int readLetterBytes(
    platform::File& file, RawLetter& letter, LetterSource source = LetterSource::Received);

// A letter read from a file as text, or the error that stopped the reading.
struct LetterRead {
    int error = 0; // 0, or the error number of the open or of the reading
    // The letter; after an error of the reading, what was read so far.
    store::LetterRecord letter;
    bool ok() const { return error == 0; }
};

// The same as readLetterBytes, each field made text by store::letterString.
LetterRead ReadLetter(platform::File& file, LetterSource source = LetterSource::Received);

// Opens `path` for input and reads it with ReadLetter; the file is closed on every
// path.
LetterRead readLetterFile(const QString& path, LetterSource source = LetterSource::Received);

// The record of a raw letter, each field made text by store::letterString.
store::LetterRecord letterRecordOf(const RawLetter& letter);

} // namespace mailtext

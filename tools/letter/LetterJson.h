#pragma once

#include "mailtext/ReadLetter.h"

#include <QByteArray>
#include <QString>

// The JSON lines that postlyne-letter prints, one object per letter file.
namespace lettertool {

enum class Strings {
    Text, // UTF-8, a byte that is not valid UTF-8 as its Latin-1 character
    Bytes, // every byte as the character of the same number
};

// Appends `text` as a JSON string (quotes included) in UTF-8.
void appendJsonString(QByteArray& out, const QString& text);

// {"file": NAME, "Date": ..., ..., "Body": ...} and a line feed.
void appendLetterLine(QByteArray& out, const QByteArray& fileName,
    const mailtext::RawLetter& letter, Strings strings);
// {"file": NAME, "error": N, "letter": {the seven fields as far as read}} and a line feed.
void appendErrorLine(QByteArray& out, const QByteArray& fileName, int error,
    const mailtext::RawLetter& letter, Strings strings);

} // namespace lettertool

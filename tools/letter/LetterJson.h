#pragma once

#include "JsonEscape.h"

#include "mailtext/LetterScanner.h"

#include <QByteArrayView>

#include <memory>

// The JSON lines that postlyne-letter prints, one object per letter file, escaped
// straight from the letter's bytes into one output buffer that is written out in
// large pieces.
namespace lettertool {

enum class Strings {
    Text, // UTF-8, a byte that is not valid UTF-8 as its Latin-1 character
    Bytes, // every byte as the character of the same number
};

class JsonLines {
public:
    // Lines go to the file descriptor `fd`.
    JsonLines(int fd, Strings strings);
    ~JsonLines();
    JsonLines(const JsonLines&) = delete;
    JsonLines& operator=(const JsonLines&) = delete;

    // {"file": NAME, "Date": ..., ..., "Body": ...} and a line feed.
    void appendLetter(QByteArrayView fileName, const mailtext::LetterScan& letter);
    // {"file": NAME, "error": N, "letter": {the seven fields as far as read}} and a line feed.
    void appendError(QByteArrayView fileName, int error, const mailtext::LetterScan& letter);

    // Writes out what is buffered. False once any write failed.
    bool flush();
    bool failed() const { return m_failed; }

private:
    void appendFields(const mailtext::LetterScan& letter);
    void appendString(QByteArrayView bytes);
    void appendEscaped(QByteArrayView bytes, HighBytes high);
    void appendPlain(QByteArrayView bytes);
    // Room for `size` more bytes, made by writing out the buffer once it holds a piece.
    char* room(qsizetype size);

    int m_fd;
    Strings m_strings;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_size = 0;
    bool m_failed = false;
};

} // namespace lettertool

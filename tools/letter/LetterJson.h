#pragma once

#include "ByteBuffer.h"
#include "JsonEscape.h"

#include "mailtext/LetterScanner.h"

#include <cstddef>
#include <string>
#include <string_view>

// The JSON lines that postlyne-letter prints, one object per letter file, escaped
// straight from the letter's bytes into one output buffer that is written out in
// large pieces, or kept for the caller to write.
namespace lettertool {

enum class Strings {
    Text, // UTF-8, a byte that is not valid UTF-8 as its Latin-1 character
    Bytes, // every byte as the character of the same number
};

class JsonLines {
public:
    // Lines go to the file descriptor `fd`.
    JsonLines(int fd, Strings strings);
    // Lines are kept, for lines() to give.
    explicit JsonLines(Strings strings);
    ~JsonLines();
    JsonLines(const JsonLines&) = delete;
    JsonLines& operator=(const JsonLines&) = delete;

    // {"file": NAME, "Date": ..., ..., "Body": ...} and a line feed.
    void appendLetter(std::string_view fileName, const mailtext::LetterScan& letter);
    // {"file": NAME, "error": N, "letter": {the seven fields as far as read}} and a line feed.
    void appendError(std::string_view fileName, int error, const mailtext::LetterScan& letter);

    // Writes out what is buffered. False once any write failed.
    bool flush();
    bool failed() const { return m_failed; }

    // The lines kept, and forgetting them (memory kept).
    std::string_view lines() const { return m_buffer.view(); }
    void clear() { m_buffer.clear(); }

private:
    void appendFields(const mailtext::LetterScan& letter);
    void appendString(std::string_view bytes);
    void appendEscaped(std::string_view bytes, HighBytes high);
    void appendPlain(std::string_view bytes);
    // Room for `size` more bytes, made by writing out the buffer once it holds a piece.
    // Throws std::bad_alloc when there is no memory for it.
    char* room(std::ptrdiff_t size);

    int m_fd;
    Strings m_strings;
    ByteBuffer m_buffer;
    // A string's bytes as UTF-8 (Strings::Text), kept from one string to the next.
    std::string m_utf8;
    bool m_failed = false;
};

// Writes all of `bytes` to `fd`. False when a write fails.
bool writeAll(int fd, std::string_view bytes);

} // namespace lettertool

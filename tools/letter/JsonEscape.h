#pragma once

#include <QtGlobal>

// Escaping bytes into the inside of a JSON string, at the speed of copying them:
// letters are mostly bytes that stay as they are, so the work goes by blocks and
// only the bytes that need an escape are looked at one by one.
namespace lettertool {

// What a byte of 0x80 and above becomes.
enum class HighBytes {
    Latin1, // the character of the same number, as two bytes of UTF-8
    AsIs, // copied: the bytes are already UTF-8
};

// The most bytes that escaping one byte writes (a control as \u00XX).
constexpr qsizetype MaxEscapeLength = 6;
// escapeJson may write this many bytes past the end of what it returns.
constexpr qsizetype EscapeSlack = 64;

// Writes the JSON escape of `size` bytes at `in` to `out`, which has room for
// size * MaxEscapeLength + EscapeSlack bytes, and returns the end of what it wrote.
// '"' and '\\' are escaped, controls and DEL as \b, \t, \n, \f, \r or \u00XX.
char* escapeJson(const char* in, qsizetype size, char* out, HighBytes high);

} // namespace lettertool

#pragma once

#include <cstddef>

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
constexpr std::ptrdiff_t MaxEscapeLength = 6;
// escapeJson may write this many bytes past the end of what it returns.
constexpr std::ptrdiff_t EscapeSlack = 64;

// The ways of escaping, all with the same result: the fastest that the processor
// has is taken, and the tests run each of them.
enum class EscapePath {
    Plain, // one byte after the other, through a table
    Sse2, // blocks of 64 bytes copied whole up to each byte that needs an escape
    Avx2, // the same with registers of 32 bytes: half the loads, compares and stores
    Avx512, // no branch on where the escapes stand: each byte spread to its place
};

// Whether this build and this processor can take `path`.
bool escapePathAvailable(EscapePath path);
// The path that escapeJson takes.
EscapePath fastestEscapePath();

// Writes the JSON escape of `size` bytes at `in` to `out`, which has room for
// size * MaxEscapeLength + EscapeSlack bytes, and returns the end of what it wrote.
// '"' and '\\' are escaped, controls and DEL as \b, \t, \n, \f, \r or \u00XX.
char* escapeJson(const char* in, std::ptrdiff_t size, char* out, HighBytes high);
// The same along `path`, which must be available.
char* escapeJson(const char* in, std::ptrdiff_t size, char* out, HighBytes high, EscapePath path);

} // namespace lettertool

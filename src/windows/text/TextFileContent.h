#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a text file and the text the plain-text window shows, both ways.
// A file is read as UTF-8, or as Latin-1 when it is not valid UTF-8, and written
// back the way it came, with the line ends it had, so that opening and saving an
// unchanged file gives the same bytes (apart from the line end a file without one
// at its end gains).
namespace windows {

enum class TextEncoding { Utf8, Latin1 };
enum class LineEnd { CrLf, Lf, Cr };

struct TextFileContent {
    QString text; // line ends as "\n"
    TextEncoding encoding = TextEncoding::Utf8;
    LineEnd lineEnd = LineEnd::CrLf;
};

// Files larger than this are refused as "too large" (error 14) before they are read.
inline constexpr qint64 MaxTextFileBytes = 256LL * 1024 * 1024;

// A line longer than this is laid out whole at every keystroke, which would freeze
// the window for seconds: such a file is refused as not a text for this editor.
inline constexpr qsizetype MaxTextLineBytes = 256 * 1024;

// Error 5 (not a text file) when the bytes hold a NUL byte or a line longer than
// MaxTextLineBytes, else 0 and `content` filled.
int decodeTextFile(const QByteArray& bytes, TextFileContent& content);

// The bytes for `text` (line ends "\n"): each line end in the file's style, one line
// end added only when the text does not end with one, nothing at all for an empty
// text. Latin-1 is kept only while every character fits it; otherwise UTF-8.
QByteArray encodeTextFile(const QString& text, TextEncoding encoding, LineEnd lineEnd);

} // namespace windows

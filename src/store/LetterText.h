#pragma once

#include <QByteArray>
#include <QString>

// The one place where the letter files' bytes become text and back. The files hold
// UTF-8; a byte that is not part of valid UTF-8 is shown as the Latin-1 character
// of that byte, so that every file can be read and no byte is silently dropped.
// (Which bytes are valid UTF-8 is decided in Utf8Sequence.h, which the letter tool
// shares for its UTF-8 output without Qt.)
namespace store {

// Bytes of a letter file to window text: UTF-8, invalid bytes as Latin-1.
QString letterString(const QByteArray& bytes);
// Window text to the bytes written to a letter file: UTF-8.
QByteArray letterBytes(const QString& text);
// Every byte as the character of the same number (U+0000 to U+00FF): a text that
// gives the bytes back exactly, for tools that must not lose a byte.
QString byteString(const QByteArray& bytes);

// A body field's text ('\n' or paragraph-separator line breaks) with CR LF line
// breaks, as the letter files hold them. CR LF pairs already present stay.
QString letterLineEnds(const QString& windowText);
// A letter's text with '\n' line breaks for a text field: CR LF and lone CR become '\n'.
QString windowLineEnds(const QString& letterText);

} // namespace store

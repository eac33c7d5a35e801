#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The encodings that carry a letter's bytes through mail exactly: the text's transfer
// encodings, the header words and the attached file's name. Pure text rules; every
// output line ends with '\n'.
namespace lettertool {

enum class TextEncoding { SevenBit, EightBit, QuotedPrintable };

// The encoding that gives every byte of `utf8` (a text with '\n' line breaks) back in
// every mail reader: quoted-printable when a line is too long for mail, when the text
// holds a NUL, does not end with a line break, or has a line that an mbox reader would
// take for a message's start or quote differently (">From " and "From " at any depth of
// '>'); else 8bit when any byte is not ASCII, else 7bit.
TextEncoding textEncoding(QByteArrayView utf8);

// `bytes` in quoted-printable, lines of at most 76 characters. A line that begins with
// '>' characters and "From " has its first character encoded, so that no reader of an
// mbox sees a "From " line nor quotes it; a text without a final line break ends with a
// soft line break.
QByteArray quotedPrintable(QByteArrayView bytes);

// `bytes` in base64, in lines of 76 characters.
QByteArray base64Lines(QByteArrayView bytes);

// An unstructured header ("Subject", ...) whose value is the UTF-8 text `value`: as it
// stands (folded at spaces) when it is plain ASCII that every reader gives back as it is,
// else as RFC 2047 encoded words, which keep tabs, runs of spaces at either end and
// every other character. Ends with '\n'.
QByteArray unstructuredHeader(QByteArrayView name, QByteArrayView value);

// The parameter `name` with the UTF-8 value `value` for a MIME header: `name="value"`
// when the value is plain, else in the RFC 2231 form (`name*=utf-8''...`, in pieces of
// `name*0*=`, `name*1*=`... when it is long), the pieces separated by ";\n ".
QByteArray mimeParameter(QByteArrayView name, QByteArrayView value);

} // namespace lettertool

/*
 * Converts letter text between file bytes and Unicode, and between CR LF and the '\n' breaks of
 * text fields. Encoding and line ends are separate steps, so a caller that needs both has to call
 * both.
 */
#include "LetterText.h"

#include "Utf8Sequence.h"

namespace store {

QString letterString(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // ASCII runs are the common case in mail: take them without the decoder.
        qsizetype run = i;
        while (run < size && p[run] < 0x80)
            ++run;
        if (run > i) {
            text.append(QLatin1StringView(bytes.constData() + i, run - i));
            i = run;
            continue;
        }
        char32_t codePoint = 0;
        int length = validUtf8Sequence(p + i, size - i, codePoint);
        // Only one byte is consumed here, so decoding resumes at the very next one. The bytes 63
        // 61 66 E9 give "caf" from the ASCII run and then U+00E9. letterBytes() would write that
        // character as C3 A9, so such a file does not come back byte for byte.
        if (length == 0) {
            text.append(QChar(char16_t(p[i])));
            ++i;
        } else {
            if (QChar::requiresSurrogates(codePoint)) {
                text.append(QChar(QChar::highSurrogate(codePoint)));
                text.append(QChar(QChar::lowSurrogate(codePoint)));
            } else {
                text.append(QChar(char16_t(codePoint)));
            }
            i += length;
        }
    }
    return text;
}

QByteArray letterBytes(const QString& text) { return text.toUtf8(); }

QString byteString(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

QString letterLineEnds(const QString& windowText)
{
    QString text;
    // Leaves some room for the added CRs; a text with more line breaks than that still fits, as
    // append() grows the string.
    text.reserve(windowText.size() + windowText.size() / 32);
    for (qsizetype i = 0; i < windowText.size(); ++i) {
        QChar c = windowText[i];
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            text.append(QLatin1StringView("\r\n"));
        } else if (c == QLatin1Char('\n')) {
            // Looks at the output, not the input: a CR just copied means the pair is already
            // there. "a\nb\r\nc" becomes "a\r\nb\r\nc", and a CR without '\n' stays alone.
            if (text.endsWith(QLatin1Char('\r')))
                text.append(c);
            else
                text.append(QLatin1StringView("\r\n"));
        } else {
            text.append(c);
        }
    }
    return text;
}

QString windowLineEnds(const QString& letterText)
{
    // One pass: a letter of a hundred megabytes must not take seconds here.
    QString text(letterText.size(), Qt::Uninitialized);
    // The result is never longer than the input, so writing through this pointer stays within the
    // string; truncate() cuts off the unused end.
    QChar* out = text.data();
    const QChar* in = letterText.constData();
    const QChar* end = in + letterText.size();
    while (in < end) {
        if (*in == QLatin1Char('\r')) {
            *out++ = QLatin1Char('\n');
            // The bounds test comes first because a CR may be the last character. "\r\n\r" gives
            // two '\n'.
            if (in + 1 < end && in[1] == QLatin1Char('\n'))
                ++in;
        } else {
            *out++ = *in;
        }
        ++in;
    }
    text.truncate(out - text.constData());
    return text;
}

} // namespace store

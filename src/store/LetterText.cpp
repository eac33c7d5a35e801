#include "LetterText.h"

namespace store {

namespace {

    // Length of the valid UTF-8 sequence at `i` and its code point, or 0 when the byte
    // there does not start one (stray continuation byte, overlong form, surrogate,
    // value above U+10FFFF, or a sequence cut short).
    int validSequence(const unsigned char* p, qsizetype left, char32_t& codePoint)
    {
        unsigned char b = p[0];
        int length;
        char32_t value;
        char32_t smallest;
        if (b < 0x80) {
            codePoint = b;
            return 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            value = b & 0x1F;
            smallest = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            value = b & 0x0F;
            smallest = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            value = b & 0x07;
            smallest = 0x10000;
        } else {
            return 0;
        }
        if (left < length)
            return 0;
        for (int k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return 0;
            value = (value << 6) | (p[k] & 0x3F);
        }
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return 0;
        codePoint = value;
        return length;
    }

} // namespace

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
        int length = validSequence(p + i, size - i, codePoint);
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
    text.reserve(windowText.size() + windowText.size() / 32);
    for (qsizetype i = 0; i < windowText.size(); ++i) {
        QChar c = windowText[i];
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            text.append(QLatin1StringView("\r\n"));
        } else if (c == QLatin1Char('\n')) {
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
    QChar* out = text.data();
    const QChar* in = letterText.constData();
    const QChar* end = in + letterText.size();
    while (in < end) {
        if (*in == QLatin1Char('\r')) {
            *out++ = QLatin1Char('\n');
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

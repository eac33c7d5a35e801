#include "MimeEncoding.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lettertool {

namespace {

    // The longest line that a message may carry unencoded, without its line end.
    constexpr qsizetype LongestLine = 998;
    // The width that header lines are folded to where they can be.
    constexpr qsizetype HeaderWidth = 78;
    // Bytes of text in one encoded word: 52 characters of base64, 64 with its frame.
    constexpr qsizetype EncodedWordBytes = 39;
    // The longest piece of an RFC 2231 parameter value.
    constexpr qsizetype ParameterPiece = 60;

    const char Hex[] = "0123456789ABCDEF";

    // A line that an mbox reader would take for the start of a message, or quote or
    // unquote: '>' characters, then "From ".
    bool isFromLine(const char* line, const char* end)
    {
        while (line != end && *line == '>')
            ++line;
        return end - line >= 5 && std::memcmp(line, "From ", 5) == 0;
    }

    bool hasNonAscii(const char* p, qsizetype size)
    {
        std::uint64_t seen = 0;
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            seen |= word;
        }
        for (; i < size; ++i)
            seen |= std::uint8_t(p[i]);
        return (seen & 0x8080808080808080ULL) != 0;
    }

    bool isPlainHeaderText(QByteArrayView value)
    {
        if (value.isEmpty())
            return true;
        if (value.front() == ' ' || value.back() == ' ' || value.contains("=?"))
            return false;
        qsizetype word = 0;
        for (const char c : value) {
            if (c < ' ' || c > '~')
                return false;
            word = c == ' ' ? 0 : word + 1;
            // A word that no folding can bring under the longest line.
            if (word > LongestLine - HeaderWidth)
                return false;
        }
        return true;
    }

    // Folds before single spaces, so that unfolding (taking the line ends out) gives the
    // value back exactly.
    QByteArray foldedHeader(QByteArrayView name, QByteArrayView value)
    {
        QByteArray header = name.toByteArray() + ':';
        qsizetype lineStart = 0;
        qsizetype from = 0;
        for (;;) {
            qsizetype to = value.indexOf(' ', from);
            if (to < 0)
                to = value.size();
            const QByteArrayView word = value.sliced(from, to - from);
            if (!word.isEmpty() && header.size() - lineStart + 1 + word.size() > HeaderWidth
                && header.size() - lineStart > name.size() + 1) {
                header += '\n';
                lineStart = header.size();
            }
            header += ' ';
            header += word;
            if (to == value.size())
                break;
            from = to + 1;
        }
        return header + '\n';
    }

    bool isAttributeChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::strchr("!#$&+-.^_`|~", c) != nullptr;
    }

} // namespace

TextEncoding textEncoding(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return TextEncoding::SevenBit;
    const char* const begin = utf8.data();
    const char* const end = begin + utf8.size();
    if (end[-1] != '\n' || std::memchr(begin, '\0', size_t(utf8.size())))
        return TextEncoding::QuotedPrintable;
    if (isFromLine(begin, end))
        return TextEncoding::QuotedPrintable;
    // Every line end: the line before it must fit, the one after it must not be taken for
    // a "From " line (its '>' and "From " hold no line end, so the text's end bounds it).
    const char* lineStart = begin;
    const auto lineEnds = [&](const char* at) {
        const bool fits = at - lineStart <= LongestLine;
        lineStart = at + 1;
        return fits && !isFromLine(lineStart, end);
    };
    qsizetype i = 0;
#ifdef __SSE2__
    for (const __m128i newline = _mm_set1_epi8('\n'); i + 16 <= utf8.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
        for (unsigned ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, newline))); ends;
             ends &= ends - 1) {
            if (!lineEnds(begin + i + __builtin_ctz(ends)))
                return TextEncoding::QuotedPrintable;
        }
    }
#endif
    for (; i < utf8.size(); ++i) {
        if (begin[i] == '\n' && !lineEnds(begin + i))
            return TextEncoding::QuotedPrintable;
    }
    return hasNonAscii(begin, utf8.size()) ? TextEncoding::EightBit : TextEncoding::SevenBit;
}

QByteArray quotedPrintable(QByteArrayView bytes)
{
    // Three characters a byte at most, and a soft line break every 25 bytes at most.
    QByteArray out(bytes.size() * 3 + bytes.size() / 12 + 4, Qt::Uninitialized);
    char* o = out.data();
    const char* const end = bytes.data() + bytes.size();
    const char* line = bytes.data();
    while (line != end) {
        const char* lineEnd = std::find(line, end, '\n');
        int column = 0;
        for (const char* p = line; p != lineEnd; ++p) {
            const uchar c = uchar(*p);
            const bool blank = c == ' ' || c == '\t';
            bool encode = blank ? p + 1 == lineEnd : c < 33 || c > 126 || c == '=';
            if (column + (encode ? 3 : 1) > 75) {
                *o++ = '=';
                *o++ = '\n';
                column = 0;
            }
            if (column == 0 && (c == 'F' || c == '>') && isFromLine(p, lineEnd))
                encode = true;
            if (encode) {
                *o++ = '=';
                *o++ = Hex[c >> 4];
                *o++ = Hex[c & 15];
                column += 3;
            } else {
                *o++ = char(c);
                ++column;
            }
        }
        if (lineEnd == end) {
            // The text ends without a line break: a soft one ends the encoded text.
            *o++ = '=';
            *o++ = '\n';
            break;
        }
        *o++ = '\n';
        line = lineEnd + 1;
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray base64Lines(QByteArrayView bytes)
{
    const QByteArray encoded = bytes.toByteArray().toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out += QByteArrayView(encoded).sliced(i, std::min<qsizetype>(76, encoded.size() - i));
        out += '\n';
    }
    return out;
}

QByteArray unstructuredHeader(QByteArrayView name, QByteArrayView value)
{
    if (isPlainHeaderText(value))
        return foldedHeader(name, value);
    QByteArray header = name.toByteArray() + ':';
    for (qsizetype i = 0; i < value.size();) {
        qsizetype n = std::min(EncodedWordBytes, value.size() - i);
        // A word ends at a character's end, so that each decodes by itself.
        while (i + n < value.size() && n > 1 && (uchar(value[i + n]) & 0xC0) == 0x80)
            --n;
        if (i > 0)
            header += '\n';
        header += " =?utf-8?b?" + value.sliced(i, n).toByteArray().toBase64() + "?=";
        i += n;
    }
    return header + '\n';
}

QByteArray mimeParameter(QByteArrayView name, QByteArrayView value)
{
    const bool plain = value.size() <= ParameterPiece
        && std::all_of(value.begin(), value.end(),
            [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
    if (plain)
        return name.toByteArray() + "=\"" + value.toByteArray() + '"';
    QList<QByteArray> pieces { "utf-8''" };
    for (const char c : value) {
        const char escaped[] = { '%', Hex[uchar(c) >> 4], Hex[uchar(c) & 15] };
        const QByteArray encoded
            = isAttributeChar(c) ? QByteArray(1, c) : QByteArray(escaped, sizeof escaped);
        if (pieces.last().size() + encoded.size() > ParameterPiece)
            pieces.append(QByteArray());
        pieces.last() += encoded;
    }
    if (pieces.size() == 1)
        return name.toByteArray() + "*=" + pieces.first();
    QByteArray parameter;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            parameter += ";\n ";
        parameter += name.toByteArray() + '*' + QByteArray::number(i) + "*=" + pieces[i];
    }
    return parameter;
}

} // namespace lettertool

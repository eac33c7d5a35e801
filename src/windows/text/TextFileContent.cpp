#include "windows/text/TextFileContent.h"

#include "platform/ErrorNumbers.h"

#include <QStringDecoder>

#include <algorithm>

namespace windows {

namespace {

    // Every CR LF and every lone CR becomes LF, in one pass over the bytes (the
    // window's text is tens of megabytes for an archive, so no repeated replacing).
    QByteArray withLfLineEnds(const QByteArray& bytes)
    {
        if (!bytes.contains('\r'))
            return bytes;
        QByteArray out(bytes.size(), Qt::Uninitialized);
        char* to = out.data();
        const char* from = bytes.constData();
        const char* end = from + bytes.size();
        while (from < end) {
            const char c = *from++;
            if (c == '\r') {
                *to++ = '\n';
                if (from < end && *from == '\n')
                    ++from;
            } else {
                *to++ = c;
            }
        }
        out.truncate(to - out.data());
        return out;
    }

    // Each LF becomes the file's line end, in one pass.
    QByteArray withLineEnds(const QByteArray& bytes, LineEnd lineEnd)
    {
        if (lineEnd == LineEnd::Lf)
            return bytes;
        if (lineEnd == LineEnd::Cr) {
            QByteArray out = bytes;
            out.replace('\n', '\r');
            return out;
        }
        const qsizetype lines = bytes.count('\n');
        QByteArray out(bytes.size() + lines, Qt::Uninitialized);
        char* to = out.data();
        for (const char c : bytes) {
            if (c == '\n')
                *to++ = '\r';
            *to++ = c;
        }
        return out;
    }

    qsizetype longestLine(const QByteArray& bytes)
    {
        qsizetype longest = 0;
        qsizetype start = 0;
        const qsizetype size = bytes.size();
        while (start < size) {
            qsizetype end = start;
            const char* data = bytes.constData();
            while (end < size && data[end] != '\n' && data[end] != '\r')
                ++end;
            longest = std::max(longest, end - start);
            start = end + 1;
        }
        return longest;
    }

} // namespace

int decodeTextFile(const QByteArray& bytes, TextFileContent& content)
{
    if (bytes.contains('\0') || longestLine(bytes) > MaxTextLineBytes)
        return platform::ErrIllegalFunctionCall;

    const qsizetype firstEnd = bytes.indexOf('\n');
    const qsizetype firstCr = bytes.indexOf('\r');
    if (firstCr >= 0 && (firstEnd < 0 || firstCr < firstEnd))
        content.lineEnd = firstCr + 1 < bytes.size() && bytes[firstCr + 1] == '\n' ? LineEnd::CrLf
                                                                                   : LineEnd::Cr;
    else if (firstEnd >= 0)
        content.lineEnd = LineEnd::Lf;
    else
        content.lineEnd = LineEnd::CrLf;

    const QByteArray lines = withLfLineEnds(bytes);
    // A byte order mark stays in the text, so that saving gives it back.
    QStringDecoder utf8(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(lines);
    if (utf8.hasError()) {
        content.encoding = TextEncoding::Latin1;
        text = QString::fromLatin1(lines);
    } else {
        content.encoding = TextEncoding::Utf8;
    }
    content.text = std::move(text);
    return platform::ErrNone;
}

QByteArray encodeTextFile(const QString& text, TextEncoding encoding, LineEnd lineEnd)
{
    if (text.isEmpty())
        return {};
    QByteArray bytes;
    bool fitsLatin1 = encoding == TextEncoding::Latin1;
    if (fitsLatin1) {
        for (QChar c : text) {
            if (c.unicode() > 0xff) {
                fitsLatin1 = false;
                break;
            }
        }
    }
    bytes = fitsLatin1 ? text.toLatin1() : text.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    return withLineEnds(bytes, lineEnd);
}

} // namespace windows

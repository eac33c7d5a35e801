/*
 * Turns a text file's bytes into text with plain LF line ends and back, remembering the encoding
 * and line end in between so that a file can be saved in its own style. DecodeTextFile fills in
 * the values that EncodeTextFile takes.
 */
#include "TextFileContent.h"

#include "platform/ErrorNumbers.h"

#include <QStringDecoder>

namespace windows {

int DecodeTextFile(const QByteArray& bytes, TextFileContent& content)
{
    // A zero byte marks the data as not text; content is left untouched.
    if (bytes.contains('\0'))
        return platform::ErrIllegalFunctionCall;

    const qsizetype firstEnd = bytes.indexOf('\n');
    const qsizetype firstCr = bytes.indexOf('\r');
    // The first line break decides for the whole file: "a\r\nb\nc" counts as CrLf, and saving
    // makes all its ends CR LF.
    if (firstCr >= 0 && (firstEnd < 0 || firstCr < firstEnd))
        content.lineEnd = firstCr + 1 < bytes.size() && bytes[firstCr + 1] == '\n'
            ? LineEnd::CrLf
            : LineEnd::Cr;
    else if (firstEnd >= 0)
        content.lineEnd = LineEnd::Lf;
    else
        content.lineEnd = LineEnd::CrLf;

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        content.encoding = TextEncoding::Latin1;
        // Latin-1 has a character for every byte, so this second decoding cannot fail.
        text = QString::fromLatin1(bytes);
    } else {
        content.encoding = TextEncoding::Utf8;
    }
    // CR LF first, then the lone CRs that remain.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    content.text = std::move(text);
    return platform::ErrNone;
}

QByteArray EncodeTextFile(const QString& text, TextEncoding encoding, LineEnd lineEnd)
{
    if (text.isEmpty())
        return {};
    QString withEnd = text;
    if (!withEnd.endsWith(QLatin1Char('\n')))
        withEnd += QLatin1Char('\n');
    if (lineEnd == LineEnd::CrLf)
        withEnd.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    else if (lineEnd == LineEnd::Cr)
        withEnd.replace(QLatin1Char('\n'), QLatin1Char('\r'));

    if (encoding == TextEncoding::Latin1) {
        bool fits = true;
        for (QChar c : std::as_const(withEnd)) {
            if (c.unicode() > 0xff) {
                // One character above 0xff, such as U+20AC, sends the whole text to UTF-8, because
                // Latin-1 would lose it.
                fits = false;
                break;
            }
        }
        if (fits)
            return withEnd.toLatin1();
    }
    return withEnd.toUtf8();
}

} // namespace windows

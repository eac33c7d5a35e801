#include "LetterJson.h"

#include "store/LetterText.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace lettertool {

namespace {

    // Written out once the buffer holds this much: few writes, and a buffer that stays
    // in the processor's cache.
    constexpr qsizetype Piece = qsizetype(1) << 20;
    // Long fields are escaped a slice at a time, so that the buffer has a bound.
    constexpr qsizetype Slice = qsizetype(64) << 10;
    constexpr qsizetype Capacity = Piece + Slice * MaxEscapeLength + EscapeSlack;

} // namespace

JsonLines::JsonLines(int fd, Strings strings)
    : m_fd(fd)
    , m_strings(strings)
    , m_buffer(new char[size_t(Capacity)])
{
}

JsonLines::~JsonLines() = default;

void JsonLines::appendLetter(QByteArrayView fileName, const mailtext::LetterScan& letter)
{
    appendPlain("{\"file\": ");
    appendString(fileName);
    appendPlain(", ");
    appendFields(letter);
    appendPlain("}\n");
}

void JsonLines::appendError(QByteArrayView fileName, int error, const mailtext::LetterScan& letter)
{
    appendPlain("{\"file\": ");
    appendString(fileName);
    appendPlain(", \"error\": ");
    appendPlain(QByteArray::number(error));
    appendPlain(", \"letter\": {");
    appendFields(letter);
    appendPlain("}}\n");
}

bool JsonLines::flush()
{
    qsizetype done = 0;
    while (!m_failed && done < m_size) {
        const ssize_t n = ::write(m_fd, m_buffer.get() + done, size_t(m_size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            m_failed = true;
        else
            done += n;
    }
    m_size = 0;
    return !m_failed;
}

void JsonLines::appendFields(const mailtext::LetterScan& letter)
{
    const struct {
        const char* name;
        QByteArrayView value;
    } fields[] = {
        { "\"Date\": ", letter.Date },
        { ", \"To\": ", letter.To },
        { ", \"CC\": ", letter.CC },
        { ", \"Subject\": ", letter.Subject },
        { ", \"From\": ", letter.From },
        { ", \"AttachedFile\": ", letter.AttachedFile },
        { ", \"Body\": ", letter.Body },
    };
    for (const auto& field : fields) {
        appendPlain(field.name);
        appendString(field.value);
    }
}

void JsonLines::appendString(QByteArrayView bytes)
{
    appendPlain("\"");
    if (m_strings == Strings::Bytes) {
        appendEscaped(bytes, HighBytes::Latin1);
    } else {
        // Text is the one case that needs the UTF-8 rule of the letter files; its
        // result is UTF-8 already, so only the escapes are added.
        const QByteArray utf8
            = store::letterString(QByteArray::fromRawData(bytes.data(), bytes.size())).toUtf8();
        appendEscaped(utf8, HighBytes::AsIs);
    }
    appendPlain("\"");
}

void JsonLines::appendEscaped(QByteArrayView bytes, HighBytes high)
{
    for (qsizetype from = 0; from < bytes.size(); from += Slice) {
        const qsizetype size = std::min(Slice, bytes.size() - from);
        char* out = room(size * MaxEscapeLength + EscapeSlack);
        m_size = escapeJson(bytes.data() + from, size, out, high) - m_buffer.get();
    }
}

void JsonLines::appendPlain(QByteArrayView bytes)
{
    std::copy(bytes.begin(), bytes.end(), room(bytes.size()));
    m_size += bytes.size();
}

char* JsonLines::room(qsizetype size)
{
    Q_ASSERT(size <= Capacity - Piece);
    if (m_size >= Piece)
        flush();
    return m_buffer.get() + m_size;
}

} // namespace lettertool

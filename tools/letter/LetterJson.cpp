#include "LetterJson.h"

#include "store/Utf8Sequence.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <new>
#include <unistd.h>

namespace lettertool {

namespace {

    // Written out once the buffer holds this much: few writes, and a buffer that stays
    // in the processor's cache.
    constexpr std::ptrdiff_t Piece = std::ptrdiff_t(256) << 10;
    // Long fields are escaped a slice at a time, so that a buffer that is written out
    // has a bound.
    constexpr std::ptrdiff_t Slice = std::ptrdiff_t(16) << 10;

    // The bytes of a letter file as UTF-8, the way the windows show them: valid UTF-8
    // as it stands, any other byte as the Latin-1 character of that byte.
    void appendLetterUtf8(std::string_view bytes, std::string& utf8)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::ptrdiff_t size = std::ptrdiff_t(bytes.size());
        std::ptrdiff_t i = 0;
        while (i < size) {
            std::ptrdiff_t ascii = i;
            while (ascii < size && p[ascii] < 0x80)
                ++ascii;
            utf8.append(bytes.data() + i, std::size_t(ascii - i));
            i = ascii;
            if (i == size)
                break;
            char32_t codePoint = 0;
            const int length = store::validUtf8Sequence(p + i, size - i, codePoint);
            if (length == 0) {
                utf8.push_back(char(0xc0 | (p[i] >> 6)));
                utf8.push_back(char(0x80 | (p[i] & 0x3f)));
                ++i;
            } else {
                utf8.append(bytes.data() + i, std::size_t(length));
                i += length;
            }
        }
    }

} // namespace

JsonLines::JsonLines(int fd, Strings strings)
    : m_fd(fd)
    , m_strings(strings)
{
}

JsonLines::JsonLines(Strings strings)
    : JsonLines(-1, strings)
{
}

JsonLines::~JsonLines() = default;

void JsonLines::appendLetter(std::string_view fileName, const mailtext::LetterScan& letter)
{
    appendPlain("{\"file\": ");
    appendString(fileName);
    appendPlain(", ");
    appendFields(letter);
    appendPlain("}\n");
}

void JsonLines::appendError(
    std::string_view fileName, int error, const mailtext::LetterScan& letter)
{
    appendPlain("{\"file\": ");
    appendString(fileName);
    appendPlain(", \"error\": ");
    char number[16];
    const auto written = std::to_chars(number, number + sizeof number, error);
    appendPlain(std::string_view(number, std::size_t(written.ptr - number)));
    appendPlain(", \"letter\": {");
    appendFields(letter);
    appendPlain("}}\n");
}

bool JsonLines::flush()
{
    if (!m_failed && !writeAll(m_fd, m_buffer.view()))
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

void JsonLines::appendFields(const mailtext::LetterScan& letter)
{
    const struct {
        const char* name;
        std::string_view value;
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

void JsonLines::appendString(std::string_view bytes)
{
    appendPlain("\"");
    if (m_strings == Strings::Bytes) {
        appendEscaped(bytes, HighBytes::Latin1);
    } else {
        // Text is the one case that needs the UTF-8 rule of the letter files; its
        // result is UTF-8 already, so only the escapes are added.
        m_utf8.clear();
        appendLetterUtf8(bytes, m_utf8);
        appendEscaped(m_utf8, HighBytes::AsIs);
    }
    appendPlain("\"");
}

void JsonLines::appendEscaped(std::string_view bytes, HighBytes high)
{
    const std::ptrdiff_t total = std::ptrdiff_t(bytes.size());
    for (std::ptrdiff_t from = 0; from < total; from += Slice) {
        const std::ptrdiff_t size = std::min(Slice, total - from);
        char* out = room(size * MaxEscapeLength + EscapeSlack);
        m_buffer.setSize(
            std::size_t(escapeJson(bytes.data() + from, size, out, high) - m_buffer.data()));
    }
}

void JsonLines::appendPlain(std::string_view bytes)
{
    std::copy(bytes.begin(), bytes.end(), room(std::ptrdiff_t(bytes.size())));
    m_buffer.setSize(m_buffer.size() + bytes.size());
}

char* JsonLines::room(std::ptrdiff_t size)
{
    if (m_fd >= 0 && m_buffer.size() >= std::size_t(Piece))
        flush();
    if (!m_buffer.reserve(std::size_t(size)))
        throw std::bad_alloc();
    return m_buffer.data() + m_buffer.size();
}

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace lettertool

// The letter reader and the letter tool's JSON, from the bytes of any file:
//  - the text of a letter is the file's tail, and every header field lies inside the file;
//  - scanning the first bytes of a file either asks for more or gives what the whole
//    file gives, as the windows' reader relies on when it reads the header in pieces;
//  - the windows' reader gives the same fields as the scan over the whole file;
//  - the JSON is valid, its --bytes strings give back the bytes exactly, and its text
//    strings are the letter text rule's;
//  - every way of escaping JSON writes the same bytes.
#include "Check.h"

#include "JsonEscape.h"
#include "LetterJson.h"

#include "mailtext/LetterScanner.h"
#include "mailtext/ReadLetter.h"
#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "store/LetterText.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

using mailtext::Extent;
using mailtext::LetterScan;
using mailtext::LetterSource;

namespace {

// A letter file open for input, held in memory.
class MemoryFile : public platform::File {
public:
    explicit MemoryFile(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    int readLine(QByteArray&) override { return platform::ErrIllegalFunctionCall; }
    int read(qint64 count, QByteArray& bytes) override
    {
        if (count > m_bytes.size() - m_pos)
            return platform::ErrInputPastEndOfFile;
        bytes = m_bytes.sliced(m_pos, count).toByteArray();
        m_pos += count;
        return 0;
    }
    int write(const QByteArray&) override { return platform::ErrIllegalFunctionCall; }
    qint64 length() const override { return m_bytes.size(); }
    bool atEnd() const override { return m_pos == m_bytes.size(); }
    int close() override { return 0; }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

bool inside(std::string_view part, std::string_view whole)
{
    return part.empty()
        || (part.data() >= whole.data()
            && part.data() + part.size() <= whole.data() + whole.size());
}

struct Fields {
    QByteArray Date, To, CC, Subject, From, AttachedFile, Body;
    bool operator==(const Fields&) const = default;
};

QByteArray bytesOf(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

Fields fieldsOf(const LetterScan& s)
{
    return { bytesOf(s.Date), bytesOf(s.To), bytesOf(s.CC), bytesOf(s.Subject), bytesOf(s.From),
        bytesOf(s.AttachedFile), bytesOf(s.Body) };
}

Fields fieldsOf(const mailtext::RawLetter& r)
{
    return { r.Date, r.To, r.CC, r.Subject, r.From, r.AttachedFile, r.Body };
}

void checkScan(std::string_view bytes, const LetterScan& scan)
{
    FUZZ_CHECK(scan.outcome != LetterScan::Outcome::NeedMore);
    FUZZ_CHECK(inside(scan.Date, bytes) && inside(scan.Subject, bytes) && inside(scan.From, bytes)
        && inside(scan.AttachedFile, bytes));
    if (scan.outcome == LetterScan::Outcome::Letter) {
        FUZZ_CHECK(scan.BodyStart <= bytes.size());
        FUZZ_CHECK(scan.Body == bytes.substr(scan.BodyStart));
        FUZZ_CHECK(scan.Body.data() == bytes.data() + scan.BodyStart);
    }
}

// The places where a piece of the file may end that are worth trying: on either side
// of the first line ends, where a CR LF may be cut in two.
QVector<std::size_t> cutPoints(std::string_view bytes)
{
    QVector<std::size_t> cuts;
    for (std::size_t i = 0; i < bytes.size() && cuts.size() < 48; ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            cuts.append(i);
            cuts.append(i + 1);
        }
    }
    cuts.append(bytes.size() / 2);
    cuts.append(bytes.size() - 1);
    return cuts;
}

void checkPieces(std::string_view bytes, LetterSource source, const LetterScan& whole)
{
    LetterScan piece;
    for (std::size_t cut : cutPoints(bytes)) {
        if (cut == 0 || cut >= bytes.size())
            continue;
        const std::string_view start = bytes.substr(0, cut);
        mailtext::scanLetter(start, Extent::StartOfFile, source, piece);
        if (piece.outcome == LetterScan::Outcome::NeedMore)
            continue;
        FUZZ_CHECK(piece.outcome == whole.outcome);
        Fields a = fieldsOf(piece);
        Fields b = fieldsOf(whole);
        if (whole.outcome == LetterScan::Outcome::Letter) {
            FUZZ_CHECK(piece.BodyStart == whole.BodyStart);
            FUZZ_CHECK(whole.Body.starts_with(piece.Body));
            a.Body = b.Body = {};
        }
        FUZZ_CHECK(a == b);
    }
}

void checkReader(QByteArrayView bytes, LetterSource source, const LetterScan& whole)
{
    MemoryFile file(bytes);
    mailtext::RawLetter raw;
    const int err = mailtext::readLetterBytes(file, raw, source);
    if (whole.outcome == LetterScan::Outcome::EndInHeader) {
        FUZZ_CHECK(err == platform::ErrInputPastEndOfFile);
        return;
    }
    FUZZ_CHECK(err == 0);
    FUZZ_CHECK(fieldsOf(raw) == fieldsOf(whole));
}

// What JsonLines wrote, read back from a file in memory. The writers are kept from one
// input to the next, as the tool keeps each of its writers from batch to batch.
QByteArray jsonOf(std::string_view name, const LetterScan& scan, lettertool::Strings strings)
{
    static const int fd = memfd_create("fuzz-letter-json", 0);
    static lettertool::JsonLines bytesOut(fd, lettertool::Strings::Bytes);
    static lettertool::JsonLines textOut(fd, lettertool::Strings::Text);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
    lettertool::JsonLines& out = strings == lettertool::Strings::Bytes ? bytesOut : textOut;
    if (scan.outcome == LetterScan::Outcome::Letter)
        out.appendLetter(name, scan);
    else
        out.appendError(name, platform::ErrInputPastEndOfFile, scan);
    FUZZ_CHECK(out.flush());
    const off_t size = lseek(fd, 0, SEEK_END);
    QByteArray json(qsizetype(size), Qt::Uninitialized);
    FUZZ_CHECK(pread(fd, json.data(), size_t(size), 0) == size);
    return json;
}

QByteArray bytesOf(const QString& byteString)
{
    for (QChar c : byteString)
        FUZZ_CHECK(c.unicode() <= 0xff);
    return byteString.toLatin1();
}

void checkJson(std::string_view name, const LetterScan& scan)
{
    const Fields fields = fieldsOf(scan);
    const struct {
        const char* key;
        QByteArray Fields::*field;
    } keys[] = {
        { "Date", &Fields::Date },
        { "To", &Fields::To },
        { "CC", &Fields::CC },
        { "Subject", &Fields::Subject },
        { "From", &Fields::From },
        { "AttachedFile", &Fields::AttachedFile },
        { "Body", &Fields::Body },
    };
    for (lettertool::Strings strings : { lettertool::Strings::Bytes, lettertool::Strings::Text }) {
        const QByteArray json = jsonOf(name, scan, strings);
        FUZZ_CHECK(json.endsWith('\n') && json.count('\n') == 1);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError && doc.isObject());
        QJsonObject object = doc.object();
        FUZZ_CHECK(object.value(QLatin1String("file")).toString().toUtf8() == bytesOf(name));
        if (scan.outcome != LetterScan::Outcome::Letter) {
            FUZZ_CHECK(
                object.value(QLatin1String("error")).toInt() == platform::ErrInputPastEndOfFile);
            object = object.value(QLatin1String("letter")).toObject();
        }
        for (const auto& key : keys) {
            const QJsonValue value = object.value(QLatin1String(key.key));
            FUZZ_CHECK(value.isString());
            const QByteArray& expected = fields.*key.field;
            if (strings == lettertool::Strings::Bytes)
                FUZZ_CHECK(bytesOf(value.toString()) == expected);
            else
                FUZZ_CHECK(value.toString() == store::letterString(expected));
        }
    }
}

void checkEscapePaths(std::string_view bytes)
{
    using lettertool::EscapePath;
    using lettertool::HighBytes;
    const std::ptrdiff_t size = std::ptrdiff_t(bytes.size());
    const std::ptrdiff_t room = size * lettertool::MaxEscapeLength + lettertool::EscapeSlack;
    std::unique_ptr<char[]> plain(new char[size_t(room)]);
    std::unique_ptr<char[]> other(new char[size_t(room)]);
    for (HighBytes high : { HighBytes::Latin1, HighBytes::AsIs }) {
        const char* plainEnd
            = lettertool::escapeJson(bytes.data(), size, plain.get(), high, EscapePath::Plain);
        for (EscapePath path : { EscapePath::Sse2, EscapePath::Avx2, EscapePath::Avx512 }) {
            if (!lettertool::escapePathAvailable(path))
                continue;
            const char* end = lettertool::escapeJson(bytes.data(), size, other.get(), high, path);
            FUZZ_CHECK(QByteArrayView(other.get(), end - other.get())
                == QByteArrayView(plain.get(), plainEnd - plain.get()));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that a read past its end is caught.
    const QByteArray copy(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::string_view bytes(copy.constData(), size);

    const struct {
        LetterSource source;
        const char* name;
    } readings[] = {
        { LetterSource::Received, "letter.txt" },
        { LetterSource::OwnQueueFile, "~o$t001.bby" },
    };
    LetterScan scan;
    for (const auto& reading : readings) {
        mailtext::scanLetter(bytes, Extent::WholeFile, reading.source, scan);
        checkScan(bytes, scan);
        checkPieces(bytes, reading.source, scan);
        checkReader(QByteArrayView(copy), reading.source, scan);
        checkJson(reading.name, scan);
    }
    checkEscapePaths(bytes);

    // The text rule keeps every byte: valid UTF-8 comes back as it was.
    const QString text = store::letterString(copy);
    if (QString::fromUtf8(copy).toUtf8() == copy && !text.contains(QChar::ReplacementCharacter))
        FUZZ_CHECK(store::letterBytes(text) == copy);
    FUZZ_CHECK(store::byteString(copy).toLatin1() == copy);
    return 0;
}

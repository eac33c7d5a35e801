#include "ReadLetter.h"

#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"

#include <algorithm>

namespace mailtext {

namespace {

struct KeywordRow {
    const char* lowered;
    int length;
    Keyword result;
    int valueStart; // 1-based, as the value starts right after the keyword
};

constexpr KeywordRow KeywordTable[] = {
    { "subj:", 5, Keyword::Subj, 6 },
    { "subject:", 8, Keyword::Subject, 9 },
    { "date:", 5, Keyword::Date, 6 },
    { "from:", 5, Keyword::From, 6 },
    { "sender:", 7, Keyword::Sender, 8 },
    { "resent-from:", 12, Keyword::ResentFrom, 13 },
    { "reply-to:", 9, Keyword::ReplyTo, 10 },
    { "to:", 3, Keyword::To, 4 },
    { "cc:", 3, Keyword::CC, 4 },
};

const KeywordRow* rowOf(Keyword keyword)
{
    for (const KeywordRow& row : KeywordTable) {
        if (row.result == keyword)
            return &row;
    }
    return nullptr;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool isLeadingControl(char c) { return c == 8 || c == 9 || c == 10 || c == 13; }

// The value of a header line: its bytes after the keyword, without the controls and
// spaces in front (Postlyne's own files put one or two spaces there, the client a
// tab) and without trailing spaces.
QByteArray headerValue(const QByteArray& line, qsizetype start)
{
    qsizetype from = std::min(start, line.size());
    while (from < line.size() && (isLeadingControl(line[from]) || line[from] == ' '))
        ++from;
    qsizetype to = line.size();
    while (to > from && line[to - 1] == ' ')
        --to;
    return line.mid(from, to - from);
}

// Hands out the lines of an open file one by one, counting the bytes each line
// takes with its own line end, and keeps what it read ahead for the rest. A line
// ends with CR LF, a lone LF or a lone CR; the count is always the exact number of
// bytes consumed, so that the rest is found whatever the line ends are.
class LineReader {
public:
    explicit LineReader(platform::File& file)
        : m_file(file)
        , m_length(file.length())
    {
    }

    // The next line without its line end; 62 at the end of the file. `ending` gets
    // the line end's bytes (empty for a last line without one).
    int next(QByteArray& line, QByteArray& ending)
    {
        line.clear();
        ending.clear();
        qsizetype scanned = 0; // bytes after m_pos known to hold no line end
        for (;;) {
            const char* data = m_buffer.constData();
            qsizetype end = m_pos + scanned;
            while (end < m_buffer.size() && data[end] != '\n' && data[end] != '\r')
                ++end;
            scanned = end - m_pos;
            if (end < m_buffer.size()) {
                // A CR as the last byte read so far may be the first half of CR LF.
                if (data[end] == '\r' && end + 1 == m_buffer.size() && m_taken < m_length) {
                    if (int err = readAhead())
                        return err;
                    continue;
                }
                const qsizetype endLength
                    = data[end] == '\r' && end + 1 < m_buffer.size() && data[end + 1] == '\n' ? 2
                                                                                              : 1;
                line = m_buffer.mid(m_pos, end - m_pos);
                ending = m_buffer.mid(end, endLength);
                m_consumed += end - m_pos + endLength;
                m_pos = end + endLength;
                return platform::ErrNone;
            }
            if (m_taken >= m_length) {
                if (m_pos >= m_buffer.size())
                    return platform::ErrInputPastEndOfFile;
                line = m_buffer.mid(m_pos);
                m_consumed += line.size();
                m_pos = m_buffer.size();
                return platform::ErrNone;
            }
            if (int err = readAhead())
                return err;
        }
    }

    qint64 consumed() const { return m_consumed; }

    // The bytes of the file after the consumed count: what was read ahead, and the
    // part not yet read taken in one read of its exact length.
    int readRest(qint64 consumed, QByteArray& rest)
    {
        rest.clear();
        const qint64 left = m_length - consumed;
        const qint64 buffered = m_buffer.size() - m_pos;
        if (left < buffered)
            return platform::ErrInputPastEndOfFile;
        QByteArray unread;
        if (int err = m_file.read(left - buffered, unread))
            return err;
        rest = m_buffer.mid(m_pos);
        rest += unread;
        return platform::ErrNone;
    }

private:
    // Reads the next piece of the file behind what is buffered. Pieces grow with a
    // long line, so that a header line of any length costs linear time.
    int readAhead()
    {
        if (m_pos > 0) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        const qint64 piece
            = std::min<qint64>(std::max<qint64>(4096, m_buffer.size()), m_length - m_taken);
        QByteArray bytes;
        if (int err = m_file.read(piece, bytes))
            return err;
        m_taken += bytes.size();
        m_buffer += bytes;
        return platform::ErrNone;
    }

    platform::File& m_file;
    const qint64 m_length;
    QByteArray m_buffer; // bytes read from the file and not yet handed out start at m_pos
    qsizetype m_pos = 0;
    qint64 m_taken = 0; // bytes read from the file so far
    qint64 m_consumed = 0; // bytes of the lines handed out, line ends included
};

// Appends the unread rest of the file to the body. The count of the bytes consumed
// by the lines before makes the remaining length known, so the rest is never read
// line by line.
int ReadLetterRest(LineReader& reader, qint64 consumed, QByteArray& body)
{
    QByteArray rest;
    if (int err = reader.readRest(consumed, rest))
        return err;
    body += rest;
    return platform::ErrNone;
}

void dropTrailingComma(QByteArray& list, bool seen)
{
    if (seen && !list.isEmpty())
        list.chop(1);
}

} // namespace

Keyword HeaderKeyword(const QByteArray& line)
{
    for (const KeywordRow& row : KeywordTable) {
        if (line.size() < row.length)
            continue;
        bool equal = true;
        for (int i = 0; i < row.length && equal; ++i)
            equal = asciiLower(line[i]) == row.lowered[i];
        if (equal)
            return row.result;
    }
    return line.isEmpty() ? Keyword::Blank : Keyword::None;
}

QString KeywordName(Keyword keyword)
{
    switch (keyword) {
    case Keyword::Subj:
        return QStringLiteral("Subj:");
    case Keyword::Subject:
        return QStringLiteral("Subject:");
    case Keyword::Date:
        return QStringLiteral("Date:");
    case Keyword::From:
        return QStringLiteral("From:");
    case Keyword::Sender:
        return QStringLiteral("Sender:");
    case Keyword::ResentFrom:
        return QStringLiteral("Resent-From:");
    case Keyword::ReplyTo:
        return QStringLiteral("Reply-to:");
    case Keyword::To:
        return QStringLiteral("To:");
    case Keyword::CC:
        return QStringLiteral("CC:");
    case Keyword::Blank:
        return QStringLiteral("Blank");
    case Keyword::None:
        break;
    }
    return QStringLiteral("None");
}

QByteArray SkipLeadingControls(const QByteArray& text)
{
    qsizetype i = 0;
    while (i < text.size() && isLeadingControl(text[i]))
        ++i;
    return text.mid(i);
}

LetterSource SourceOfFileName(const QString& fileName)
{
    return platform::matchesDosPattern(fileName, store::QueuePattern) ? LetterSource::OwnQueueFile
                                                                      : LetterSource::Received;
}

int ReadLetterBytes(platform::File& file, RawLetter& letter, LetterSource source)
{
    letter = RawLetter {};
    bool senderFound = false;
    bool toSeen = false;
    bool ccSeen = false;
    bool emptyLineRead = false;
    bool headerLineRead = false;
    // The line ends of the empty lines that stand at the end of what was read, for a
    // queue file whose text is empty.
    QByteArray trailingEmptyLines;
    int trailingEmptyCount = 0;
    qsizetype firstEmptyLineEnd = 0;

    LineReader reader(file);
    QByteArray line;
    QByteArray ending;
    Keyword keyword = Keyword::None;
    for (;;) {
        int err = reader.next(line, ending);
        if (err == platform::ErrInputPastEndOfFile && source == LetterSource::OwnQueueFile
            && headerLineRead && trailingEmptyCount > 0) {
            // The first of the closing empty lines ends the header part; the others
            // are the (empty) text as it was written with its CR LF.
            letter.Body = trailingEmptyLines.mid(firstEmptyLineEnd);
            dropTrailingComma(letter.To, toSeen);
            dropTrailingComma(letter.CC, ccSeen);
            return file.close();
        }
        if (err)
            return err;

        keyword = HeaderKeyword(line);
        if (keyword == Keyword::None)
            break;
        if (keyword == Keyword::Blank) {
            emptyLineRead = true;
            if (trailingEmptyCount == 0)
                firstEmptyLineEnd = ending.size();
            trailingEmptyLines += ending;
            ++trailingEmptyCount;
            continue;
        }
        trailingEmptyLines.clear();
        trailingEmptyCount = 0;
        headerLineRead = true;
        const QByteArray value = headerValue(line, rowOf(keyword)->valueStart - 1);
        switch (keyword) {
        case Keyword::Subj:
        case Keyword::Subject:
            letter.Subject = value;
            break;
        case Keyword::Date:
            letter.Date = value;
            break;
        case Keyword::ReplyTo:
            letter.From = value;
            senderFound = true;
            break;
        case Keyword::ResentFrom:
        case Keyword::From:
        case Keyword::Sender:
            if (!senderFound) {
                letter.From = value;
                senderFound = true;
            }
            break;
        case Keyword::To:
            if (!emptyLineRead)
                letter.To += value + ',';
            toSeen = true;
            break;
        case Keyword::CC:
            letter.CC += value + ',';
            ccSeen = true;
            break;
        case Keyword::Blank:
        case Keyword::None:
            break;
        }
    }

    // The first line that is neither a header line nor empty.
    if (line.startsWith("Attached File: ")) {
        letter.AttachedFile = headerValue(line, 14);
        // In Postlyne's own files the empty line before the text follows; it is dropped.
        if (int err = reader.next(line, ending))
            return err;
    } else {
        letter.Body = line + ending;
    }
    dropTrailingComma(letter.To, toSeen);
    dropTrailingComma(letter.CC, ccSeen);

    if (int err = ReadLetterRest(reader, reader.consumed(), letter.Body))
        return err;
    return file.close();
}

store::LetterRecord LetterRecordOf(const RawLetter& letter)
{
    store::LetterRecord record;
    record.Date = store::LetterString(letter.Date);
    record.To = store::LetterString(letter.To);
    record.CC = store::LetterString(letter.CC);
    record.Subject = store::LetterString(letter.Subject);
    record.From = store::LetterString(letter.From);
    record.AttachedFile = store::LetterString(letter.AttachedFile);
    record.Body = store::LetterString(letter.Body);
    return record;
}

int ReadLetter(platform::File& file, LetterSource source)
{
    RawLetter letter;
    const int err = ReadLetterBytes(file, letter, source);
    store::CurrentLetter = LetterRecordOf(letter);
    return err;
}

int ReadLetterFile(const QString& path, LetterSource source)
{
    store::CurrentLetter = store::LetterRecord {};
    std::unique_ptr<platform::File> file;
    if (int err = platform::files().open(path, platform::OpenMode::Input, file))
        return err;
    return ReadLetter(*file, source);
}

} // namespace mailtext

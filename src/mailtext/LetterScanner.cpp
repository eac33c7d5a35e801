#include "LetterScanner.h"

#include "platform/DosPattern.h"
#include "store/LetterFilePatterns.h"

#include <algorithm>

namespace mailtext {

namespace {

    struct KeywordRow {
        const char* lowered;
        std::size_t length;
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
    std::string_view headerValue(std::string_view line, std::size_t start)
    {
        std::size_t from = std::min(start, line.size());
        while (from < line.size() && (isLeadingControl(line[from]) || line[from] == ' '))
            ++from;
        std::size_t to = line.size();
        while (to > from && line[to - 1] == ' ')
            --to;
        return line.substr(from, to - from);
    }

    struct Line {
        std::size_t start = 0;
        std::size_t end = 0; // where the line end starts
        std::size_t next = 0; // the first byte after the line end
    };

    enum class LineFound { Yes, EndOfFile, NeedMore };

    // The line that starts at `from`. A CR as the last byte of a start of the file may
    // be the first half of a CR LF, and a line without a line end is the last line
    // only when the bytes are the whole file.
    LineFound lineAt(std::string_view bytes, std::size_t from, Extent extent, Line& line)
    {
        const std::size_t size = bytes.size();
        if (from >= size)
            return extent == Extent::WholeFile ? LineFound::EndOfFile : LineFound::NeedMore;
        const char* data = bytes.data();
        std::size_t end = from;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end == size) {
            if (extent == Extent::StartOfFile)
                return LineFound::NeedMore;
            line = { from, end, end };
            return LineFound::Yes;
        }
        if (data[end] == '\r' && end + 1 == size && extent == Extent::StartOfFile)
            return LineFound::NeedMore;
        const std::size_t endLength
            = data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1;
        line = { from, end, end + endLength };
        return LineFound::Yes;
    }

    void dropTrailingComma(std::string& list, bool seen)
    {
        if (seen && !list.empty())
            list.pop_back();
    }

    void appendListValue(std::string& list, std::string_view value)
    {
        list.append(value);
        list.push_back(',');
    }

} // namespace

Keyword HeaderKeyword(std::string_view line)
{
    for (const KeywordRow& row : KeywordTable) {
        if (line.size() < row.length)
            continue;
        bool equal = true;
        for (std::size_t i = 0; i < row.length && equal; ++i)
            equal = asciiLower(line[i]) == row.lowered[i];
        if (equal)
            return row.result;
    }
    return line.empty() ? Keyword::Blank : Keyword::None;
}

std::string_view SkipLeadingControls(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isLeadingControl(text[i]))
        ++i;
    return text.substr(i);
}

LetterSource sourceOfFileName(std::string_view fileName)
{
    // The pattern is ASCII, and no byte of a longer UTF-8 character is: comparing
    // bytes with ASCII letter case ignored finds the names that match by characters.
    const bool queueFile = platform::matchesDosWildcards(fileName, store::QueueFilePattern,
        [](char p, char n) { return asciiLower(p) == asciiLower(n); });
    return queueFile ? LetterSource::OwnQueueFile : LetterSource::Received;
}

void LetterScan::clear()
{
    outcome = Outcome::NeedMore;
    Date = {};
    Subject = {};
    From = {};
    AttachedFile = {};
    // clear keeps the memory for the next letter.
    To.clear();
    CC.clear();
    BodyStart = 0;
    Body = {};
}

void scanLetter(std::string_view bytes, Extent extent, LetterSource source, LetterScan& scan)
{
    using Outcome = LetterScan::Outcome;
    scan.clear();
    bool senderFound = false;
    bool toSeen = false;
    bool ccSeen = false;
    bool emptyLineRead = false;
    bool headerLineRead = false;

    Line line;
    for (std::size_t next = 0;; next = line.next) {
        const LineFound found = lineAt(bytes, next, extent, line);
        if (found == LineFound::NeedMore) {
            scan.outcome = Outcome::NeedMore;
            return;
        }
        if (found == LineFound::EndOfFile) {
            scan.outcome = Outcome::EndInHeader;
            return;
        }

        const std::string_view text = bytes.substr(line.start, line.end - line.start);
        const Keyword keyword = HeaderKeyword(text);
        if (keyword == Keyword::None) {
            // The first line that is neither a header line nor empty.
            if (!text.starts_with("Attached File: ")) {
                scan.BodyStart = line.start;
                break;
            }
            scan.AttachedFile = headerValue(text, 14);
            // In Postlyne's own files the empty line before the text follows; it is dropped.
            const LineFound dropped = lineAt(bytes, line.next, extent, line);
            if (dropped != LineFound::Yes) {
                scan.outcome
                    = dropped == LineFound::NeedMore ? Outcome::NeedMore : Outcome::EndInHeader;
                return;
            }
            scan.BodyStart = line.next;
            break;
        }
        if (keyword == Keyword::Blank) {
            if (source == LetterSource::OwnQueueFile && headerLineRead) {
                // Postlyne writes its header lines, one empty line and the text: all
                // that follows that empty line is the text, whatever its lines look like.
                scan.BodyStart = line.next;
                break;
            }
            emptyLineRead = true;
            continue;
        }
        headerLineRead = true;
        const std::string_view value = headerValue(text, rowOf(keyword)->valueStart - 1);
        switch (keyword) {
        case Keyword::Subj:
        case Keyword::Subject:
            scan.Subject = value;
            break;
        case Keyword::Date:
            scan.Date = value;
            break;
        case Keyword::ReplyTo:
            scan.From = value;
            senderFound = true;
            break;
        case Keyword::ResentFrom:
        case Keyword::From:
        case Keyword::Sender:
            if (!senderFound) {
                scan.From = value;
                senderFound = true;
            }
            break;
        case Keyword::To:
            if (!emptyLineRead)
                appendListValue(scan.To, value);
            toSeen = true;
            break;
        case Keyword::CC:
            appendListValue(scan.CC, value);
            ccSeen = true;
            break;
        case Keyword::Blank:
        case Keyword::None:
            break;
        }
    }

    dropTrailingComma(scan.To, toSeen);
    dropTrailingComma(scan.CC, ccSeen);
    scan.Body = bytes.substr(scan.BodyStart);
    scan.outcome = Outcome::Letter;
}

} // namespace mailtext

// Writes the two letter sets of the letter-tool benchmark into a directory:
//   DIR/small: 40,658 letters of everyday sizes, about 100 MB in all;
//   DIR/large: 200 letters of 512 KB each;
//   DIR/tricky: 3,000 small files made to try the reader's corners.
// The letters are in the client's form (Subj:, Date:, From:, To:, CC:, each with a
// tab before its value, an empty line, the text, CR LF throughout), with quoted
// replies, forwarded headers, accented words in UTF-8 and now and then a byte of
// an 8-bit character set. The same seed gives the same files on every machine.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A small generator of our own: the standard distributions differ between
// libraries, and the sets must be the same everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint32_t next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return std::uint32_t(m_state >> 33);
    }
    std::uint32_t below(std::uint32_t n) { return next() % n; }
    bool percent(std::uint32_t p) { return below(100) < p; }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N])
    {
        return items[below(N)];
    }

private:
    std::uint64_t m_state;
};

const char* const Words[] = { "the", "of", "and", "to", "a", "in", "is", "it", "you", "that", "was",
    "for", "on", "are", "with", "as", "I", "be", "at", "have", "this", "from", "or", "had", "by",
    "but", "not", "what", "all", "were", "when", "we", "there", "can", "an", "your", "which",
    "their", "said", "if", "do", "will", "each", "about", "how", "up", "out", "them", "then", "she",
    "many", "some", "so", "these", "would", "other", "into", "has", "more", "her", "two", "like",
    "him", "see", "time", "could", "no", "make", "than", "first", "been", "its", "who", "now",
    "people", "my", "made", "over", "did", "down", "only", "way", "find", "use", "may", "water",
    "long", "little", "very", "after", "words", "called", "just", "where", "most", "know", "letter",
    "meeting", "Thursday", "weekend", "garden", "computer", "modem", "picture", "file", "download",
    "message", "family", "birthday", "school", "office", "tomorrow", "question", "answer", "thanks",
    "sorry", "great", "(really)", "e-mail", "online", "1996", "3:30", "$20", "50%", "item #4",
    "isn't", "I'll", "OK.", "you're", "don't" };
// Words that ask for escapes in JSON, as rare in letters as they are.
const char* const RareWords[] = { "\"quoted\"", "\"Hi!\"", "C:\\WINDOWS\\WIN.INI", "a:\\setup" };

// Words of other languages, as UTF-8 and, for a few letters, as Latin-1 bytes.
const char* const Utf8Words[] = { "Gr\xc3\xbc\xc3\x9f"
                                  "e",
    "caf\xc3\xa9", "na\xc3\xafve", "Z\xc3\xbcrich", "se\xc3\xb1or", "\xc3\xa0 bient\xc3\xb4t",
    "\xe2\x82\xac"
    "15",
    "\xe2\x80\x9cnice\xe2\x80\x9d",
    "fa\xc3\xa7"
    "ade" };
const char* const Latin1Words[] = { "caf\xe9",
    "Gr\xfc\xdf"
    "e",
    "se\xf1or",
    "\xa3"
    "5" };

const char* const Names[] = { "Ann Baker", "BobW", "Cy Dawson", "JoWriter", "MaryK", "PeteR 12",
    "Zoe Quinn", "Hank H", "LindaS", "Dr Ray" };
const char* const Domains[]
    = { "example.com", "example.net", "mail.example.org", "univ.example.edu" };
const char* const Topics[] = { "lunch", "the meeting", "your modem", "pictures from the trip",
    "Grandma's birthday", "homework", "the new software", "tickets", "a question", "weekend plans",
    "caf\xc3\xa9 on Main St.",
    "Gr\xc3\xbc\xc3\x9f"
    "e aus Z\xc3\xbcrich" };
const char* const Months[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

std::string address(Random& random)
{
    if (random.percent(55))
        return random.pick(Names);
    std::string name = random.pick(Names);
    std::string local;
    for (char c : name) {
        if (c != ' ')
            local += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return local + "@" + random.pick(Domains);
}

std::string addressList(Random& random)
{
    std::string list = address(random);
    for (std::uint32_t n = random.below(4); n > 0; --n)
        list += ", " + address(random);
    return list;
}

std::string date(Random& random)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02u-%s-%02u %02u:%02u:%02u EST", 1 + random.below(28),
        random.pick(Months), 95 + random.below(5), random.below(24), random.below(60),
        random.below(60));
    return text;
}

enum class Bytes { Utf8, Latin1 };

// Lines of 40 to 76 characters in paragraphs, until `size` bytes are reached.
void appendText(Random& random, std::string& text, std::size_t size, Bytes bytes, bool accents)
{
    const std::size_t start = text.size();
    bool quoting = false;
    while (text.size() - start < size) {
        if (random.percent(12)) {
            text += "\r\n";
            quoting = random.percent(25);
            continue;
        }
        std::string line = quoting ? "> " : "";
        const std::size_t width = 40 + random.below(37);
        while (line.size() < width) {
            if (!line.empty() && line.back() != ' ')
                line += random.below(1000) < 3 ? "\t" : " ";
            if (random.below(1000) < 5)
                line += random.pick(RareWords);
            else if (accents && random.percent(4))
                line += bytes == Bytes::Utf8 ? random.pick(Utf8Words) : random.pick(Latin1Words);
            else
                line += random.pick(Words);
        }
        text += line;
        text += "\r\n";
    }
}

std::string header(Random& random)
{
    std::string text;
    text += "Subj:\t";
    if (random.percent(30))
        text += random.percent(70) ? "Re: " : "Fwd: ";
    text += random.pick(Topics);
    text += "\r\nDate:\t" + date(random);
    text += "\r\nFrom:\t" + address(random);
    text += "\r\nTo:\t" + addressList(random);
    if (random.percent(30))
        text += "\r\nCC:\t" + addressList(random);
    text += "\r\n\r\n";
    return text;
}

// A letter of about `size` bytes; exactly `size` with Exact::Yes.
enum class Exact { No, Yes };
std::string letter(Random& random, std::size_t size, Exact exact)
{
    std::string text = header(random);
    const bool accents = random.percent(15);
    const Bytes bytes = random.percent(10) ? Bytes::Latin1 : Bytes::Utf8;
    if (random.percent(8)) {
        // A forwarded letter brings header lines of its own into the text.
        text += "---------------------\r\nForwarded message:\r\nSubj:\t";
        text += random.pick(Topics);
        text += "\r\nTo:\t" + addressList(random) + "\r\n\r\n";
    }
    const std::size_t head = text.size();
    appendText(random, text, size > head ? size - head : 1, bytes, accents);
    text += "\r\n-- \r\n" + std::string(random.pick(Names)) + "\r\n";
    if (exact == Exact::Yes) {
        text.resize(size - 2);
        text += "\r\n";
    }
    return text;
}

// Letters that try the reader's corners: every keyword in odd letter cases, values
// with control bytes, NULs, quotes, backslashes, DEL and broken or valid UTF-8;
// CR LF, lone LF, lone CR and CR CR LF line ends; files that end inside their
// header part, without a final line end, or that are empty; queue file names.
std::string trickyLetter(Random& random)
{
    static const char* const Starts[] = { "Subj:", "subject:", "SUBJ:", "Date:", "dATE:", "From:",
        "Sender:", "Resent-From:", "Reply-To:", "reply-to:", "To:", "TO:", "CC:", "cc:",
        "Attached File: ", "attached file: ", " Subj:", "\tTo:", "Subjec", "To", "x", "> To: a",
        "Attached File:" };
    static const char* const Gaps[] = { "", " ", "  ", "\t", " \t ", "\b\t", "\t  " };
    static const char* const Pieces[] = { "a", "Bob", " ", "  ", "\t", ",", "\"", "\\", "/", "\x7f",
        "\x01", "\x1f", "\x0c", "\x08", "\x80", "\xff", "\xe9", "\xc3\xa9", "\xc3", "\xe2\x98\x83",
        "\xf0\x9f\x98\x80", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80", "\xe2\x82" };
    static const char* const Ends[] = { "\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n", "\n\r" };
    auto value = [&random] {
        std::string text;
        for (std::uint32_t n = random.below(8); n > 0; --n) {
            if (random.percent(4))
                text += '\0';
            else
                text += random.pick(Pieces);
        }
        return text;
    };

    const std::uint32_t shape = random.below(100);
    if (shape < 3)
        return std::string();
    if (shape < 5)
        return random.pick(Ends);
    std::string text;
    for (std::uint32_t n = random.below(9); n > 0; --n) {
        if (random.percent(15)) {
            text += random.pick(Ends);
            continue;
        }
        text += random.pick(Starts);
        text += random.pick(Gaps);
        text += value();
        if (random.percent(2))
            text += std::string(4000 + random.below(200), 'q');
        text += random.pick(Ends);
    }
    if (random.percent(85)) {
        for (std::uint32_t n = random.below(6); n > 0; --n) {
            text += random.percent(20) ? random.pick(Starts) : "";
            text += value();
            text += random.pick(Ends);
        }
        if (random.percent(30))
            text += value();
    }
    return text;
}

// Names as the tool is given them: plain ones, queue file names in both letter
// cases, and names with bytes that JSON has to escape.
std::string trickyName(Random& random, int i)
{
    static const char* const Forms[] = { "t%04d.txt", "t%04d.txt", "~o$t%03d.bby", "~O$T%03d.BBY",
        "~in%03d.bby", "q\"%04d", "b\\%04d", "tab\t%04d", "\xc3\xa9%04d.bby" };
    char name[64];
    std::snprintf(name, sizeof name, random.pick(Forms), i);
    return name;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// Everyday sizes: most letters between 300 bytes and a few kilobytes, a few of
// several tens of kilobytes.
std::size_t everydaySize(Random& random)
{
    const double u = double(random.below(1 << 20)) / double(1 << 20);
    std::size_t size = std::size_t(150.0 * std::exp2(u * 5.8));
    if (random.percent(1))
        size += 20000 + random.below(40000);
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_letters DIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(dir / "small", error);
    std::filesystem::create_directories(dir / "large", error);
    std::filesystem::create_directories(dir / "tricky", error);
    if (error) {
        std::fprintf(stderr, "make_letters: cannot create %s\n", argv[1]);
        return 1;
    }

    Random random(12);
    std::uint64_t total = 0;
    char name[32];
    for (int i = 0; i < 40658; ++i) {
        const std::string text = letter(random, everydaySize(random), Exact::No);
        std::snprintf(name, sizeof name, "m%05d.txt", i);
        if (!writeFile(dir / "small" / name, text))
            return 1;
        total += text.size();
    }
    for (int i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof name, "m%03d.txt", i);
        if (!writeFile(dir / "large" / name, letter(random, 512 * 1024, Exact::Yes)))
            return 1;
    }
    for (int i = 0; i < 3000; ++i) {
        if (!writeFile(dir / "tricky" / trickyName(random, i), trickyLetter(random)))
            return 1;
    }
    std::fprintf(stderr, "small: 40658 letters, %llu bytes; large: 200 letters of 524288 bytes\n",
        static_cast<unsigned long long>(total));
    return 0;
}

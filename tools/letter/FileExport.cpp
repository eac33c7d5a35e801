/*
 * Reads a path's bytes, decides whether they are one letter or an archive, and builds a mail
 * message from each letter that scans. A caller can have this done in one go by exportFile, or
 * call readFile and then hand ranges of the archive's entries to exportEntries. Both ways meet in
 * exportScan, which takes its letter from m_scan, so a scan has to come immediately before it.
 * Since m_scan is overwritten from letter to letter, two threads can't share an exporter. Problems
 * become lines in the notes and don't stop the remaining entries.
 */
#include "FileExport.h"

#include "LetterDate.h"
#include "LetterReading.h"
#include "Mailboxes.h"

#include "archive/ArchiveEntries.h"
#include "platform/ErrorNumbers.h"
#include "store/Utf8Sequence.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lettertool {

const char* exportErrorText(int err)
{
    switch (err) {
    case platform::ErrFileNotFound:
        return "file not found";
    case platform::ErrPathNotFound:
        return "path not found";
    // exportEntries reports a cut archive entry under this same number, but passes its own words
    // to report in place of these.
    case platform::ErrInputPastEndOfFile:
        return "the letter ends inside its header lines";
    case platform::ErrBadFileNameOrNumber:
        return "not a file";
    case platform::ErrPermissionDenied:
        return "permission denied";
    case platform::ErrDiskFull:
        return "disk full";
    case platform::ErrDiskNotReady:
        return "disk not ready";
    case ErrMailboxInUse:
        return "another export is delivering into it";
    default:
        return "file error";
    }
}

namespace {

    // Appends the character at `p` (of `left` bytes from there on) to `out` as the UTF-8
    // of the text Postlyne shows; returns the bytes it took.
    std::size_t appendShown(const unsigned char* p, std::size_t left, char*& out)
    {
        char32_t codePoint = 0;
        // A byte below 0x80 is a whole character, so it skips the validator. A length of 0 means
        // that no valid sequence starts at p.
        const int length
            = p[0] < 0x80 ? 1 : store::validUtf8Sequence(p, std::ptrdiff_t(left), codePoint);
        // For 0xE9 the two bytes are 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). Just the one input
        // byte is consumed, so the next one can still start a valid sequence.
        if (length == 0) {
            // Not UTF-8: the Latin-1 character of the byte.
            *out++ = char(0xC0 | (p[0] >> 6));
            *out++ = char(0x80 | (p[0] & 0x3F));
            return 1;
        }
        std::memcpy(out, p, std::size_t(length));
        out += length;
        return std::size_t(length);
    }

} // namespace

QByteArray shownText(std::string_view bytes, LineBreaks breaks)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const bool window = breaks == LineBreaks::Window;
    // Plain ASCII without a CR, the common case for all but the text, is the text already.
    const bool plain = std::all_of(
        p, p + size, [&](unsigned char c) { return c < 0x80 && !(window && c == '\r'); });
    // Empty input counts as plain too, so the loop below has at least one byte to work on.
    if (plain)
        return QByteArray(bytes.data(), qsizetype(size));
    // Each byte gives at most two.
    QByteArray text(qsizetype(size) * 2 + 16, Qt::Uninitialized);
    char* out = text.data();
    std::size_t i = 0;
    while (i < size) {
#ifdef __SSE2__
        // Sixteen bytes at a time while they are ASCII; up to the next CR.
        if (i + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int high = _mm_movemask_epi8(block);
            const int crs
                = window ? _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))) : 0;
            // Each byte before the block gave two at most: the buffer holds the block.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            // One bit for each byte that ends the run, the lowest bit for the first byte. If the
            // block starts with "Dear" and a CR, bit 4 is the lowest set and run is 4. The count
            // of trailing zeros is undefined for 0, hence the test.
            const int stops = high | crs;
            const std::size_t run = stops ? std::size_t(__builtin_ctz(unsigned(stops))) : 16;
            // The store wrote all sixteen bytes, but out moves only past the run: what lies beyond
            // is overwritten by later writes or cut off by truncate.
            out += run;
            i += run;
            // After a shorter run p[i] is the byte that ended it. The step below consumes at least
            // one byte, so a run of 0 can't stall the loop.
            if (run == 16)
                continue;
        }
#endif
        if (window && p[i] == '\r') {
            *out++ = '\n';
            // The LF of a pair is skipped with its CR, so CR CR LF gives two line ends, not three.
            i += i + 1 < size && p[i + 1] == '\n' ? 2 : 1;
        } else {
            i += appendShown(p + i, size - i, out);
        }
    }
    text.truncate(out - text.constData());
    return text;
}

namespace {

    MailFields shownFields(const mailtext::LetterScan& scan)
    {
        // The values below go by position, so their order has to match MailFields. Only the body
        // has its line ends changed.
        const auto field
            = [](std::string_view bytes) { return shownText(bytes, LineBreaks::AsTheyStand); };
        return { field(scan.Date), field(scan.To), field(scan.CC), field(scan.Subject),
            field(scan.From), field(scan.AttachedFile), shownText(scan.Body, LineBreaks::Window) };
    }

    QString text(QByteArrayView bytes)
    {
        return QString::fromUtf8(shownText(
            std::string_view(bytes.data(), std::size_t(bytes.size())), LineBreaks::AsTheyStand));
    }

    // The file that an Attached File field names, on this machine: a path of its own, or
    // a path on a drive of Wine's ("C:\Letters\report.doc"), found through the drive
    // letters of the prefix ($WINEPREFIX, else ~/.wine).
    QString localAttachmentPath(const QString& field)
    {
        // "C:\Letters\report.doc" becomes ~/.wine/dosdevices/c:/Letters/report.doc when WINEPREFIX
        // is unset or empty. "C:report.doc", with no slash after the colon, doesn't count as a
        // drive path and is returned unchanged.
        const bool drivePath = field.size() >= 3 && field[0].isLetter()
            && field[1] == QLatin1Char(':')
            && (field[2] == QLatin1Char('\\') || field[2] == QLatin1Char('/'));
        if (!drivePath)
            return field;
        QString prefix = QString::fromLocal8Bit(qgetenv("WINEPREFIX"));
        if (prefix.isEmpty())
            prefix = QDir::homePath() + QStringLiteral("/.wine");
        QString rest = field.mid(3);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return prefix + QStringLiteral("/dosdevices/") + field[0].toLower() + QStringLiteral(":/")
            + rest;
    }

    QByteArray fileNameOf(const QString& field)
    {
        // Without a separator both searches give -1, and mid(0) keeps the whole field.
        const qsizetype slash
            = std::max(field.lastIndexOf(QLatin1Char('/')), field.lastIndexOf(QLatin1Char('\\')));
        return field.mid(slash + 1).toUtf8();
    }

    QByteArray place(const archive::ArchiveEntry* entry)
    {
        if (!entry)
            return {};
        return ": entry at line " + QByteArray::number(qint64(entry->line)) + " (byte "
            + QByteArray::number(qint64(entry->offset)) + ')';
    }

    // Marks the whole result as failed, so a problem that costs no message, such as a missing
    // attachment, must not be reported through here.
    void report(FileMessages& result, const char* path, int err,
        const archive::ArchiveEntry* entry = nullptr, const char* why = nullptr)
    {
        result.notes += QByteArray("postlyne-letter: ") + path + place(entry) + ": error "
            + QByteArray::number(err) + " (" + (why ? why : exportErrorText(err)) + ")\n";
        result.failed = true;
    }

} // namespace

FileMessages FileExporter::exportFile(const char* path)
{
    FileRead read = readFile(path);
    if (!read.archive)
        return read.messages;
    FileMessages messages = exportEntries(path, *read.archive, 0, read.archive->entries.size());
    // exportEntries leaves bytesRead at 0, so the count is carried over from the read.
    messages.bytesRead = read.messages.bytesRead;
    return messages;
}

FileRead FileExporter::readFile(const char* path)
{
    FileRead read;
    FileMessages& result = read.messages;
    std::string_view bytes;
    if (int err = m_reader.read(path, bytes)) {
        report(result, path, err);
        return read;
    }
    result.bytesRead = qint64(bytes.size());
    const auto fileTime = [&] {
        platform::FileInfo info;
        m_fs->info(QFile::decodeName(path), info);
        return info.modified;
    };
    if (!archive::isArchive(bytes)) {
        scanLetterFile(path, bytes, m_scan);
        exportScan(path, nullptr, fileTime, result);
        return read;
    }
    // The reader's buffer would take the next file: the archive keeps it.
    auto archive = std::make_shared<ArchiveFile>();
    archive->bytes = m_reader.takeBuffer();
    // The entries are views, so the split must run on the buffer in its final place, inside the
    // ArchiveFile, after takeBuffer.
    const std::string_view kept = archive->bytes.view();
    archive->entries = archive::splitArchive(QByteArrayView(kept.data(), qsizetype(kept.size())));
    archive->modified = fileTime();
    read.archive = std::move(archive);
    return read;
}

// The range from first to first + count must lie within the entries; it isn't checked here. With
// first 100 and count 50, entries 100 to 149 are exported, in archive order.
FileMessages FileExporter::exportEntries(
    const char* path, const ArchiveFile& archive, qsizetype first, qsizetype count)
{
    FileMessages result;
    for (qsizetype i = first; i < first + count; ++i) {
        const archive::ArchiveEntry& entry = archive.entries[i];
        if (entry.cut) {
            report(result, path, platform::ErrInputPastEndOfFile, &entry,
                "the archive ends inside the letter; it was cut short when it was archived");
            continue;
        }
        const bool incoming = entry.kind == archive::EntryKind::Incoming;
        mailtext::scanLetter(
            std::string_view(entry.letter.data(), std::size_t(entry.letter.size())),
            mailtext::Extent::WholeFile,
            incoming ? mailtext::LetterSource::Received : mailtext::LetterSource::OwnQueueFile,
            m_scan);
        exportScan(
            path, &entry,
            [&] {
                // Only incoming entries use their archived date. Other kinds, and dates that don't
                // parse, fall back to the archive's own modification time.
                const QDateTime archived
                    = incoming ? parseLetterDate(text(entry.archived)) : QDateTime();
                return archived.isValid() ? archived : archive.modified;
            },
            result);
    }
    return result;
}

void FileExporter::exportScan(const char* path, const archive::ArchiveEntry* entry,
    const std::function<QDateTime()>& time, FileMessages& result)
{
    // Every outcome except Letter is reported as input that ended too early, and no message is
    // added.
    if (m_scan.outcome != mailtext::LetterScan::Outcome::Letter) {
        report(result, path, platform::ErrInputPastEndOfFile, entry);
        return;
    }
    const MailFields fields = shownFields(m_scan);
    Attachment attachment;
    // An empty field skips the read, so it causes no warning. If the read fails, the message is
    // still built, with a null attachment.
    const bool attached = !fields.AttachedFile.isEmpty()
        && readAttachment(path, entry, QString::fromUtf8(fields.AttachedFile), attachment, result);
    result.messages.append(m_builder.build(fields, time, attached ? &attachment : nullptr));
}

// The attached file as the message's part; a warning and false when it cannot be read,
// and the message only names it.
bool FileExporter::readAttachment(const char* path, const archive::ArchiveEntry* entry,
    const QString& field, Attachment& attachment, FileMessages& result)
{
    const QString local = localAttachmentPath(field);
    if (int err = m_fs->readAll(local, attachment.bytes)) {
        // The note is written directly and not through report, so failed stays as it was.
        result.notes += QByteArray("postlyne-letter: ") + path + place(entry)
            + ": warning: the attached file " + field.toLocal8Bit() + " cannot be read (error "
            + QByteArray::number(err) + ", " + exportErrorText(err)
            + "); the message only names it\n";
        return false;
    }
    // The name comes from the field as the letter gives it, while the type is worked out from the
    // local path and the bytes read.
    attachment.name = fileNameOf(field);
    attachment.contentType
        = m_mimeTypes.mimeTypeForFileNameAndData(local, attachment.bytes).name().toLatin1();
    return true;
}

} // namespace lettertool

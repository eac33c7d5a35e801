#include "ExportCommand.h"

#include "LetterDate.h"
#include "LetterReading.h"
#include "Mailboxes.h"
#include "WholeFileReader.h"

#include "archive/ArchiveEntries.h"
#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "store/Utf8Sequence.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace lettertool {

const char ExportUsage[]
    = "usage: postlyne-letter export --mbox [-o FILE [--append]] FILE...\n"
      "       postlyne-letter export --maildir DIR FILE...\n"
      "\n"
      "Exports letter files and archive files (inmail.txt, outmail.txt), every letter of\n"
      "an archive as one message, read as Postlyne reads them; a letter's attached file\n"
      "goes with it as a MIME part when it can be read.\n"
      "\n"
      "--mbox writes an mbox to standard output, or with -o into FILE: FILE is replaced\n"
      "by the new mbox once it is complete (an export that fails leaves it as it was),\n"
      "or with --append the messages are added at its end. Prefer -o to a redirection:\n"
      "an export to standard output that is cut short cannot be told from a whole one.\n"
      "--maildir delivers into the Maildir DIR, made with its parents and its tmp/, new/\n"
      "and cur/ where missing. A letter whose message is in DIR already is not delivered\n"
      "again, so that running an export again, also after a failed one, is safe.\n"
      "\n"
      "A file or archive entry that cannot be read is reported on standard error with its\n"
      "error number (62: the letter ends inside its header lines, or the archive inside\n"
      "the letter) and its place in the archive; the others are exported all the same.\n"
      "\n"
      "Exit status: 0 when every letter was exported, 1 when any was not, 2 for bad usage.\n";

namespace {

    int badUsage(const char* why)
    {
        std::fprintf(stderr, "postlyne-letter: %s\n%s", why, ExportUsage);
        return 2;
    }

    const char* errorText(int err)
    {
        switch (err) {
        case platform::ErrFileNotFound:
            return "file not found";
        case platform::ErrPathNotFound:
            return "path not found";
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

    // The count on standard error, for an export long enough to wait for: shown only on
    // a terminal, after the first second, a few times a second.
    class Progress {
    public:
        Progress()
            : m_terminal(::isatty(STDERR_FILENO) == 1)
        {
            m_clock.start();
        }

        void exported()
        {
            ++m_count;
            if (!m_terminal || m_clock.elapsed() < 1000 || m_clock.elapsed() - m_shownAt < 200)
                return;
            m_shownAt = m_clock.elapsed();
            std::fprintf(stderr, "\rpostlyne-letter: %lld letters exported", m_count);
            m_onScreen = true;
        }

        // Ends the count's line, so that a message or the shell's prompt gets a line of its own.
        void breakLine()
        {
            if (m_onScreen)
                std::fputc('\n', stderr);
            m_onScreen = false;
        }

        void finish()
        {
            if (m_shownAt > 0)
                std::fprintf(stderr, "\rpostlyne-letter: %lld letters exported\n", m_count);
            m_onScreen = false;
        }

    private:
        bool m_terminal;
        QElapsedTimer m_clock;
        qint64 m_shownAt = 0;
        long long m_count = 0;
        bool m_onScreen = false;
    };

    enum class LineBreaks { AsTheyStand, Window };

    // The letter bytes as the UTF-8 of the text Postlyne shows: valid UTF-8 as it stands,
    // any other byte as its Latin-1 character; with Window line breaks CR LF and a lone
    // CR become '\n', as in the read window.
    QByteArray shownText(std::string_view bytes, LineBreaks breaks)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::ptrdiff_t size = std::ptrdiff_t(bytes.size());
        // Plain ASCII without a CR, the common case, is the text already.
        const bool plain = std::all_of(p, p + size, [](unsigned char c) { return c < 0x80; })
            && (breaks == LineBreaks::AsTheyStand || !std::memchr(p, '\r', bytes.size()));
        if (plain)
            return QByteArray(bytes.data(), qsizetype(size));
        QByteArray text(qsizetype(size) * 2, Qt::Uninitialized);
        char* out = text.data();
        for (std::ptrdiff_t i = 0; i < size;) {
            const unsigned char c = p[i];
            if (c == '\r' && breaks == LineBreaks::Window) {
                *out++ = '\n';
                i += i + 1 < size && p[i + 1] == '\n' ? 2 : 1;
                continue;
            }
            char32_t codePoint = 0;
            const int length = c < 0x80 ? 1 : store::validUtf8Sequence(p + i, size - i, codePoint);
            if (length == 0) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
                ++i;
            } else {
                std::memcpy(out, p + i, size_t(length));
                out += length;
                i += length;
            }
        }
        text.truncate(out - text.constData());
        return text;
    }

    MailFields shownFields(const mailtext::LetterScan& scan)
    {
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
        const qsizetype slash
            = std::max(field.lastIndexOf(QLatin1Char('/')), field.lastIndexOf(QLatin1Char('\\')));
        return field.mid(slash + 1).toUtf8();
    }

    class Export {
    public:
        Export(platform::FileSystem& fs, MailboxWriter& mailbox)
            : m_fs(fs)
            , m_mailbox(mailbox)
        {
        }

        // False once the mailbox can take no more.
        bool exportFile(const char* path)
        {
            std::string_view bytes;
            if (int err = m_reader.read(path, bytes)) {
                report(path, err);
                return true;
            }
            platform::FileInfo info;
            m_fs.info(QFile::decodeName(path), info);
            if (!archive::isArchive(bytes)) {
                scanLetterFile(path, bytes, m_scan);
                return exportScan(path, nullptr, info.modified);
            }
            for (const archive::ArchiveEntry& entry : archive::splitArchive(bytes)) {
                if (entry.cut) {
                    report(path, platform::ErrInputPastEndOfFile, &entry,
                        "the archive ends inside the letter; it was cut short when it was "
                        "archived");
                    continue;
                }
                const bool incoming = entry.kind == archive::EntryKind::Incoming;
                mailtext::scanLetter(
                    std::string_view(entry.letter.data(), std::size_t(entry.letter.size())),
                    mailtext::Extent::WholeFile,
                    incoming ? mailtext::LetterSource::Received
                             : mailtext::LetterSource::OwnQueueFile,
                    m_scan);
                const QDateTime archived
                    = incoming ? parseLetterDate(text(entry.archived)) : QDateTime();
                if (!exportScan(path, &entry, archived.isValid() ? archived : info.modified))
                    return false;
            }
            return true;
        }

        int status() const { return m_status; }
        long long exported() const { return m_exported; }
        void finish() { m_progress.finish(); }

    private:
        bool exportScan(const char* path, const archive::ArchiveEntry* entry, const QDateTime& time)
        {
            if (m_scan.outcome != mailtext::LetterScan::Outcome::Letter) {
                report(path, platform::ErrInputPastEndOfFile, entry);
                return true;
            }
            const MailFields fields = shownFields(m_scan);
            Attachment attachment;
            const bool attached = !fields.AttachedFile.isEmpty()
                && readAttachment(path, entry, QString::fromUtf8(fields.AttachedFile), attachment);
            // The mailbox keeps its error for finish(), which reports it.
            if (m_mailbox.deliver(
                    m_builder.build(fields, time, attached ? &attachment : nullptr))) {
                m_status = 1;
                return false;
            }
            ++m_exported;
            m_progress.exported();
            return true;
        }

        // The attached file as the message's part; a warning and false when it cannot be
        // read, and the message only names it.
        bool readAttachment(const char* path, const archive::ArchiveEntry* entry,
            const QString& field, Attachment& attachment)
        {
            const QString local = localAttachmentPath(field);
            if (int err = m_fs.readAll(local, attachment.bytes)) {
                m_progress.breakLine();
                std::fprintf(stderr,
                    "postlyne-letter: %s%s: warning: the attached file %s cannot be read "
                    "(error %d, %s); the message only names it\n",
                    path, place(entry).constData(), field.toLocal8Bit().constData(), err,
                    errorText(err));
                return false;
            }
            attachment.name = fileNameOf(field);
            attachment.contentType
                = m_mimeTypes.mimeTypeForFileNameAndData(local, attachment.bytes).name().toLatin1();
            return true;
        }

        static QByteArray place(const archive::ArchiveEntry* entry)
        {
            if (!entry)
                return {};
            return ": entry at line " + QByteArray::number(qint64(entry->line)) + " (byte "
                + QByteArray::number(qint64(entry->offset)) + ')';
        }

        void report(const char* path, int err, const archive::ArchiveEntry* entry = nullptr,
            const char* why = nullptr)
        {
            m_progress.breakLine();
            std::fprintf(stderr, "postlyne-letter: %s%s: error %d (%s)\n", path,
                place(entry).constData(), err, why ? why : errorText(err));
            m_status = 1;
        }

        platform::FileSystem& m_fs;
        MailboxWriter& m_mailbox;
        WholeFileReader m_reader;
        mailtext::LetterScan m_scan;
        MailMessageBuilder m_builder;
        QMimeDatabase m_mimeTypes;
        Progress m_progress;
        int m_status = 0;
        long long m_exported = 0;
    };

    struct Options {
        enum class Target { None, Mbox, Maildir } target = Target::None;
        const char* output = nullptr;
        const char* maildir = nullptr;
        bool append = false;
        // The first letter file's index.
        int first = 0;
    };

    // -1 when the command is to go on with `options`, else the exit status to end with.
    int parseOptions(int argc, char** argv, Options& options)
    {
        using Target = Options::Target;
        int& first = options.first;
        for (; first < argc; ++first) {
            const char* arg = argv[first];
            if (std::strcmp(arg, "--") == 0) {
                ++first;
                break;
            }
            if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
                std::fputs(ExportUsage, stdout);
                return 0;
            }
            if (std::strcmp(arg, "--mbox") == 0 || std::strcmp(arg, "--maildir") == 0) {
                if (options.target != Target::None)
                    return badUsage("give either --mbox or --maildir, once");
                options.target = std::strcmp(arg, "--mbox") == 0 ? Target::Mbox : Target::Maildir;
                if (options.target == Target::Maildir) {
                    if (++first >= argc)
                        return badUsage("--maildir needs a directory");
                    options.maildir = argv[first];
                }
                continue;
            }
            if (std::strcmp(arg, "-o") == 0) {
                if (options.output || ++first >= argc)
                    return badUsage("-o needs one file name");
                options.output = argv[first];
                continue;
            }
            if (std::strcmp(arg, "--append") == 0) {
                options.append = true;
                continue;
            }
            if (arg[0] == '-' && arg[1] != '\0')
                return badUsage("unknown option");
            break;
        }
        if (options.target == Target::None)
            return badUsage("give --mbox or --maildir");
        if (options.output && options.target != Target::Mbox)
            return badUsage("-o goes with --mbox");
        if (options.append && !options.output)
            return badUsage("--append goes with --mbox -o FILE");
        if (first >= argc)
            return badUsage("no letter file given");
        return -1;
    }

    // True when the file `output` is one of the files to export (by any of its names).
    bool isAnInput(const char* output, char** inputs, int count)
    {
        const QString target = QFileInfo(QFile::decodeName(output)).canonicalFilePath();
        if (target.isEmpty())
            return false;
        for (int i = 0; i < count; ++i) {
            if (QFileInfo(QFile::decodeName(inputs[i])).canonicalFilePath() == target)
                return true;
        }
        return false;
    }

    // The mailbox that `options` name, or nullptr after the error has been reported.
    std::unique_ptr<MailboxWriter> openMailbox(const Options& options)
    {
        std::unique_ptr<MailboxWriter> mailbox;
        if (options.target == Options::Target::Mbox && !options.output)
            return mboxToDescriptor(STDOUT_FILENO);
        const char* target = options.output ? options.output : options.maildir;
        const int err = options.output ? openMboxFile(QFile::decodeName(options.output),
                            options.append ? MboxFile::Append : MboxFile::Replace, mailbox)
                                       : openMaildir(QFile::decodeName(options.maildir), mailbox);
        if (err)
            std::fprintf(
                stderr, "postlyne-letter: %s: error %d (%s)\n", target, err, errorText(err));
        return mailbox;
    }

    // What a failed write left, and whether to run again.
    void reportWriteFailure(int err, const Options& options, const MailboxWriter& mailbox)
    {
        std::fprintf(
            stderr, "postlyne-letter: writing the export: error %d (%s); ", err, errorText(err));
        if (options.maildir) {
            std::fprintf(stderr,
                "%lld letters were delivered into %s before it. Running the export again is "
                "safe: it delivers only the letters that are missing.\n",
                mailbox.delivered(), options.maildir);
        } else if (options.output) {
            std::fprintf(stderr, "%s is left as it was.\n", options.output);
        } else {
            std::fprintf(stderr,
                "the mbox on standard output is incomplete after %lld whole letters. Export "
                "with -o FILE for an mbox that is whole or not written at all.\n",
                mailbox.delivered());
        }
    }

} // namespace

int exportCommand(int argc, char** argv)
{
    Options options;
    if (int status = parseOptions(argc, argv, options); status >= 0)
        return status;
    char** inputs = argv + options.first;
    const int count = argc - options.first;
    // The mbox replaces its file only at the end; an archive read into it would be gone.
    if (options.output && isAnInput(options.output, inputs, count))
        return badUsage("-o names one of the files to export");

    const std::unique_ptr<MailboxWriter> mailbox = openMailbox(options);
    if (!mailbox)
        return 1;

    // Without TZ the C library looks at /etc/localtime again on every local-time
    // conversion, a dozen times a letter; naming the same file once spares that.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 1);
    // The file layer of its own, not platform::files(): that one brings the program's
    // window backends along, which would cost the letter tool a slower start.
    const std::unique_ptr<platform::FileSystem> fs = platform::createPosixFileSystem();
    Export run(*fs, *mailbox);
    for (int i = 0; i < count && run.exportFile(inputs[i]); ++i) { }
    run.finish();
    int status = run.status();
    // A run in which every file failed (a mistyped name, say) leaves the mbox file as it was.
    if (options.output && run.exported() == 0 && status != 0) {
        std::fprintf(
            stderr, "postlyne-letter: nothing exported; %s is left as it was\n", options.output);
        return status;
    }
    if (int err = mailbox->finish()) {
        reportWriteFailure(err, options, *mailbox);
        return 1;
    }
    if (mailbox->alreadyThere() > 0) {
        std::fprintf(stderr,
            "postlyne-letter: %lld letters were in %s already and were not delivered again\n",
            mailbox->alreadyThere(), options.maildir);
    }
    return status;
}

} // namespace lettertool

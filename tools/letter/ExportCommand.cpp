#include "ExportCommand.h"

#include "LetterDate.h"
#include "LetterReading.h"
#include "Mailboxes.h"
#include "WholeFileReader.h"

#include "archive/ArchiveEntries.h"
#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "store/LetterText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace lettertool {

const char ExportUsage[]
    = "usage: postlyne-letter export --mbox [-o FILE] FILE...\n"
      "       postlyne-letter export --maildir DIR FILE...\n"
      "\n"
      "Exports letter files and archive files (inmail.txt, outmail.txt), every letter of\n"
      "an archive as one message, read as Postlyne reads them. --mbox writes an mbox in\n"
      "the mboxrd form to standard output, or replaces FILE once it is complete; --maildir\n"
      "delivers into the Maildir DIR, made with its tmp/, new/ and cur/ where missing.\n"
      "\n"
      "A file or archive entry that cannot be read is reported on standard error with its\n"
      "error number (62: the letter ends inside its header lines) and its place in the\n"
      "archive; the others are exported all the same.\n"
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

    QString text(QByteArrayView bytes)
    {
        return store::letterString(QByteArray::fromRawData(bytes.data(), bytes.size()));
    }

    // The fields as Postlyne shows them: text by the letter files' rule, and the letter
    // text with the line breaks of the window.
    store::LetterRecord shownLetter(const mailtext::LetterScan& scan)
    {
        store::LetterRecord letter;
        letter.Date = text(scan.Date);
        letter.To = text(scan.To);
        letter.CC = text(scan.CC);
        letter.Subject = text(scan.Subject);
        letter.From = text(scan.From);
        letter.AttachedFile = text(scan.AttachedFile);
        letter.Body = store::windowLineEnds(text(scan.Body));
        return letter;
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
            // The mailbox keeps its error for finish(), which reports it.
            if (m_mailbox.deliver(buildMailMessage(shownLetter(m_scan), time))) {
                m_status = 1;
                return false;
            }
            ++m_exported;
            m_progress.exported();
            return true;
        }

        void report(const char* path, int err, const archive::ArchiveEntry* entry = nullptr)
        {
            m_progress.breakLine();
            if (entry)
                std::fprintf(stderr,
                    "postlyne-letter: %s: entry at line %lld (byte %lld): error %d (%s)\n", path,
                    static_cast<long long>(entry->line), static_cast<long long>(entry->offset), err,
                    errorText(err));
            else
                std::fprintf(
                    stderr, "postlyne-letter: %s: error %d (%s)\n", path, err, errorText(err));
            m_status = 1;
        }

        platform::FileSystem& m_fs;
        MailboxWriter& m_mailbox;
        WholeFileReader m_reader;
        mailtext::LetterScan m_scan;
        Progress m_progress;
        int m_status = 0;
        long long m_exported = 0;
    };

    struct Options {
        enum class Target { None, Mbox, Maildir } target = Target::None;
        const char* output = nullptr;
        const char* maildir = nullptr;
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
            if (arg[0] == '-' && arg[1] != '\0')
                return badUsage("unknown option");
            break;
        }
        if (options.target == Target::None)
            return badUsage("give --mbox or --maildir");
        if (options.output && options.target != Target::Mbox)
            return badUsage("-o goes with --mbox");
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
    std::unique_ptr<MailboxWriter> openMailbox(platform::FileSystem& fs, const Options& options)
    {
        if (options.target == Options::Target::Mbox) {
            return options.output ? mboxToFile(fs, QFile::decodeName(options.output))
                                  : mboxToDescriptor(STDOUT_FILENO);
        }
        std::unique_ptr<MailboxWriter> mailbox;
        if (int err = openMaildir(fs, QFile::decodeName(options.maildir), mailbox)) {
            std::fprintf(stderr, "postlyne-letter: %s: error %d (%s)\n", options.maildir, err,
                errorText(err));
        }
        return mailbox;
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

    // The file layer of its own, not platform::files(): that one brings the program's
    // window backends along, which would cost the letter tool a slower start.
    const std::unique_ptr<platform::FileSystem> fs = platform::createPosixFileSystem();
    const std::unique_ptr<MailboxWriter> mailbox = openMailbox(*fs, options);
    if (!mailbox)
        return 1;

    // Without TZ the C library looks at /etc/localtime again on every local-time
    // conversion, a dozen times a letter; naming the same file once spares that.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 1);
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
        std::fprintf(
            stderr, "postlyne-letter: writing the export: error %d (%s)\n", err, errorText(err));
        status = 1;
    }
    return status;
}

} // namespace lettertool

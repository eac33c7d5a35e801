#include "ExportCommand.h"

#include "FileExport.h"
#include "Mailboxes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <malloc.h>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

    // The files are read and their messages built on a few threads, letter files in
    // batches of about a megabyte and an archive's entries in parts of about as much,
    // and delivered in the order of the files by this one: the digest of every letter's
    // bytes alone costs about four times their reading.
    class ParallelExport {
    public:
        ParallelExport(char* const* paths, int count, MailboxWriter& mailbox)
            : m_paths(paths)
            , m_count(count)
            , m_mailbox(mailbox)
        {
        }

        // Exports every file; false when the mailbox could take no more.
        bool run()
        {
            const unsigned threads
                = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, MostThreads);
            std::vector<std::thread> workers;
            for (unsigned i = 0; i < threads; ++i) {
                try {
                    workers.emplace_back(&ParallelExport::work, this);
                } catch (const std::system_error&) {
                    break; // those that started do the work
                }
            }
            const bool delivered = workers.empty() ? deliverAlone() : deliverInOrder();
            {
                const std::lock_guard lock(m_mutex);
                m_stopped = true;
            }
            m_workChanged.notify_all();
            for (std::thread& worker : workers)
                worker.join();
            m_progress.finish();
            return delivered;
        }

        bool failed() const { return m_failed; }
        long long exported() const { return m_exported; }

    private:
        static constexpr unsigned MostThreads = 6;
        // Bytes of files read whose messages may wait to be delivered.
        static constexpr qint64 AheadBytes = qint64(48) << 20;
        static constexpr qint64 PartBytes = qint64(1) << 20;
        static constexpr int MostFilesInABatch = 256;
        static constexpr qsizetype MostEntriesInAPart = 256;

        // Entries of an archive that one thread exports.
        struct Part {
            int file = 0;
            int number = 0;
            std::shared_ptr<const ArchiveFile> archive;
            qsizetype first = 0;
            qsizetype count = 0;
        };

        // A file or a part too large for the memory there is is reported like a file that
        // cannot be read.
        template <typename Export> static FileMessages orReport(const char* path, Export run)
        {
            try {
                return run();
            } catch (const std::bad_alloc&) {
                FileMessages messages;
                messages.notes = QByteArray("postlyne-letter: ") + path + ": out of memory\n";
                messages.failed = true;
                return messages;
            }
        }

        void work()
        {
            FileExporter exporter;
            for (;;) {
                std::optional<Part> part;
                int first = 0;
                int files = 0;
                {
                    std::unique_lock lock(m_mutex);
                    // Parts first: the delivery waits for them.
                    m_workChanged.wait(lock, [&] {
                        return m_stopped || !m_parts.empty() || m_nextFile == m_count
                            || m_bytesAhead < AheadBytes;
                    });
                    if (m_stopped || (m_parts.empty() && m_nextFile == m_count))
                        return;
                    if (!m_parts.empty()) {
                        part = std::move(m_parts.front());
                        m_parts.pop_front();
                    } else {
                        const qint64 perFile = m_filesRead > 0
                            ? std::max<qint64>(1, m_bytesRead / m_filesRead)
                            : PartBytes;
                        first = m_nextFile;
                        files = int(std::min<qint64>(m_count - first,
                            std::clamp<qint64>(PartBytes / perFile, 1, MostFilesInABatch)));
                        m_nextFile += files;
                    }
                }
                if (part) {
                    const char* path = m_paths[part->file];
                    publish(part->file, part->number, orReport(path, [&] {
                        return exporter.exportEntries(
                            path, *part->archive, part->first, part->count);
                    }));
                    continue;
                }
                for (int file = first; file < first + files; ++file)
                    exportFile(exporter, file);
            }
        }

        // A letter file's messages, or an archive's entries in parts, the first of them
        // exported here and the others left to whichever thread takes them.
        void exportFile(FileExporter& exporter, int file)
        {
            const char* path = m_paths[file];
            FileRead read;
            read.messages = orReport(path, [&] {
                read = exporter.readFile(path);
                return read.messages;
            });
            std::vector<Part> parts;
            if (read.archive) {
                const QList<archive::ArchiveEntry>& entries = read.archive->entries;
                for (qsizetype i = 0; i < entries.size() || parts.empty();) {
                    Part part { file, int(parts.size()), read.archive, i, 0 };
                    for (qint64 bytes = 0;
                         i < entries.size() && bytes < PartBytes && part.count < MostEntriesInAPart;
                         ++i, ++part.count)
                        bytes += entries[i].letter.size();
                    parts.push_back(std::move(part));
                }
            }
            {
                const std::lock_guard lock(m_mutex);
                m_partCount.emplace(file, std::max<int>(1, int(parts.size())));
                m_fileBytes.emplace(file, read.messages.bytesRead);
                m_bytesAhead += read.messages.bytesRead;
                m_bytesRead += read.messages.bytesRead;
                ++m_filesRead;
                for (std::size_t i = 1; i < parts.size(); ++i)
                    m_parts.push_back(std::move(parts[i]));
            }
            m_workChanged.notify_all();
            if (parts.empty()) {
                publish(file, 0, std::move(read.messages));
                return;
            }
            publish(file, 0, orReport(path, [&] {
                return exporter.exportEntries(path, *parts[0].archive, 0, parts[0].count);
            }));
        }

        void publish(int file, int part, FileMessages messages)
        {
            {
                const std::lock_guard lock(m_mutex);
                m_done.emplace(std::pair { file, part }, std::move(messages));
            }
            m_partDone.notify_one();
        }

        // The messages of the part of `file`, once a thread has them; nothing past the
        // file's last part.
        std::optional<FileMessages> takeExported(int file, int part)
        {
            std::unique_lock lock(m_mutex);
            m_partDone.wait(lock, [&] {
                const auto parts = m_partCount.find(file);
                return parts != m_partCount.end()
                    && (part >= parts->second || m_done.count({ file, part }) > 0);
            });
            if (part >= m_partCount[file]) {
                m_bytesAhead -= m_fileBytes[file];
                m_partCount.erase(file);
                m_fileBytes.erase(file);
                lock.unlock();
                m_workChanged.notify_all();
                return std::nullopt;
            }
            const auto done = m_done.find({ file, part });
            FileMessages messages = std::move(done->second);
            m_done.erase(done);
            return messages;
        }

        bool deliverInOrder()
        {
            for (int file = 0; file < m_count; ++file) {
                for (int part = 0;; ++part) {
                    const std::optional<FileMessages> messages = takeExported(file, part);
                    if (!messages)
                        break;
                    if (!deliver(*messages))
                        return false;
                }
            }
            return true;
        }

        // When no thread could be started: each file exported and delivered in turn.
        bool deliverAlone()
        {
            FileExporter exporter;
            for (int file = 0; file < m_count; ++file) {
                const char* path = m_paths[file];
                if (!deliver(orReport(path, [&] { return exporter.exportFile(path); })))
                    return false;
            }
            return true;
        }

        bool deliver(const FileMessages& messages)
        {
            if (!messages.notes.isEmpty()) {
                m_progress.breakLine();
                std::fputs(messages.notes.constData(), stderr);
            }
            m_failed = m_failed || messages.failed;
            for (const MailMessage& message : messages.messages) {
                // The mailbox keeps its error for finish(), which reports it.
                if (m_mailbox.deliver(message))
                    return false;
                ++m_exported;
                m_progress.exported();
            }
            return true;
        }

        char* const* m_paths;
        const int m_count;
        MailboxWriter& m_mailbox;
        Progress m_progress;
        bool m_failed = false;
        long long m_exported = 0;

        std::mutex m_mutex;
        // A part to take, a file to read, or the end.
        std::condition_variable m_workChanged;
        std::condition_variable m_partDone;
        std::deque<Part> m_parts;
        std::map<std::pair<int, int>, FileMessages> m_done;
        std::map<int, int> m_partCount; // of the files read and not yet delivered
        std::map<int, qint64> m_fileBytes;
        int m_nextFile = 0;
        qint64 m_bytesAhead = 0;
        qint64 m_bytesRead = 0;
        int m_filesRead = 0;
        bool m_stopped = false;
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
                stderr, "postlyne-letter: %s: error %d (%s)\n", target, err, exportErrorText(err));
        return mailbox;
    }

    // What a failed write left, and whether to run again.
    void reportWriteFailure(int err, const Options& options, const MailboxWriter& mailbox)
    {
        std::fprintf(stderr, "postlyne-letter: writing the export: error %d (%s); ", err,
            exportErrorText(err));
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
    // Letters of megabytes come and go by the thousand: their memory is kept for the next
    // ones instead of being handed back to the system and faulted in again each time.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
    ParallelExport run(inputs, count, *mailbox);
    const bool delivered = run.run();
    int status = run.failed() || !delivered ? 1 : 0;
    // A run in which every file failed (a mistyped name, say) leaves the mbox file as it was.
    if (options.output && delivered && run.exported() == 0 && status != 0) {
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

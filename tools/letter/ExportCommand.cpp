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

    // The files are read and their messages built on a few threads, in batches of files
    // of about a megabyte, and delivered in the order of the files by this one: the
    // digest of every letter's bytes alone costs about four times their reading.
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
            const bool delivered = deliverInOrder(workers.empty());
            {
                const std::lock_guard lock(m_mutex);
                m_stopped = true;
            }
            m_batchTaken.notify_all();
            for (std::thread& worker : workers)
                worker.join();
            m_progress.finish();
            return delivered;
        }

        bool failed() const { return m_failed; }
        long long exported() const { return m_exported; }

    private:
        static constexpr unsigned MostThreads = 6;
        // Batches whose messages may wait to be delivered.
        static constexpr long Ahead = 3 * long(MostThreads);
        static constexpr qint64 BatchBytes = qint64(1) << 20;
        static constexpr int MostFilesInABatch = 256;

        struct Batch {
            int first = 0;
            int files = 0;
        };

        // A file too large for the memory there is is reported like any that cannot be read.
        static FileMessages exportOrReport(FileExporter& exporter, const char* path)
        {
            try {
                return exporter.exportFile(path);
            } catch (const std::bad_alloc&) {
                FileMessages messages;
                messages.notes = QByteArray("postlyne-letter: ") + path + ": out of memory\n";
                messages.failed = true;
                return messages;
            }
        }

        // The next batch to export, or false once all are taken or the export stopped.
        bool takeBatch(long& number, Batch& batch)
        {
            std::unique_lock lock(m_mutex);
            m_batchTaken.wait(lock, [&] {
                return m_stopped || m_nextFile == m_count
                    || m_nextBatch - m_deliveredBatches < Ahead;
            });
            if (m_stopped || m_nextFile == m_count)
                return false;
            const qint64 perFile
                = m_filesRead > 0 ? std::max<qint64>(1, m_bytesRead / m_filesRead) : BatchBytes;
            batch.first = m_nextFile;
            batch.files = int(std::min<qint64>(m_count - m_nextFile,
                std::clamp<qint64>(BatchBytes / perFile, 1, MostFilesInABatch)));
            m_nextFile += batch.files;
            number = m_nextBatch++;
            return true;
        }

        void work()
        {
            FileExporter exporter;
            long number = 0;
            Batch batch;
            while (takeBatch(number, batch)) {
                std::vector<FileMessages> exported;
                qint64 bytes = 0;
                for (int i = batch.first; i < batch.first + batch.files; ++i) {
                    exported.push_back(exportOrReport(exporter, m_paths[i]));
                    bytes += exported.back().bytesRead;
                }
                {
                    const std::lock_guard lock(m_mutex);
                    m_done.emplace(number, std::move(exported));
                    m_bytesRead += bytes;
                    m_filesRead += batch.files;
                }
                m_batchDone.notify_one();
            }
        }

        // The messages of batch `number`, once a thread has them.
        std::vector<FileMessages> takeExported(long number)
        {
            std::unique_lock lock(m_mutex);
            m_batchDone.wait(lock, [&] { return m_done.count(number) > 0; });
            std::vector<FileMessages> exported = std::move(m_done[number]);
            m_done.erase(number);
            m_deliveredBatches = number + 1;
            lock.unlock();
            m_batchTaken.notify_all();
            return exported;
        }

        // With `alone` this thread exports the files too, one after the other.
        bool deliverInOrder(bool alone)
        {
            std::optional<FileExporter> exporter;
            if (alone)
                exporter.emplace();
            int file = 0;
            for (long number = 0; file < m_count; ++number) {
                std::vector<FileMessages> exported;
                if (alone)
                    exported.push_back(exportOrReport(*exporter, m_paths[file]));
                else
                    exported = takeExported(number);
                file += int(exported.size());
                for (const FileMessages& messages : exported) {
                    if (!deliver(messages))
                        return false;
                }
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
        std::condition_variable m_batchTaken;
        std::condition_variable m_batchDone;
        std::map<long, std::vector<FileMessages>> m_done;
        int m_nextFile = 0;
        long m_nextBatch = 0;
        long m_deliveredBatches = 0;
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

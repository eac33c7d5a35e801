/*
 * Stores messages behind one interface in three ways. DescriptorMbox gathers mboxrd entries and
 * writes them in pieces, FileMbox keeps the whole mailbox in memory until finish() replaces the
 * file, and Maildir gives each message a file of its own. Callers deliver their messages and must
 * then call finish(), since no destructor writes what is held. DescriptorMbox and Maildir remember
 * their first error and return it from then on.
 */
#include "Mailboxes.h"

#include "platform/ErrorNumbers.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QLocale>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace lettertool {

namespace {

    // Written out once this much is held.
    constexpr qsizetype Piece = qsizetype(1) << 20;

    // The date of a "From " line, as asctime() writes it in UTC: "Mon Mar  4 09:12:00 1996".
    QByteArray asctimeDate(const QDateTime& moment)
    {
        const QDateTime utc = moment.toUTC();
        const QLocale c = QLocale::c();
        // Qt's day format does not pad with a space, so 4 is made " 4" here and 14 stays as it is.
        QByteArray day = QByteArray::number(utc.date().day());
        if (day.size() < 2)
            day.prepend(' ');
        return c.toString(utc, QStringLiteral("ddd MMM ")).toLatin1() + day
            + c.toString(utc, QStringLiteral(" hh:mm:ss yyyy")).toLatin1();
    }

    // `end` is where the line feed stands. "From me" and ">>From me" match; "From: me" does not,
    // as the fifth character must be a space.
    bool isFromLine(const char* line, const char* end)
    {
        while (line != end && *line == '>')
            ++line;
        return end - line >= 5 && std::equal(line, line + 5, "From ");
    }

    // The descriptor stays the caller's: it is not closed here.
    class DescriptorMbox : public MailboxWriter {
    public:
        explicit DescriptorMbox(int fd)
            : m_fd(fd)
        {
        }

        int deliver(const MailMessage& message) override
        {
            if (m_error)
                return m_error;
            m_held += mboxrdEntry(message);
            // An error returned here may concern earlier messages, as one write covers everything
            // held.
            return m_held.size() >= Piece ? finish() : 0;
        }

        int finish() override
        {
            // write() may take only a part, so `done` moves on by what it took. An error ends the
            // loop and keeps later calls out of it.
            qsizetype done = 0;
            while (!m_error && done < m_held.size()) {
                const ssize_t n
                    = ::write(m_fd, m_held.constData() + done, size_t(m_held.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    m_error = platform::errorNumberFromErrno(errno);
                else if (n == 0)
                    m_error = platform::ErrDiskFull;
                else
                    done += n;
            }
            // Dropped after a failure too, as part of it may already be written.
            m_held.resize(0);
            return m_error;
        }

    private:
        int m_fd;
        QByteArray m_held;
        int m_error = 0;
    };

    // deliver() cannot report a write error, as the file is first touched in finish().
    class FileMbox : public MailboxWriter {
    public:
        FileMbox(platform::FileSystem& fs, QString path)
            : m_fs(fs)
            , m_path(std::move(path))
        {
        }

        int deliver(const MailMessage& message) override
        {
            m_whole += mboxrdEntry(message);
            return 0;
        }

        int finish() override { return m_fs.writeAtomic(m_path, m_whole); }

    private:
        platform::FileSystem& m_fs;
        QString m_path;
        QByteArray m_whole;
    };

    // The unique names of Maildir delivery: seconds, microseconds, process id, a count
    // within the process, and the host, in which '/' and ':' are written as octal escapes.
    class MaildirNames {
    public:
        MaildirNames()
            : m_host(QSysInfo::machineHostName())
        {
            m_host.replace(QLatin1Char('/'), QLatin1String("\\057"));
            m_host.replace(QLatin1Char(':'), QLatin1String("\\072"));
            if (m_host.isEmpty())
                m_host = QStringLiteral("localhost");
        }

        QString next()
        {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The clock gives milliseconds, so 1700000000123 becomes 1700000000.M123000; the count
            // tells apart names made within the same millisecond. The host goes in last, so a '%'
            // with a digit in it is not taken for a place marker.
            return QStringLiteral("%1.M%2P%3Q%4.%5")
                .arg(now / 1000)
                .arg((now % 1000) * 1000)
                .arg(qint64(::getpid()))
                .arg(++m_count)
                .arg(m_host);
        }

    private:
        QString m_host;
        qint64 m_count = 0;
    };

    class Maildir : public MailboxWriter {
    public:
        Maildir(platform::FileSystem& fs, const QString& directory)
            : m_fs(fs)
            , m_tmp(platform::joinPath(directory, QStringLiteral("tmp")))
            , m_new(platform::joinPath(directory, QStringLiteral("new")))
        {
        }

        int deliver(const MailMessage& message) override
        {
            if (m_error)
                return m_error;
            platform::FileSystem& fs = m_fs;
            const QString name = m_names.next();
            const QString temporary = platform::joinPath(m_tmp, name);
            std::unique_ptr<platform::File> file;
            int err = fs.open(temporary, platform::OpenMode::Output, file);
            if (!err) {
                err = file->write(message.text);
                // Closed even after a failed write, and before the rename. A close can fail as
                // well; the write's error goes first.
                const int closed = file->close();
                err = err ? err : closed;
            }
            // The renames are flushed to the disk together, once, by finish().
            if (!err)
                err = fs.renameInBatch(temporary, platform::joinPath(m_new, name));
            if (err) {
                // Leaves no partial message in tmp, and the error stops further deliveries.
                fs.remove(temporary);
                m_error = err;
            }
            return err;
        }

        int finish() override
        {
            // Runs after a failed delivery too, so that the messages renamed before it still reach
            // the disk.
            const int err = m_fs.syncDirectory(m_new);
            return m_error ? m_error : err;
        }

    private:
        platform::FileSystem& m_fs;
        QString m_tmp;
        QString m_new;
        MaildirNames m_names;
        int m_error = 0;
    };

    int makeDirectoryIfMissing(platform::FileSystem& fs, const QString& path)
    {
        platform::FileInfo info;
        // Something else of that name, such as a plain file, is an error. When info() fails for
        // whatever reason, makeDirectory() is tried and its result decides.
        if (fs.info(path, info) == 0)
            return info.isDirectory ? 0 : platform::ErrPathNotFound;
        return fs.makeDirectory(path);
    }

} // namespace

QByteArray mboxrdEntry(const MailMessage& message)
{
    const QByteArray& text = message.text;
    QByteArray entry;
    // An estimate with room for the "From " line and some added '>'; the array grows if it is too
    // small.
    entry.reserve(text.size() + text.size() / 64 + 80);
    entry += "From " + message.envelopeSender + ' ' + asctimeDate(message.date) + '\n';
    const char* const end = text.constData() + text.size();
    for (const char* line = text.constData(); line != end;) {
        const char* lineEnd = std::find(line, end, '\n');
        // ">From me" becomes ">>From me", so a reader that takes one '>' off such lines gets the
        // text back.
        if (isFromLine(line, lineEnd))
            entry += '>';
        // A last line without a line feed stops at `end`; one step more would miss the loop's end
        // test.
        const char* next = lineEnd == end ? end : lineEnd + 1;
        entry.append(line, next - line);
        line = next;
    }
    if (!entry.endsWith('\n'))
        entry += '\n';
    entry += '\n';
    return entry;
}

std::unique_ptr<MailboxWriter> mboxToDescriptor(int fd)
{
    return std::make_unique<DescriptorMbox>(fd);
}

std::unique_ptr<MailboxWriter> mboxToFile(platform::FileSystem& fs, const QString& path)
{
    return std::make_unique<FileMbox>(fs, path);
}

int openMaildir(
    platform::FileSystem& fs, const QString& directory, std::unique_ptr<MailboxWriter>& writer)
{
    // The directory itself comes first, as the other three lie in it. On an error `writer` is left
    // as it was, and directories already made stay.
    for (const QString& path : { directory, platform::joinPath(directory, QStringLiteral("tmp")),
             platform::joinPath(directory, QStringLiteral("new")),
             platform::joinPath(directory, QStringLiteral("cur")) }) {
        if (int err = makeDirectoryIfMissing(fs, path))
            return err;
    }
    writer = std::make_unique<Maildir>(fs, directory);
    return 0;
}

} // namespace lettertool

#include "Mailboxes.h"

#include "platform/ErrorNumbers.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lettertool {

namespace {

    // Written out once this much is held.
    constexpr qsizetype Piece = qsizetype(1) << 20;
    // A Maildir batch: the messages written into tmp/ before one flush makes them durable
    // and they are renamed into new/.
    constexpr int BatchMessages = 4096;
    constexpr qsizetype BatchBytes = qsizetype(64) << 20;
    // Exported mail is private: owner only, as Postlyne's own letter files.
    constexpr mode_t NewFileMode = 0600;
    const char ExportTempPrefix[] = ".postlyne-tmp-export-";

    int systemError() { return platform::errorNumberFromErrno(errno); }

    // The pieces one after the other, in as few calls as the system takes them.
    int writeAll(int fd, std::initializer_list<QByteArrayView> pieces)
    {
        std::vector<iovec> left;
        for (const QByteArrayView piece : pieces) {
            if (!piece.isEmpty())
                left.push_back({ const_cast<char*>(piece.data()), size_t(piece.size()) });
        }
        for (std::size_t first = 0; first < left.size();) {
            const ssize_t n = ::writev(fd, left.data() + first, int(left.size() - first));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return systemError();
            if (n == 0)
                return platform::ErrDiskFull;
            for (size_t done = size_t(n); done > 0;) {
                const size_t taken = std::min(done, left[first].iov_len);
                left[first].iov_base = static_cast<char*>(left[first].iov_base) + taken;
                left[first].iov_len -= taken;
                done -= taken;
                if (left[first].iov_len == 0)
                    ++first;
            }
        }
        return 0;
    }

    int writeAll(int fd, const char* data, qsizetype size)
    {
        return writeAll(fd, { QByteArrayView(data, size) });
    }

    // fsync, where a file system that cannot (EINVAL) has nothing to flush.
    int flushToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL ? 0 : systemError(); }

    class Descriptor {
    public:
        explicit Descriptor(int fd = -1)
            : m_fd(fd)
        {
        }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor() { reset(); }
        int get() const { return m_fd; }
        int release() { return std::exchange(m_fd, -1); }
        void reset(int fd = -1)
        {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = fd;
        }
        // Closes, reporting a late write error.
        int close()
        {
            const int fd = m_fd;
            m_fd = -1;
            return ::close(fd) == 0 || errno == EINTR ? 0 : systemError();
        }

    private:
        int m_fd;
    };

    int openDirectory(const QByteArray& path, Descriptor& directory)
    {
        directory.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return directory.get() < 0 ? systemError() : 0;
    }

    // The names in the directory open as `fd`, without "." and "..".
    int listNames(int fd, QList<QByteArray>& names)
    {
        const int own = ::dup(fd);
        DIR* directory = own < 0 ? nullptr : ::fdopendir(own);
        if (!directory) {
            if (own >= 0)
                ::close(own);
            return systemError();
        }
        ::rewinddir(directory);
        errno = 0;
        while (const dirent* entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.append(QByteArray(entry->d_name));
            errno = 0;
        }
        const int err = errno ? systemError() : 0;
        ::closedir(directory);
        return err;
    }

    // The date of a "From " line, as asctime() writes it in UTC: "Mon Mar  4 09:12:00 1996".
    QByteArray asctimeDate(const QDateTime& moment)
    {
        static const char* const Days[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
        static const char* const Months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
            "Aug", "Sep", "Oct", "Nov", "Dec" };
        const QDateTime utc = moment.toUTC();
        const QDate date = utc.date();
        const QTime time = utc.time();
        const auto two = [](int n) {
            const char digits[] = { char('0' + n / 10), char('0' + n % 10) };
            return QByteArray(digits, 2);
        };
        return QByteArray(Days[date.dayOfWeek() - 1]) + ' ' + Months[date.month() - 1] + ' '
            + QByteArray::number(date.day()).rightJustified(2, ' ') + ' ' + two(time.hour()) + ':'
            + two(time.minute()) + ':' + two(time.second()) + ' ' + QByteArray::number(date.year());
    }

    bool isFromLine(const char* line, const char* end)
    {
        while (line != end && *line == '>')
            ++line;
        return end - line >= 5 && std::memcmp(line, "From ", 5) == 0;
    }

    // `text` with the mboxrd quoting of its lines, where `quote` asks for it.
    void appendQuoted(QByteArray& mbox, const QByteArray& text, bool quote)
    {
        const char* const end = text.constData() + text.size();
        // The text goes over in runs between the lines that are quoted.
        const char* run = text.constData();
        for (const char* line = run; line != end && quote;) {
            const char* lineEnd
                = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
            if (!lineEnd)
                lineEnd = end;
            if ((*line == '>' || *line == 'F') && isFromLine(line, lineEnd)) {
                mbox.append(run, line - run);
                mbox += '>';
                run = line;
            }
            line = lineEnd == end ? end : lineEnd + 1;
        }
        mbox.append(run, end - run);
    }

    QByteArray fromLine(const MailMessage& message)
    {
        return "From " + message.envelopeSender + ' ' + asctimeDate(message.date) + '\n';
    }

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
            if (message.noFromLines && message.body.size() >= Piece) {
                // Written as they stand rather than copied.
                if (int err = writeHeld())
                    return err;
                const QByteArray from = fromLine(message);
                const char* const end = message.body.endsWith('\n') ? "\n" : "\n\n";
                if ((m_error = writeAll(m_fd, { from, message.head, message.body, end })))
                    return m_error;
                ++m_written;
                return 0;
            }
            appendMboxEntry(m_held, message);
            ++m_heldMessages;
            return m_held.size() >= Piece ? writeHeld() : 0;
        }

        int finish() override { return writeHeld(); }

        long long delivered() const override { return m_written; }

    protected:
        int writeHeld()
        {
            if (!m_error)
                m_error = writeAll(m_fd, m_held.constData(), m_held.size());
            if (!m_error)
                m_written += m_heldMessages;
            m_heldMessages = 0;
            m_held.resize(0);
            return m_error;
        }

        int m_fd;
        long long m_written = 0;
        int m_error = 0;

    private:
        QByteArray m_held;
        long long m_heldMessages = 0;
    };

    // Removes the temporary files of exports that were killed, in the folder open as
    // `folder`. A running export holds a lock on its own, so that one is left alone.
    void removeKilledExportFiles(int folder)
    {
        QList<QByteArray> names;
        if (listNames(folder, names))
            return;
        for (const QByteArray& name : std::as_const(names)) {
            if (!name.startsWith(ExportTempPrefix))
                continue;
            const Descriptor file(::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC));
            if (file.get() >= 0 && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
                ::unlinkat(folder, name.constData(), 0);
        }
    }

    // The mbox in a temporary file that takes the target's place when it is complete.
    class FileMbox : public DescriptorMbox {
    public:
        FileMbox(int fd, int folder, QByteArray temporary, QByteArray target)
            : DescriptorMbox(fd)
            , m_folder(folder)
            , m_temporary(std::move(temporary))
            , m_target(std::move(target))
        {
        }
        ~FileMbox() override
        {
            if (!m_replaced)
                ::unlink(m_temporary.constData());
            ::close(m_fd);
        }

        int finish() override
        {
            if (int err = writeHeld())
                return err;
            if (m_replaced)
                return 0;
            m_error = flushToDisk(m_fd);
            if (!m_error && ::rename(m_temporary.constData(), m_target.constData()) != 0)
                m_error = systemError();
            if (m_error)
                return m_error;
            m_replaced = true;
            return flushToDisk(m_folder.get());
        }

        // Written, but in the mbox only once the file has taken the target's place.
        long long delivered() const override { return m_replaced ? m_written : 0; }

        // The old mbox, copied into the temporary file to be appended to.
        int copyFrom(int old)
        {
            char buffer[1 << 16];
            bool endsWithLineEnd = true;
            for (;;) {
                const ssize_t n = ::read(old, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return systemError();
                if (n == 0)
                    break;
                if (int err = writeAll(m_fd, buffer, n))
                    return err;
                endsWithLineEnd = buffer[n - 1] == '\n';
            }
            // The next "From " line must start a line of its own.
            return endsWithLineEnd ? 0 : writeAll(m_fd, "\n", 1);
        }

    private:
        Descriptor m_folder;
        QByteArray m_temporary;
        QByteArray m_target;
        bool m_replaced = false;
    };

    // The unique names of Maildir delivery, "time.unique.host", where the unique part
    // is "postlyne-" with the message's digest and its number among the messages of the
    // same digest: the name tells whether a message is in the Maildir already, also
    // after a mail reader has moved it into cur/ and added its flags.
    class MaildirNames {
    public:
        MaildirNames()
            : m_host(QSysInfo::machineHostName().toUtf8())
        {
            m_host.replace('/', "\\057");
            m_host.replace(':', "\\072");
            if (m_host.isEmpty())
                m_host = "localhost";
        }

        static QByteArray key(const QByteArray& digest, int number)
        {
            return digest + '-' + QByteArray::number(number);
        }

        // The key of a name written by the export ("digest-number"), or nothing.
        static QByteArray keyOf(const QByteArray& name)
        {
            static const QByteArray marker = QByteArrayLiteral(".postlyne-");
            const qsizetype at = name.indexOf(marker);
            if (at < 0)
                return {};
            const qsizetype digest = at + marker.size();
            qsizetype end = digest;
            while (end < name.size() && end - digest < 32 && std::isxdigit(uchar(name[end])))
                ++end;
            if (end - digest != 32 || end >= name.size() || name[end] != '-')
                return {};
            ++end;
            const qsizetype number = end;
            while (end < name.size() && std::isdigit(uchar(name[end])))
                ++end;
            if (end == number || (end < name.size() && name[end] != '.'))
                return {};
            return name.mid(digest, end - digest);
        }

        // Named after the message's date, so that readers that sort by name sort by date.
        QByteArray name(const MailMessage& message, const QByteArray& key) const
        {
            const qint64 seconds = std::max<qint64>(0, message.date.toSecsSinceEpoch());
            return QByteArray::number(seconds) + ".postlyne-" + key + '.' + m_host;
        }

    private:
        QByteArray m_host;
    };

    class Maildir : public MailboxWriter {
    public:
        Maildir(Descriptor& tmp, Descriptor& newDirectory, QSet<QByteArray> present)
            : m_tmp(tmp.release())
            , m_new(newDirectory.release())
            , m_present(std::move(present))
        {
        }
        ~Maildir() override { abandonBatch(); }

        int deliver(const MailMessage& message) override
        {
            if (m_error)
                return m_error;
            const QByteArray key = MaildirNames::key(message.digest, ++m_numbers[message.digest]);
            if (m_present.contains(key)) {
                ++m_alreadyThere;
                return 0;
            }
            const QByteArray name = m_names.name(message, key);
            Descriptor file(::openat(m_tmp.get(), name.constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode));
            int err = file.get() < 0 ? systemError() : 0;
            if (!err)
                err = writeAll(file.get(), { message.head, message.body });
            if (file.get() >= 0) {
                const int closed = file.close();
                err = err ? err : closed;
            }
            if (err) {
                ::unlinkat(m_tmp.get(), name.constData(), 0);
                // What is written so far is delivered all the same.
                commitBatch();
                m_error = err;
                return err;
            }
            m_batch.append(name);
            m_batchBytes += message.head.size() + message.body.size();
            if (m_batch.size() >= BatchMessages || m_batchBytes >= BatchBytes)
                return commitBatch();
            return 0;
        }

        int finish() override
        {
            const int err = commitBatch();
            return m_error ? m_error : err;
        }

        long long delivered() const override { return m_delivered; }
        long long alreadyThere() const override { return m_alreadyThere; }

    private:
        // The batch made durable in one flush of the file system, then renamed into new/,
        // and new/ flushed: a crash leaves each message whole in new/ or not there.
        int commitBatch()
        {
            if (m_batch.isEmpty())
                return 0;
            int err = ::syncfs(m_tmp.get()) == 0 ? 0 : systemError();
            qsizetype renamed = 0;
            while (!err && renamed < m_batch.size()) {
                err = moveIntoNew(m_batch[renamed]);
                if (!err)
                    ++renamed;
            }
            if (renamed > 0) {
                const int flushed = flushToDisk(m_new.get());
                if (!flushed)
                    m_delivered += renamed;
                else if (!err)
                    err = flushed;
            }
            // Those are in new/; the rest leave tmp/.
            m_batch.remove(0, renamed);
            abandonBatch();
            if (err)
                m_error = err;
            return err;
        }

        int moveIntoNew(const QByteArray& name)
        {
            const char* n = name.constData();
            if (::renameat2(m_tmp.get(), n, m_new.get(), n, RENAME_NOREPLACE) == 0)
                return 0;
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return systemError();
            // A file system without renameat2's no-replace: a link and an unlink, or where
            // there are no links either (FAT) a rename after a look for the name.
            if (::linkat(m_tmp.get(), n, m_new.get(), n, 0) == 0) {
                ::unlinkat(m_tmp.get(), n, 0);
                return 0;
            }
            if (errno != EPERM && errno != EOPNOTSUPP)
                return systemError();
            struct stat there;
            if (::fstatat(m_new.get(), n, &there, AT_SYMLINK_NOFOLLOW) == 0)
                return platform::ErrFileAlreadyExists;
            return ::renameat(m_tmp.get(), n, m_new.get(), n) == 0 ? 0 : systemError();
        }

        void abandonBatch()
        {
            for (const QByteArray& name : std::as_const(m_batch))
                ::unlinkat(m_tmp.get(), name.constData(), 0);
            m_batch.clear();
            m_batchBytes = 0;
        }

        Descriptor m_tmp;
        Descriptor m_new;
        QSet<QByteArray> m_present;
        QHash<QByteArray, int> m_numbers;
        MaildirNames m_names;
        QList<QByteArray> m_batch;
        qsizetype m_batchBytes = 0;
        long long m_delivered = 0;
        long long m_alreadyThere = 0;
        int m_error = 0;
    };

} // namespace

void appendMboxEntry(QByteArray& mbox, const MailMessage& message)
{
    mbox += fromLine(message);
    appendQuoted(mbox, message.head, !message.noFromLines);
    appendQuoted(mbox, message.body, !message.noFromLines);
    if (!mbox.endsWith('\n'))
        mbox += '\n';
    mbox += '\n';
}

QByteArray mboxEntry(const MailMessage& message)
{
    QByteArray entry;
    entry.reserve(message.head.size() + message.body.size() + 80);
    appendMboxEntry(entry, message);
    return entry;
}

std::unique_ptr<MailboxWriter> mboxToDescriptor(int fd)
{
    return std::make_unique<DescriptorMbox>(fd);
}

int openMboxFile(const QString& path, MboxFile mode, std::unique_ptr<MailboxWriter>& writer)
{
    QByteArray target = QFile::encodeName(path);
    struct stat link;
    if (::lstat(target.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The link stays, and the file it points to is replaced.
        if (char* resolved = ::realpath(target.constData(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    struct stat existing;
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe is written in place.
        const int flags = O_WRONLY | O_CLOEXEC | (mode == MboxFile::Append ? O_APPEND : O_TRUNC);
        const int fd = ::open(target.constData(), flags);
        if (fd < 0)
            return systemError();
        writer = std::make_unique<DescriptorMbox>(fd);
        return 0;
    }
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folderPath
        = slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
    Descriptor folder;
    if (int err = openDirectory(folderPath, folder))
        return err;
    removeKilledExportFiles(folder.get());

    QByteArray temporary;
    int fd = -1;
    while (fd < 0) {
        temporary = target.left(slash + 1) + ExportTempPrefix
            + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        fd = ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        if (fd < 0 && errno != EEXIST)
            return systemError();
    }
    // Held until the export ends, so that no other export takes this file for a killed one's.
    ::flock(fd, LOCK_EX);
    // A file the user already has keeps its permissions.
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    auto mbox = std::make_unique<FileMbox>(fd, folder.release(), temporary, target);
    if (mode == MboxFile::Append && exists) {
        const Descriptor old(::open(target.constData(), O_RDONLY | O_CLOEXEC));
        int err = old.get() < 0 ? systemError() : mbox->copyFrom(old.get());
        if (err)
            return err;
    }
    writer = std::move(mbox);
    return 0;
}

int openMaildir(const QString& directory, std::unique_ptr<MailboxWriter>& writer)
{
    const std::unique_ptr<platform::FileSystem> fs = platform::createPosixFileSystem();
    const QString tmpPath = platform::joinPath(directory, QStringLiteral("tmp"));
    const QString newPath = platform::joinPath(directory, QStringLiteral("new"));
    const QString curPath = platform::joinPath(directory, QStringLiteral("cur"));
    for (const QString& path : { directory, tmpPath, newPath, curPath }) {
        if (int err = platform::makePrivateDirectories(*fs, path))
            return err;
    }
    Descriptor tmp, newDirectory, cur;
    for (const auto& [path, descriptor] : { std::pair { &tmpPath, &tmp },
             std::pair { &newPath, &newDirectory }, std::pair { &curPath, &cur } }) {
        if (int err = openDirectory(QFile::encodeName(*path), *descriptor))
            return err;
    }
    // Only now can no other export be writing into tmp/. A file system without locks
    // (some network ones) is delivered to without.
    if (::flock(tmp.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return ErrMailboxInUse;

    QList<QByteArray> names;
    if (int err = listNames(tmp.get(), names))
        return err;
    for (const QByteArray& name : std::as_const(names)) {
        if (!MaildirNames::keyOf(name).isEmpty())
            ::unlinkat(tmp.get(), name.constData(), 0);
    }
    QSet<QByteArray> present;
    for (const Descriptor* folder : { &newDirectory, &cur }) {
        names.clear();
        if (int err = listNames(folder->get(), names))
            return err;
        for (const QByteArray& name : std::as_const(names)) {
            const QByteArray key = MaildirNames::keyOf(name);
            if (!key.isEmpty())
                present.insert(key);
        }
    }
    writer = std::make_unique<Maildir>(tmp, newDirectory, std::move(present));
    return 0;
}

} // namespace lettertool

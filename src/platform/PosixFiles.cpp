// The file layer on POSIX calls: every write checked for its byte count, fsync
// before a file is reported closed, and errno mapped onto the classic numbers.
#include "Files.h"

#include "DosPattern.h"

#include "ErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

    QByteArray native(const QString& path) { return QFile::encodeName(path); }

    // Reads errno, so it has to run straight after the failed call, before anything else can
    // overwrite it.
    int lastError(const QByteArray& path) { return errorNumberFromErrno(errno, path.constData()); }

    // Letter and settings files hold private mail: owner only.
    constexpr mode_t NewFileMode = 0600;

    // Repeats write() until all bytes are taken, since one call may accept fewer. Of 10 bytes with
    // 4 taken, the next call offers 6 from offset 4.
    int writeAllBytes(int fd, const char* data, qint64 size)
    {
        qint64 done = 0;
        while (done < size) {
            ssize_t n = ::write(fd, data + done, size_t(size - done));
            if (n < 0) {
                // A signal came before anything was written; the same piece is offered again.
                if (errno == EINTR)
                    continue;
                return errorNumberFromErrno(errno);
            }
            // No progress and no errno: without this exit the loop would never end.
            if (n == 0)
                return ErrDiskFull;
            done += n;
        }
        return ErrNone;
    }

    // Flushes the folder that holds `path`, so that a new or renamed entry survives a crash. The
    // folder is what stands before the last slash: "/a/b" gives "/a", "/b" gives "/", and a bare
    // "b" gives ".".
    int syncDirectoryOf(const QByteArray& path)
    {
        QByteArray dir = path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
        if (dir.isEmpty())
            dir = path.startsWith('/') ? "/" : ".";
        int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return ErrNone; // the data itself is on the disk; nothing more to do
        // EINVAL means that this file system cannot fsync a directory, which counts as done. The
        // result is settled before close() can change errno.
        int result = ::fsync(fd) == 0 || errno == EINVAL ? ErrNone : errorNumberFromErrno(errno);
        ::close(fd);
        return result;
    }

    // One open descriptor, owned by the object. Reading goes through m_buffer, so the descriptor
    // may stand further on in the file than the caller does; read() and atEnd() allow for that.
    // Writing is unbuffered. Only close() completes a Replace file by renaming it over its target.
    class PosixFile : public File {
    public:
        // `target` is the file that a Replace file's temporary file `path` takes the place of.
        PosixFile(int fd, OpenMode mode, QByteArray path, QByteArray target = {})
            : m_fd(fd)
            , m_mode(mode)
            , m_path(std::move(path))
            , m_target(std::move(target))
        {
        }
        // A file dropped without close() is neither flushed nor checked for errors. A Replace file
        // that never reached its rename loses its temporary file here, and the target keeps its
        // old content.
        ~PosixFile() override
        {
            if (m_fd >= 0)
                ::close(m_fd);
            if (m_mode == OpenMode::Replace && !m_replaced)
                ::unlink(m_path.constData());
        }

        // A line ends at LF, CR or CR LF, and the ending is not part of `line`. "a\r\nb" gives
        // "a", then "b", then ErrInputPastEndOfFile: a last line without an ending is still a
        // line.
        int readLine(QByteArray& line) override
        {
            line.clear();
            if (m_mode != OpenMode::Input)
                return ErrBadFileNameOrNumber;
            bool any = false;
            for (;;) {
                if (m_pos >= m_buffer.size()) {
                    int err = fill();
                    if (err)
                        return err;
                    // An empty buffer after a good fill() is the end of the file; `any` tells an
                    // unfinished last line from no line at all.
                    if (m_buffer.isEmpty())
                        return any ? ErrNone : ErrInputPastEndOfFile;
                }
                char c = m_buffer[m_pos++];
                any = true;
                if (c == '\n')
                    return ErrNone;
                if (c == '\r') {
                    // The CR was the last buffered byte, so the next block is needed to see
                    // whether an LF belongs to it. The line is complete either way, hence ErrNone
                    // even when fill() fails.
                    if (m_pos >= m_buffer.size() && fill())
                        return ErrNone;
                    if (m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
                        ++m_pos;
                    return ErrNone;
                }
                line.append(c);
            }
        }

        // Takes what readLine() left in the buffer first, then reads the rest straight from the
        // descriptor. With 100 bytes buffered and a count of 250, 100 are copied and 150 read. If
        // the file ends early, `bytes` holds what there was and the result is
        // ErrInputPastEndOfFile.
        int read(qint64 count, QByteArray& bytes) override
        {
            bytes.clear();
            if (m_mode != OpenMode::Input)
                return ErrBadFileNameOrNumber;
            if (count < 0)
                return ErrIllegalFunctionCall;
            qint64 buffered = std::min<qint64>(count, m_buffer.size() - m_pos);
            bytes.append(m_buffer.constData() + m_pos, buffered);
            m_pos += buffered;
            if (bytes.size() < count) {
                // Reserving the full count up front turns a count too large for memory into an
                // error number before the descriptor is read.
                try {
                    bytes.reserve(count);
                } catch (const std::bad_alloc&) {
                    return ErrOutOfStringSpace;
                }
            }
            while (bytes.size() < count) {
                char chunk[65536];
                ssize_t n = ::read(
                    m_fd, chunk, size_t(std::min<qint64>(sizeof chunk, count - bytes.size())));
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return lastError(m_path);
                }
                if (n == 0)
                    return ErrInputPastEndOfFile;
                bytes.append(chunk, n);
            }
            return ErrNone;
        }

        int write(const QByteArray& bytes) override
        {
            if (m_mode == OpenMode::Input)
                return ErrBadFileNameOrNumber;
            // Set before the write, because a write that fails halfway may also have left bytes to
            // flush.
            m_unflushed = true;
            return writeAllBytes(m_fd, bytes.constData(), bytes.size());
        }

        // Gives 0 when the size cannot be found; size() tells that case from an empty file.
        qint64 length() const override
        {
            qint64 bytes = 0;
            return size(bytes) == ErrNone ? bytes : 0;
        }

        int size(qint64& bytes) const override
        {
            struct stat st;
            if (::fstat(m_fd, &st) != 0)
                return errorNumberFromErrno(errno);
            bytes = st.st_size;
            return ErrNone;
        }

        // Buffered bytes are still unread although the descriptor is past them, so they are
        // checked first. A descriptor that cannot seek, such as a pipe, counts as at its end.
        bool atEnd() const override
        {
            if (m_pos < m_buffer.size())
                return false;
            off_t here = ::lseek(m_fd, 0, SEEK_CUR);
            return here < 0 || here >= length();
        }

        // A failed fsync is kept in m_flushError and returned by every later flush until
        // truncate() clears it. The system may report a lost write only once, so a second fsync
        // could succeed although the data never reached the disk.
        int flush() override
        {
            if (m_fd < 0)
                return ErrBadFileNameOrNumber;
            if (m_mode == OpenMode::Input)
                return ErrNone;
            // A file flushed since its last write has nothing more to give the disk.
            if (m_flushError == ErrNone && m_unflushed && ::fsync(m_fd) != 0 && errno != EINVAL)
                m_flushError = errorNumberFromErrno(errno);
            if (m_flushError == ErrNone)
                m_unflushed = false;
            return m_flushError;
        }

        // Cuts or extends the file and moves the position to its new end, so that the next write
        // continues there and leaves no gap.
        int truncate(qint64 length) override
        {
            if (m_fd < 0 || m_mode == OpenMode::Input)
                return ErrBadFileNameOrNumber;
            if (length < 0)
                return ErrIllegalFunctionCall;
            if (::ftruncate(m_fd, off_t(length)) != 0 || ::lseek(m_fd, off_t(length), SEEK_SET) < 0)
                return lastError(m_path);
            // The bytes that a failed flush left in doubt are gone; what is written from
            // now on is flushed afresh, and so is the new length.
            m_flushError = ErrNone;
            m_unflushed = true;
            return ErrNone;
        }

        // The order matters for a Replace file: its data is flushed before the rename, so the
        // target's name never comes to stand for content not yet on the disk, and the folder is
        // flushed last to make the rename itself lasting. A second close() gives
        // ErrBadFileNameOrNumber.
        int close() override
        {
            if (m_fd < 0)
                return ErrBadFileNameOrNumber;
            int result = flush();
            // The flush error, being the first, wins over one from close(). After EINTR Linux has
            // already released the descriptor, so close() is not repeated.
            if (::close(m_fd) != 0 && result == ErrNone && errno != EINTR)
                result = errorNumberFromErrno(errno);
            // Cleared even on failure: the number may soon belong to another file, which the
            // destructor must not close.
            m_fd = -1;
            // A Replace file that failed to flush stops before the rename; its destructor then
            // removes the temporary file.
            if (result != ErrNone)
                return result;
            if (m_mode == OpenMode::Output)
                return syncDirectoryOf(m_path);
            if (m_mode == OpenMode::Replace) {
                if (::rename(m_path.constData(), m_target.constData()) != 0)
                    return lastError(m_target);
                // Set before the folder is flushed: the temporary name is gone by now, even if
                // that flush fails.
                m_replaced = true;
                return syncDirectoryOf(m_target);
            }
            return ErrNone;
        }

    private:
        // Overwrites the whole buffer, so it may run only once m_pos has reached the end. ErrNone
        // with an empty buffer means the end of the file.
        int fill()
        {
            m_buffer.resize(65536);
            m_pos = 0;
            for (;;) {
                ssize_t n = ::read(m_fd, m_buffer.data(), size_t(m_buffer.size()));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    m_buffer.clear();
                    return lastError(m_path);
                }
                m_buffer.resize(n);
                return ErrNone;
            }
        }

        // -1 once close() has run.
        int m_fd;
        OpenMode m_mode;
        // The name that was opened; for a Replace file that is the temporary one, and m_target the
        // final one.
        QByteArray m_path;
        QByteArray m_target;
        bool m_replaced = false;
        int m_flushError = ErrNone;
        // Written since the last flush. A new file counts as written: its creation is
        // flushed with it.
        bool m_unflushed = true;
        QByteArray m_buffer;
        // The next unread byte of m_buffer.
        qsizetype m_pos = 0;
    };

    bool isAscii(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    }

    bool isAscii(const char* text)
    {
        for (; *text; ++text) {
            // Plain char may be signed, and then bytes from 0x80 up would be negative and pass as
            // ASCII without the cast.
            if (static_cast<unsigned char>(*text) >= 0x80)
                return false;
        }
        return true;
    }

    // Folds only A to Z and ignores the locale. That is enough for list(), which uses it when both
    // pattern and name are ASCII.
    bool sameAsciiLetter(char a, char b)
    {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    }

    // Without regard to case, and names that differ only in case by their exact spelling.
    // Each name is folded once: a folder of letters gives thousands of names to sort.
    void sortWithoutCase(QStringList& names)
    {
        std::vector<std::pair<QString, QString>> keyed;
        keyed.reserve(size_t(names.size()));
        // std::move is only a cast here; the name is moved when the pair is built, after its
        // folded key has been made.
        for (QString& name : names)
            keyed.emplace_back(name.toCaseFolded(), std::move(name));
        // Pairs compare by folded key, then by name: "b", "a", "A" become "A", "a", "b".
        std::sort(keyed.begin(), keyed.end());
        names.clear();
        for (auto& [key, name] : keyed)
            names.append(std::move(name));
    }

    // Follows symbolic links, so a link whose target is missing is an error like a missing file.
    int statPath(const QByteArray& path, struct stat& st)
    {
        if (path.isEmpty())
            return ErrBadFileName;
        if (::stat(path.constData(), &st) != 0)
            return lastError(path);
        return ErrNone;
    }

    // Holds no state of its own. Methods return ErrNone or an error number and hand results back
    // through their reference parameters; paths are encoded to bytes before a system call sees
    // them.
    class PosixFileSystem : public FileSystem {
    public:
        // On an error `file` is left empty, whatever it held before.
        int open(const QString& path, OpenMode mode, std::unique_ptr<File>& file) override
        {
            file.reset();
            QByteArray p = native(path);
            if (p.isEmpty())
                return ErrBadFileName;
            int flags = O_CLOEXEC;
            switch (mode) {
            case OpenMode::Input:
                flags |= O_RDONLY;
                break;
            case OpenMode::Output:
                flags |= O_WRONLY | O_CREAT | O_TRUNC;
                break;
            case OpenMode::Append:
                flags |= O_WRONLY | O_CREAT | O_APPEND;
                break;
            case OpenMode::Replace:
                // True with a file is success; true without one means that the temporary file
                // failed, with errno still telling why; false falls through to writing in place.
                if (openReplacing(p, file))
                    return file ? ErrNone : lastError(p);
                // A device, or a link whose target cannot be found: written in place.
                flags |= O_WRONLY | O_CREAT | O_TRUNC;
                // There is no temporary file in this case, so the object must not rename or unlink
                // anything as a Replace file would.
                mode = OpenMode::Output;
                break;
            }
            int fd = ::open(p.constData(), flags, NewFileMode);
            if (fd < 0)
                return lastError(p);
            struct stat st;
            // Linux lets a directory be opened for reading, so it has to be turned away here.
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                ::close(fd);
                return ErrBadFileNameOrNumber;
            }
            file = std::make_unique<PosixFile>(fd, mode, p);
            return ErrNone;
        }

        // Reads as many bytes as the file had once opened. If it grows meanwhile, the extra bytes
        // are left out; if it shrinks, the result is ErrInputPastEndOfFile.
        int readAll(const QString& path, QByteArray& bytes) override
        {
            bytes.clear();
            std::unique_ptr<File> f;
            if (int err = open(path, OpenMode::Input, f))
                return err;
            if (int err = f->read(f->length(), bytes))
                return err;
            return f->close();
        }

        int writeAtomic(const QString& path, const QByteArray& bytes) override
        {
            std::unique_ptr<File> f;
            if (int err = open(path, OpenMode::Replace, f))
                return err;
            // Leaving here destroys `f`, which discards the temporary file of a Replace; only
            // f->close() below puts the new content in place.
            if (int err = f->write(bytes))
                return err;
            return f->close();
        }

        int append(const QString& path, const QByteArray& bytes) override
        {
            std::unique_ptr<File> f;
            if (int err = open(path, OpenMode::Append, f))
                return err;
            int err = f->write(bytes);
            int closeErr = f->close();
            // Both steps always run, and the write error, being the earlier, is the one reported.
            return err ? err : closeErr;
        }

        int rename(const QString& from, const QString& to) override
        {
            const int err = renameNoReplace(from, to);
            // The rename has already happened, so the result of this flush does not alter the
            // answer.
            if (!err)
                syncDirectoryOf(native(to));
            return err;
        }

        // Leaves out the folder flush, so that many renames can share a single syncDirectory() at
        // the end.
        int renameInBatch(const QString& from, const QString& to) override
        {
            return renameNoReplace(from, to);
        }

        int syncDirectory(const QString& directory) override
        {
            // syncDirectoryOf() cuts at the last slash, so "/a/b" must become "/a/b/" or its
            // parent would be flushed instead.
            return syncDirectoryOf(native(withTrailingSeparator(directory)));
        }

        int remove(const QString& path) override
        {
            QByteArray p = native(path);
            if (p.isEmpty())
                return ErrBadFileName;
            // Linux answers EISDIR when asked to unlink a directory.
            if (::unlink(p.constData()) != 0)
                return errno == EISDIR ? ErrPermissionDenied : lastError(p);
            return ErrNone;
        }

        int copy(const QString& from, const QString& to) override
        {
            std::unique_ptr<File> in, out;
            if (int err = open(from, OpenMode::Input, in))
                return err;
            if (int err = open(to, OpenMode::Output, out))
                return err;
            // The size is taken once, and the loop copies up to 1 MiB at a time: 2.5 MiB takes
            // rounds of 1, 1 and 0.5.
            qint64 left = in->length();
            while (left > 0) {
                QByteArray chunk;
                qint64 n = std::min<qint64>(left, 1 << 20);
                if (int err = in->read(n, chunk))
                    return err;
                if (int err = out->write(chunk))
                    return err;
                left -= n;
            }
            in->close();
            return out->close();
        }

        // Missing is an answer, not an error: `found` is false with ErrNone, also for an empty
        // path. Other failures, such as a folder that may not be searched, return an error, so the
        // caller must not take `found` as a no then.
        int exists(const QString& path, bool& found) override
        {
            found = false;
            struct stat st;
            QByteArray p = native(path);
            if (p.isEmpty())
                return ErrNone;
            if (::stat(p.constData(), &st) == 0) {
                found = true;
                return ErrNone;
            }
            // ENOTDIR: a part of the path before the last is a plain file, so nothing can exist
            // below it.
            if (errno == ENOENT || errno == ENOTDIR)
                return ErrNone;
            return lastError(p);
        }

        int info(const QString& path, FileInfo& info) override
        {
            struct stat st;
            if (int err = statPath(native(path), st))
                return err;
            info.size = st.st_size;
            info.isDirectory = S_ISDIR(st.st_mode);
            // Whole seconds; the fraction that the file system may keep is dropped.
            info.modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
            return ErrNone;
        }

        int list(const QString& directory, const QString& pattern, QStringList& names) override
        {
            // A folder of letters holds thousands of names, and most start-up listings want
            // a few of them: an ASCII name is matched on its bytes before it is decoded.
            const bool asciiPattern = isAscii(pattern);
            // Lossy for a pattern beyond Latin-1, but used only when the pattern is ASCII.
            const QByteArray bytePattern = pattern.toLatin1();
            return listEntries(
                directory, names,
                [&](const char* name) {
                    // Only an ASCII name against an ASCII pattern can be refused on its bytes. The
                    // others pass on to the decoded match, which folds the case of other letters
                    // too.
                    return !asciiPattern || !isAscii(name)
                        || matchesDosWildcards(
                            std::string_view(name), bytePattern, sameAsciiLetter);
                },
                [&](const QString& name, bool isDir) {
                    return !isDir && matchesDosPattern(name, pattern);
                });
        }

        int listDirectories(const QString& directory, QStringList& names) override
        {
            return listEntries(
                directory, names, [](const char*) { return true; },
                [](const QString& name, bool isDir) {
                    // readdir() also reports the folder itself and its parent, which are no
                    // subfolders.
                    return isDir && name != QLatin1String(".") && name != QLatin1String("..");
                });
        }

        int makeDirectory(const QString& path) override
        {
            QByteArray p = native(path);
            if (p.isEmpty())
                return ErrBadFileName;
            // Owner only, as for files. The parent must already exist; makePrivateDirectories()
            // builds a whole chain.
            if (::mkdir(p.constData(), 0700) != 0)
                return lastError(p);
            return ErrNone;
        }

        QString currentDirectory() override { return QDir::currentPath(); }

        int setCurrentDirectory(const QString& path) override
        {
            QByteArray p = native(path);
            if (p.isEmpty())
                return ErrBadFileName;
            if (::chdir(p.constData()) != 0)
                return errno == ENOENT ? ErrPathNotFound : lastError(p);
            return ErrNone;
        }

    private:
        // Opens the temporary file of a Replace file for `path` into `file`. False when
        // the target is to be written in place instead; true with `file` empty (and
        // errno set) when the temporary file cannot be made.
        static bool openReplacing(const QByteArray& path, std::unique_ptr<File>& file)
        {
            QByteArray target = path;
            struct stat link;
            // lstat looks at the link itself; stat would already have followed it.
            if (::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
                // The link stays, and the file it points to is replaced.
                char* resolved = ::realpath(path.constData(), nullptr);
                // With no target to resolve, open() goes through the link and may create the file
                // it names.
                if (!resolved)
                    return false;
                target = resolved;
                std::free(resolved);
            }
            struct stat existing;
            const bool exists = ::stat(target.constData(), &existing) == 0;
            if (exists && !S_ISREG(existing.st_mode))
                return false;
            const qsizetype slash = target.lastIndexOf('/');
            // The temporary file sits in the target's own folder, because rename() cannot cross
            // file systems. Without a slash lastIndexOf gives -1, left(0) is empty, and the name
            // stays relative to the current directory.
            const QByteArray temp = target.left(slash + 1) + TempPrefix
                + QByteArray::number(QRandomGenerator::global()->generate(), 16);
            // O_EXCL refuses a name that is already taken, so a clash of random numbers is an
            // error and never overwrites another file.
            const int fd
                = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
            if (fd < 0)
                return true;
            // A file the user already has keeps its permissions and, where the system
            // allows it, its owner; new files are owner-only.
            if (exists) {
                ::fchmod(fd, existing.st_mode & 07777);
                if ((existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
                    && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
                    // An ordinary user cannot give a file away: it is then the user's own.
                }
            }
            file = std::make_unique<PosixFile>(fd, OpenMode::Replace, temp, target);
            return true;
        }

        // The rename without the flush of the directory, which is the caller's.
        int renameNoReplace(const QString& from, const QString& to)
        {
            QByteArray a = native(from), b = native(to);
            if (a.isEmpty() || b.isEmpty())
                return ErrBadFileName;
            struct stat st;
            // The old rename refused to replace a file. renameat2's RENAME_NOREPLACE
            // does exactly that in one atomic step, so that a program killed in the
            // middle leaves a letter under one of its names, never under both. File
            // systems without it get link + unlink, and a plain check before rename.
            if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE)
                == 0)
                return ErrNone;
            if (errno == EEXIST)
                return ErrFileAlreadyExists;
            // A missing source is the source's error, whatever the target's folder.
            const int renameErrno = errno;
            // stat() may change errno, which is why the rename's own value is saved above and put
            // back below.
            if (int err = statPath(a, st))
                return err;
            errno = renameErrno;
            // ENOTSUP is EOPNOTSUPP on Linux.
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EXDEV)
                return lastError(b);
            // link() also refuses an existing target, so this way does not replace a file either.
            if (::link(a.constData(), b.constData()) == 0) {
                // The file now has both names. If the old one cannot go, the new one is withdrawn,
                // with the error read before that second unlink can change it.
                if (::unlink(a.constData()) != 0) {
                    int err = lastError(a);
                    ::unlink(b.constData());
                    return err;
                }
                return ErrNone;
            }
            if (errno == EEXIST)
                return ErrFileAlreadyExists;
            // These mean that hard links are not to be had here; other failures are final.
            if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP)
                return lastError(b);
            // lstat, so that even a link pointing nowhere counts as a taken name.
            if (::lstat(b.constData(), &st) == 0)
                return ErrFileAlreadyExists;
            if (::rename(a.constData(), b.constData()) != 0)
                return errno == EXDEV ? ErrPathFileAccess : lastError(b);
            return ErrNone;
        }

        // `mayAccept` sees the raw name first; only the names it lets through are decoded
        // and given to `accept`.
        template <typename MayAccept, typename Accept>
        int listEntries(
            const QString& directory, QStringList& names, MayAccept mayAccept, Accept accept)
        {
            names.clear();
            QByteArray dir = native(directory.isEmpty() ? QStringLiteral(".") : directory);
            DIR* d = ::opendir(dir.constData());
            if (!d)
                return errno == ENOENT ? ErrPathNotFound : lastError(dir);
            // readdir() returns null both at the end and on failure, and only errno tells them
            // apart. It is therefore zeroed before each call, since the work in between may set
            // it.
            errno = 0;
            while (dirent* e = ::readdir(d)) {
                if (!mayAccept(e->d_name)) {
                    errno = 0;
                    continue;
                }
                QString name = QFile::decodeName(e->d_name);
                bool isDir = false;
                // The entry's type usually spares a stat() per name. It is needed when the file
                // system gives no type, and for links, where a link to a folder counts as a
                // folder.
                if (e->d_type == DT_DIR) {
                    isDir = true;
                } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
                    struct stat st;
                    QByteArray full = dir + '/' + e->d_name;
                    isDir = ::stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
                }
                if (accept(name, isDir))
                    names.append(name);
                errno = 0;
            }
            // Saved because closedir() may change errno.
            int readErr = errno;
            ::closedir(d);
            if (readErr)
                return errorNumberFromErrno(readErr, dir.constData());
            // A directory removed while open lists as empty without an error: check it is still
            // there.
            struct stat st;
            if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
                return ErrPathNotFound;
            sortWithoutCase(names);
            return ErrNone;
        }
    };

} // namespace

// Folds case letter by letter for all of Unicode, so "Ä*" matches "ärger", which the ASCII
// comparison in list() could not decide.
bool matchesDosPattern(const QString& name, const QString& pattern)
{
    return matchesDosWildcards(
        name, pattern, [](QChar p, QChar n) { return p.toLower() == n.toLower(); });
}

// An empty directory leaves the name relative; adding a separator would make "b" into "/b".
QString joinPath(const QString& directory, const QString& name)
{
    if (directory.isEmpty())
        return name;
    return withTrailingSeparator(directory) + name;
}

QString withTrailingSeparator(const QString& directory)
{
    QString d = directory;
    // Stops at one character so that the root stays "/": "/a//" becomes "/a/", and "//" becomes
    // "/".
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    if (!d.endsWith(QLatin1Char('/')))
        d.append(QLatin1Char('/'));
    return d;
}

// Works upwards to the nearest existing folder and creates downwards on the way back. With only
// "/a" there, "/a/b/c" first makes "/a/b", then itself.
int makePrivateDirectories(FileSystem& files, const QString& directory)
{
    bool found = false;
    if (int err = files.exists(directory, found))
        return err;
    if (found)
        return ErrNone;
    const QString parent = QFileInfo(directory).absolutePath();
    // The root is its own parent; without this test the recursion would not end there.
    if (parent != directory) {
        if (int err = makePrivateDirectories(files, parent))
            return err;
    }
    const int err = files.makeDirectory(directory);
    // Another program may have created the folder since exists() looked, which serves just as
    // well.
    return err == ErrFileAlreadyExists ? ErrNone : err;
}

std::unique_ptr<FileSystem> createPosixFileSystem() { return std::make_unique<PosixFileSystem>(); }

} // namespace platform

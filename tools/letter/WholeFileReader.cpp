#include "WholeFileReader.h"

#include "platform/ErrorNumbers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lettertool {

namespace {

    // Closes the file on every way out of a read that failed.
    class OpenFile {
    public:
        explicit OpenFile(int fd)
            : m_fd(fd)
        {
        }
        ~OpenFile()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;

        int fd() const { return m_fd; }

        // 0 or the error number of the close.
        int close(const char* path)
        {
            const int result = ::close(m_fd) == 0 || errno == EINTR
                ? platform::ErrNone
                : platform::errorNumberFromErrno(errno, path);
            m_fd = -1;
            return result;
        }

    private:
        int m_fd;
    };

} // namespace

int appendWholeFile(const char* path, ByteBuffer& buffer)
{
    if (!*path)
        return platform::ErrBadFileName;
    OpenFile file(::open(path, O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0)
        return platform::errorNumberFromErrno(errno, path);
    const std::size_t start = buffer.size();
    // Reads until the system says the file has ended: a read that gives less than
    // was asked is not proof of the end on every kind of file.
    for (;;) {
        if (!buffer.reserve(1)) {
            buffer.setSize(start);
            return platform::ErrOutOfStringSpace;
        }
        const ssize_t n = ::read(file.fd(), buffer.data() + buffer.size(), buffer.room());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            buffer.setSize(start);
            return platform::errorNumberFromErrno(errno, path);
        }
        if (n == 0)
            break;
        const bool filled = std::size_t(n) == buffer.room();
        buffer.setSize(buffer.size() + std::size_t(n));
        // A file larger than the room: the rest of it at once, rather than the buffer
        // doubled again and again (a copy and fresh pages every time).
        struct stat st;
        if (filled && ::fstat(file.fd(), &st) == 0 && st.st_size > 0
            && std::size_t(st.st_size) + 1 > buffer.size() - start
            && !buffer.reserve(std::size_t(st.st_size) + 1 - (buffer.size() - start))) {
            buffer.setSize(start);
            return platform::ErrOutOfStringSpace;
        }
    }
    return file.close(path);
}

int WholeFileReader::read(const char* path, std::string_view& bytes)
{
    m_buffer.clear();
    const int err = appendWholeFile(path, m_buffer);
    bytes = std::string_view(m_buffer.data(), m_buffer.size());
    return err;
}

} // namespace lettertool

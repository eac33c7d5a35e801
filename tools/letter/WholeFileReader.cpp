#include "WholeFileReader.h"

#include "platform/ErrorNumbers.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace lettertool {

namespace {

    // Room for the largest everyday letters from the start, so that the buffer rarely grows.
    constexpr qsizetype FirstCapacity = qsizetype(1) << 20;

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

int WholeFileReader::read(const char* path, QByteArrayView& bytes)
{
    bytes = {};
    if (!*path)
        return platform::ErrBadFileName;
    OpenFile file(::open(path, O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0)
        return platform::errorNumberFromErrno(errno, path);
    if (!m_buffer && !grow())
        return platform::ErrOutOfStringSpace;
    // Reads until the system says the file has ended: a read that gives less than
    // was asked is not proof of the end on every kind of file.
    qsizetype size = 0;
    for (;;) {
        if (size == m_capacity && !grow())
            return platform::ErrOutOfStringSpace;
        const ssize_t n = ::read(file.fd(), m_buffer.get() + size, size_t(m_capacity - size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return platform::errorNumberFromErrno(errno, path);
        }
        if (n == 0)
            break;
        size += n;
    }
    bytes = QByteArrayView(m_buffer.get(), size);
    return file.close(path);
}

bool WholeFileReader::grow()
{
    const qsizetype capacity = m_capacity ? 2 * m_capacity : FirstCapacity;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(capacity)]);
    if (!buffer)
        return false;
    if (m_capacity)
        std::copy(m_buffer.get(), m_buffer.get() + m_capacity, buffer.get());
    m_buffer = std::move(buffer);
    m_capacity = capacity;
    return true;
}

} // namespace lettertool

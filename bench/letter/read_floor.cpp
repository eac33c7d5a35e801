// The read floor of the letter-tool benchmark: what it costs only to get the
// bytes of the files, each opened, read into one buffer kept for all of them,
// and closed. Prints the number of bytes read.
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::size_t capacity = std::size_t(1) << 20;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    unsigned long long total = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::perror(argv[i]);
            return 1;
        }
        // A file larger than the buffer makes it grow; the files of the sets fit in one read.
        std::size_t size = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.get() + size, capacity - size);
            if (n < 0) {
                std::perror(argv[i]);
                return 1;
            }
            size += std::size_t(n);
            if (size < capacity)
                break;
            std::unique_ptr<char[]> larger(new char[2 * capacity]);
            std::copy(buffer.get(), buffer.get() + size, larger.get());
            buffer = std::move(larger);
            capacity *= 2;
        }
        ::close(fd);
        total += size;
    }
    std::printf("%llu\n", total);
    return 0;
}

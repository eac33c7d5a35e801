#include "ReadCommand.h"

#include "LetterReading.h"
#include "WholeFileReader.h"

#include "platform/ErrorNumbers.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace lettertool {

namespace {

    // Reads, scans and prints one file. False when it could not be read as a letter.
    bool printLetter(const char* path, WholeFileReader& reader, mailtext::LetterScan& letter,
        JsonLines& out, std::size_t& bytesRead)
    {
        std::string_view bytes;
        int err = reader.read(path, bytes);
        bytesRead += bytes.size();
        // A file that could not be read scans as an empty one: its object shows the
        // seven fields empty.
        scanLetterFile(path, bytes, letter);
        if (!err && letter.outcome == mailtext::LetterScan::Outcome::EndInHeader)
            err = platform::ErrInputPastEndOfFile;
        if (err)
            out.appendError(path, err, letter);
        else
            out.appendLetter(path, letter);
        return err == 0;
    }

    // Reading a file takes about as long as escaping its bytes, so two threads share
    // the work: each takes a batch of files in turn, reads each file into a buffer of
    // its own (so that its bytes are still in the processor's cache when they are
    // escaped) and prints the batch's lines into memory. Whichever finishes the batch
    // that is next in order writes it out, and any that were finished after it: no
    // thread waits for another unless the batches in hand are all taken.
    class Batches {
    public:
        Batches(char* const* paths, int count, Strings strings, int fd)
            : m_paths(paths)
            , m_count(count)
            , m_fd(fd)
        {
            for (Slot& slot : m_slots)
                slot.lines = std::make_unique<JsonLines>(strings);
        }

        // Prints every file; returns the exit status.
        int run()
        {
            std::thread other;
            try {
                other = std::thread(&Batches::work, this);
            } catch (const std::system_error&) {
                // This thread alone does all of it.
            }
            work();
            if (other.joinable())
                other.join();
            return m_status;
        }

    private:
        // Batches in hand at once: one being printed by each thread, and room for
        // those that are printed while an earlier one is not yet.
        static constexpr int Slots = 4;
        // The size of a batch, in bytes read; the number of files that make it up is
        // worked out from the sizes of the files read so far.
        static constexpr std::size_t Piece = std::size_t(256) << 10;
        static constexpr int MostFilesInABatch = 4096;

        enum class State { Free, Printing, Printed };
        struct Slot {
            std::unique_ptr<JsonLines> lines;
            State state = State::Free;
            long batch = -1;
            bool allRead = true;
            bool outOfMemory = false;
        };

        void work()
        {
            WholeFileReader reader;
            mailtext::LetterScan letter;
            for (;;) {
                Slot* slot = nullptr;
                int first = 0;
                int files = 0;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [&] {
                        return m_stopped || m_nextFile == m_count
                            || m_slots[m_nextBatch % Slots].state == State::Free;
                    });
                    if (m_stopped || m_nextFile == m_count)
                        return;
                    slot = &m_slots[m_nextBatch % Slots];
                    slot->state = State::Printing;
                    slot->batch = m_nextBatch++;
                    first = m_nextFile;
                    files = std::min(m_filesInABatch, m_count - first);
                    m_nextFile += files;
                }
                slot->lines->clear();
                slot->allRead = true;
                slot->outOfMemory = false;
                std::size_t bytesRead = 0;
                try {
                    for (int i = first; i < first + files; ++i) {
                        if (!printLetter(m_paths[i], reader, letter, *slot->lines, bytesRead))
                            slot->allRead = false;
                    }
                } catch (const std::bad_alloc&) {
                    slot->outOfMemory = true;
                }
                {
                    const std::lock_guard lock(m_mutex);
                    slot->state = State::Printed;
                    const std::size_t perFile = std::max<std::size_t>(1, bytesRead / files);
                    m_filesInABatch
                        = int(std::clamp<std::size_t>(Piece / perFile, 1, MostFilesInABatch));
                    if (m_writing)
                        continue; // the writing thread takes this batch when its turn comes
                    m_writing = true;
                }
                writePrinted();
            }
        }

        // Writes out the printed batches that are next in order, as long as there are.
        // Only one thread at a time, the one that set m_writing.
        void writePrinted()
        {
            std::unique_lock lock(m_mutex);
            bool freed = false;
            for (;;) {
                Slot& slot = m_slots[m_written % Slots];
                if (m_stopped || slot.state != State::Printed || slot.batch != m_written)
                    break;
                lock.unlock();
                bool written = false;
                if (slot.outOfMemory)
                    std::fputs("postlyne-letter: out of memory\n", stderr);
                else
                    written = writeAll(m_fd, slot.lines->lines());
                lock.lock();
                if (!written || !slot.allRead)
                    m_status = 1;
                // Nothing is printed after the output failed.
                m_stopped = !written;
                slot.state = State::Free;
                ++m_written;
                freed = true;
            }
            m_writing = false;
            lock.unlock();
            if (freed)
                m_changed.notify_all();
        }

        char* const* m_paths;
        const int m_count;
        const int m_fd;
        Slot m_slots[Slots];

        std::mutex m_mutex;
        std::condition_variable m_changed;
        int m_nextFile = 0;
        long m_nextBatch = 0;
        long m_written = 0; // the batch that is written next
        int m_filesInABatch = 1; // until the first batch tells the size of the files
        bool m_writing = false;
        bool m_stopped = false;
        int m_status = 0;
    };

} // namespace

int readLetters(char* const* paths, int count, Strings strings, int fd)
{
    return Batches(paths, count, strings, fd).run();
}

} // namespace lettertool

#pragma once

#include "ByteBuffer.h"

#include <string_view>
#include <utility>

// Reading whole files into buffers that are kept from file to file.
namespace lettertool {

// Appends the bytes of the file at `path` (the bytes the system names it by) to
// `buffer`: one open, reads into the buffer until the system says the file has
// ended, one close. Returns 0 or the error number of the open, the read or the
// close; after a failed open or read the buffer is as it was, after a failed close it
// holds the file.
int appendWholeFile(const char* path, ByteBuffer& buffer);

class WholeFileReader {
public:
    // Reads the file at `path` and points `bytes` at its contents, valid until the
    // next read; as appendWholeFile, with `bytes` empty after a failed open or read.
    int read(const char* path, std::string_view& bytes);
    // The buffer of the last read, for bytes that must outlive the next one; the next
    // read starts a new buffer.
    ByteBuffer takeBuffer() { return std::move(m_buffer); }

private:
    ByteBuffer m_buffer;
};

} // namespace lettertool

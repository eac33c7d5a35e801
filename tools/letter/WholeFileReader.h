#pragma once

#include <QByteArrayView>

#include <memory>

// Reads whole files into one buffer that is kept from file to file.
//
// FIXME: this belongs in platform/ as a read into the caller's buffer; platform::File
// only reads into a fresh array, through a buffer of its own, which costs the tool
// more than the reading itself.
namespace lettertool {

class WholeFileReader {
public:
    // Reads the file at `path` (the bytes the system names it by) and points `bytes`
    // at its contents, valid until the next read. Returns 0 or the error number of
    // the open, the read or the close; after a failed close `bytes` holds the file.
    int read(const char* path, QByteArrayView& bytes);

private:
    bool grow();

    std::unique_ptr<char[]> m_buffer;
    qsizetype m_capacity = 0;
};

} // namespace lettertool

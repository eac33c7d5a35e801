#pragma once

#include "MailMessage.h"

#include "platform/Files.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Where exported messages go: an mbox (mboxrd) or a Maildir, written through `fs`.
namespace lettertool {

class MailboxWriter {
public:
    virtual ~MailboxWriter() = default;
    // 0 or the error number of the failed write; a writer that failed takes no more.
    virtual int deliver(const MailMessage& message) = 0;
    // Writes out what is still held. 0 or an error number.
    virtual int finish() = 0;
};

// One message as an mboxrd entry: the "From " line with the envelope sender and the
// date, the message with every line that starts with "From " after any number of '>'
// given one more '>', and the empty line that ends the entry.
QByteArray mboxrdEntry(const MailMessage& message);

// An mbox written to the open file descriptor `fd` as it grows.
std::unique_ptr<MailboxWriter> mboxToDescriptor(int fd);
// An mbox that replaces the file at `path` once it is complete (FileSystem::writeAtomic):
// a failed export leaves the old file as it was.
std::unique_ptr<MailboxWriter> mboxToFile(platform::FileSystem& fs, const QString& path);
// A Maildir at `directory`, made with its tmp/, new/ and cur/ where they are missing.
// Each message is written under tmp/, flushed to the disk and renamed into new/.
// Returns 0 or the error number of the directory that could not be made.
int openMaildir(
    platform::FileSystem& fs, const QString& directory, std::unique_ptr<MailboxWriter>& writer);

} // namespace lettertool

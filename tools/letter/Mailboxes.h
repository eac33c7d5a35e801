#pragma once

#include "MailMessage.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Where exported messages go: an mbox or a Maildir, written with the system's file
// calls so that a Maildir takes tens of thousands of messages with one flush to the
// disk per batch instead of one per message.
namespace lettertool {

// The classic "File already open": another export is writing into the same mailbox.
inline constexpr int ErrMailboxInUse = 55;

class MailboxWriter {
public:
    virtual ~MailboxWriter() = default;
    // 0 or the error number of the failed write; a writer that failed takes no more.
    virtual int deliver(const MailMessage& message) = 0;
    // Writes out what is still held. 0 or an error number.
    virtual int finish() = 0;
    // Messages that are in the mailbox for good: written, and for a file or a
    // Maildir flushed to the disk.
    virtual long long delivered() const = 0;
    // Messages not delivered because the mailbox held them already.
    virtual long long alreadyThere() const { return 0; }
};

// One message as an mbox entry: the "From " line with the envelope sender and the
// date, the message with every line that starts with "From " after any number of '>'
// given one more '>' (the mboxrd quoting, for a message that may have such lines;
// the messages built here have none, so that the older mbox readers read them the
// same), and the empty line that ends the entry.
QByteArray mboxEntry(const MailMessage& message);
void appendMboxEntry(QByteArray& mbox, const MailMessage& message);

// An mbox written to the open file descriptor `fd` as it grows.
std::unique_ptr<MailboxWriter> mboxToDescriptor(int fd);

enum class MboxFile { Replace, Append };
// An mbox written into a temporary file beside `path` (flushed, then renamed onto
// `path`): a run that fails or is killed leaves the file at `path` as it was. Append
// starts the temporary file with the old mbox. Temporary files that killed exports
// left beside `path` are removed first. 0 or the error number; `writer` is set on 0.
int openMboxFile(const QString& path, MboxFile mode, std::unique_ptr<MailboxWriter>& writer);

// A Maildir at `directory`, made with its parents, tmp/, new/ and cur/ where they are
// missing. A message is named after its content (its digest and how many letters of
// the same content came before it in the export), so that a message already in new/
// or cur/ is not delivered again. The messages are written under tmp/, flushed to the
// disk together in batches and then renamed into new/; the files that a killed export
// left in tmp/ are removed first. One export at a time delivers into a Maildir
// (ErrMailboxInUse). 0 or the error number; `writer` is set on 0.
int openMaildir(const QString& directory, std::unique_ptr<MailboxWriter>& writer);

} // namespace lettertool

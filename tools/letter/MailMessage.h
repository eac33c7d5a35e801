#pragma once

#include "store/MailState.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <functional>

// One letter as an Internet message (RFC 5322 with MIME): the headers and the MIME
// structure written here, the addresses through GMime.
namespace lettertool {

// A letter's fields as a message carries them: UTF-8, the text with '\n' line breaks
// (the fields as Postlyne shows them).
struct MailFields {
    QByteArray Date;
    QByteArray To;
    QByteArray CC;
    QByteArray Subject;
    QByteArray From;
    QByteArray AttachedFile;
    QByteArray Body;
};

MailFields mailFields(const store::LetterRecord& letter);

// The file that a letter names in its Attached File field, as the message's second part.
struct Attachment {
    // The file's name without its folder, UTF-8.
    QByteArray name;
    // Its MIME type, for one "application/pdf".
    QByteArray contentType;
    QByteArray bytes;
};

struct MailMessage {
    // The message with LF line ends: its header lines and the empty line after them,
    // then its body, which is empty or ends with a line end. The body of a plain text
    // shares the letter's text.
    QByteArray head;
    QByteArray body;
    QByteArray text() const { return head + body; }
    // The sender's address for an mbox "From " line; MAILER-DAEMON when there is none.
    QByteArray envelopeSender;
    // The moment in the Date header.
    QDateTime date;
    // No line starts with "From " after any number of '>': the text and the headers
    // were written so.
    bool noFromLines = false;
    // The 32 hexadecimal digits of the Message-ID, the same for the same letter on every
    // export and different for any change of a field.
    QByteArray digest;
};

// Builds the messages of one export, keeping the address headers it has written: the
// same few senders and recipients come back letter after letter.
class MailMessageBuilder {
public:
    // `fallbackTime()` goes into the Date header when the letter's date text names no
    // moment (asked only then: it may have to look at the disk); the text itself is kept in
    // X-Postlyne-Date whenever it is not empty. With an `attachment` the message is
    // multipart/mixed, the text first; the letter's Attached File field stays in
    // X-Postlyne-Attached-File either way.
    MailMessage build(const MailFields& letter, const std::function<QDateTime()>& fallbackTime,
        const Attachment* attachment);

    // An address header's value for the list, folded between its items.
    QByteArray addressHeaderValue(const QByteArray& list) { return addressHeader(list).value; }

private:
    struct AddressHeader {
        QByteArray value; // folded, without the header's name
        QByteArray firstAddress;
    };
    const AddressHeader& addressHeader(const QByteArray& list);

    QHash<QByteArray, AddressHeader> m_addresses;
};

MailMessage buildMailMessage(const store::LetterRecord& letter, const QDateTime& fallbackTime,
    const Attachment* attachment = nullptr);

// The address items of a letter's sender or recipient list (items separated by commas
// outside quotes and angle brackets) as the messages' headers carry them, unfolded: each
// as an Internet address, an item with an at-sign as it is written, a bare screen name
// of the service as "Name <Name@suffix>" with the name's spaces removed and the mail
// suffix that replies strip added.
QByteArray mailAddressList(const QString& list);

} // namespace lettertool

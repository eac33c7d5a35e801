#pragma once

#include "store/MailState.h"

#include <QByteArray>
#include <QDateTime>

// One letter as an Internet message (RFC 5322 with MIME), built with GMime.
namespace lettertool {

struct MailMessage {
    // The message with LF line ends, ending with a line end.
    QByteArray text;
    // The sender's address for an mbox "From " line; MAILER-DAEMON when there is none.
    QByteArray envelopeSender;
    // The moment in the Date header.
    QDateTime date;
};

// `letter` holds the fields as Postlyne shows them, its Body with '\n' line breaks.
// `fallbackTime` goes into the Date header when the letter's date text names no moment;
// the text itself is kept in X-Postlyne-Date whenever it is not empty.
MailMessage buildMailMessage(const store::LetterRecord& letter, const QDateTime& fallbackTime);

// The address items of a letter's sender or recipient list (items separated by commas
// outside quotes and angle brackets), each as an Internet address: an item with an
// at-sign as it is written, a bare screen name of the service as "Name <Name@suffix>"
// with the name's spaces removed and the mail suffix that replies strip added.
QByteArray mailAddressList(const QString& list);

} // namespace lettertool

#include "MailMessage.h"

#include "LetterDate.h"
#include "MimeEncoding.h"

#include "mailtext/Reply.h"

#include <QCryptographicHash>
#include <QLocale>

#include <gmime/gmime.h>

#include <algorithm>
#include <memory>

namespace lettertool {

namespace {

    // The column where an address header's value starts, for its folding.
    constexpr qsizetype AddressColumn = 6;
    constexpr qsizetype HeaderWidth = 78;

    template <typename T> struct GObjectDeleter {
        void operator()(T* object) const { g_object_unref(object); }
    };
    template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

    void initGMime()
    {
        static const bool ready = [] {
            g_mime_init();
            return true;
        }();
        Q_UNUSED(ready);
    }

    // The items of an address list. A comma inside quotes or angle brackets belongs to
    // its item ("Smith, Joe" <joe@example.com>).
    QList<QByteArray> addressItems(const QByteArray& list)
    {
        QList<QByteArray> items;
        QByteArray item;
        bool quoted = false;
        int angle = 0;
        for (const char c : list) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == '<')
                ++angle;
            else if (!quoted && c == '>' && angle > 0)
                --angle;
            if (c == ',' && !quoted && angle == 0) {
                items.append(item);
                item.clear();
            } else {
                item += c;
            }
        }
        items.append(item);
        return items;
    }

    void appendAddresses(InternetAddressList* addresses, const QByteArray& list)
    {
        for (const QByteArray& rawItem : addressItems(list)) {
            const QByteArray item = rawItem.trimmed();
            if (item.isEmpty())
                continue;
            if (item.contains('@')) {
                GObjectPtr<InternetAddressList> parsed(
                    internet_address_list_parse(nullptr, item.constData()));
                if (parsed && internet_address_list_length(parsed.get()) > 0) {
                    internet_address_list_append(addresses, parsed.get());
                    continue;
                }
                // Not an address GMime can read: kept as it stands, so that nothing is lost.
                GObjectPtr<InternetAddress> raw(
                    internet_address_mailbox_new(nullptr, item.constData()));
                internet_address_list_add(addresses, raw.get());
                continue;
            }
            // The service's Internet addresses are the screen names without their spaces.
            const QByteArray address
                = QByteArray(item).replace(' ', "") + mailtext::ServiceMailSuffix.toUtf8();
            GObjectPtr<InternetAddress> mailbox(
                internet_address_mailbox_new(item.constData(), address.constData()));
            internet_address_list_add(addresses, mailbox.get());
        }
    }

    QByteArray contentDigest(const MailFields& letter)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const QByteArray* field : { &letter.Date, &letter.To, &letter.CC, &letter.Subject,
                 &letter.From, &letter.AttachedFile, &letter.Body }) {
            // The lengths keep "ab" + "c" apart from "a" + "bc".
            hash.addData(QByteArray::number(field->size()) + ':');
            hash.addData(*field);
        }
        return hash.result().toHex().left(32);
    }

    // "Mon, 04 Mar 1996 09:12:00 -0500"
    QByteArray rfc5322Date(const QDateTime& moment)
    {
        const int offset = moment.offsetFromUtc();
        const QDateTime there = moment.toOffsetFromUtc(offset);
        const int minutes = std::abs(offset) / 60;
        return QLocale::c().toString(there, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
            + (offset < 0 ? '-' : '+') + QByteArray::number(minutes / 60).rightJustified(2, '0')
            + QByteArray::number(minutes % 60).rightJustified(2, '0');
    }

    QByteArray encodingName(TextEncoding encoding)
    {
        switch (encoding) {
        case TextEncoding::SevenBit:
            return "7bit";
        case TextEncoding::EightBit:
            return "8bit";
        case TextEncoding::QuotedPrintable:
            break;
        }
        return "quoted-printable";
    }

    // The text part's headers and its content, `mustEncode` forcing quoted-printable.
    QByteArray textPart(const QByteArray& body, bool mustEncode)
    {
        const TextEncoding encoding
            = mustEncode ? TextEncoding::QuotedPrintable : textEncoding(body);
        QByteArray part = "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
            + encodingName(encoding) + "\n\n";
        part += encoding == TextEncoding::QuotedPrintable ? quotedPrintable(body) : body;
        return part;
    }

    QByteArray attachmentPart(const Attachment& attachment)
    {
        return "Content-Type: " + attachment.contentType + "\nContent-Disposition: attachment;\n "
            + mimeParameter("filename", attachment.name) + "\nContent-Transfer-Encoding: base64\n\n"
            + base64Lines(attachment.bytes);
    }

} // namespace

MailFields mailFields(const store::LetterRecord& letter)
{
    return { letter.Date.toUtf8(), letter.To.toUtf8(), letter.CC.toUtf8(), letter.Subject.toUtf8(),
        letter.From.toUtf8(), letter.AttachedFile.toUtf8(), letter.Body.toUtf8() };
}

const MailMessageBuilder::AddressHeader& MailMessageBuilder::addressHeader(const QByteArray& list)
{
    if (const auto known = m_addresses.constFind(list); known != m_addresses.constEnd())
        return *known;
    // Letters of a few correspondents are the rule; an export of many keeps no more.
    if (m_addresses.size() > 4096)
        m_addresses.clear();
    initGMime();
    GObjectPtr<InternetAddressList> addresses(internet_address_list_new());
    appendAddresses(addresses.get(), list);
    AddressHeader header;
    qsizetype column = AddressColumn;
    const int count = internet_address_list_length(addresses.get());
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(addresses.get(), i);
        char* text = internet_address_to_string(address, nullptr, true);
        const QByteArray item(text);
        g_free(text);
        // Folded between the items: unfolding gives ", " back.
        if (i > 0) {
            header.value += ',';
            if (column + 2 + item.size() > HeaderWidth) {
                header.value += '\n';
                column = 0;
            }
            header.value += ' ';
            ++column;
        }
        header.value += item;
        column += item.size();
        if (i == 0 && INTERNET_ADDRESS_IS_MAILBOX(address))
            header.firstAddress
                = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    }
    return *m_addresses.insert(list, header);
}

MailMessage MailMessageBuilder::build(
    const MailFields& letter, const QDateTime& fallbackTime, const Attachment* attachment)
{
    MailMessage result;
    result.digest = contentDigest(letter);
    QByteArray& text = result.text;
    text.reserve(letter.Body.size() + 1024 + (attachment ? attachment->bytes.size() * 4 / 3 : 0));

    for (const auto& [name, list] : { std::pair { "From", &letter.From },
             std::pair { "To", &letter.To }, std::pair { "Cc", &letter.CC } }) {
        if (list->isEmpty())
            continue;
        const AddressHeader& header = addressHeader(*list);
        if (header.value.isEmpty())
            continue;
        text += QByteArray(name) + ": " + header.value + '\n';
        if (list == &letter.From)
            result.envelopeSender = header.firstAddress;
    }
    if (!letter.Subject.isEmpty())
        text += unstructuredHeader("Subject", letter.Subject);

    const QDateTime parsed = parseLetterDate(QString::fromUtf8(letter.Date));
    // A Date header is required, and its year has four digits.
    const auto inRange = [](const QDateTime& moment) {
        return moment.isValid() && moment.date().year() >= 1 && moment.date().year() <= 9999;
    };
    result.date = inRange(parsed) ? parsed
        : inRange(fallbackTime)   ? fallbackTime
                                  : QDateTime::currentDateTime();
    text += "Date: " + rfc5322Date(result.date) + '\n';
    if (!letter.Date.isEmpty())
        text += unstructuredHeader("X-Postlyne-Date", letter.Date);
    text += "Message-Id: <" + result.digest + "@postlyne.invalid>\n";
    if (!letter.AttachedFile.isEmpty())
        text += unstructuredHeader("X-Postlyne-Attached-File", letter.AttachedFile);
    text += "MIME-Version: 1.0\n";

    if (!attachment) {
        text += textPart(letter.Body, false);
    } else {
        // The boundary holds a '=', which no quoted-printable text holds unencoded.
        const QByteArray boundary = "=-postlyne-" + result.digest;
        const bool textHoldsBoundary = letter.Body.contains("--" + boundary);
        text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
        text += "--" + boundary + '\n' + textPart(letter.Body, textHoldsBoundary);
        text += "\n--" + boundary + '\n' + attachmentPart(*attachment);
        text += "\n--" + boundary + "--\n";
    }
    if (!text.endsWith('\n'))
        text += '\n';

    // The "From " line is split at its spaces by every reader.
    const bool usable = !result.envelopeSender.isEmpty()
        && std::none_of(result.envelopeSender.begin(), result.envelopeSender.end(),
            [](char c) { return uchar(c) <= ' '; });
    if (!usable)
        result.envelopeSender = "MAILER-DAEMON";
    return result;
}

MailMessage buildMailMessage(
    const store::LetterRecord& letter, const QDateTime& fallbackTime, const Attachment* attachment)
{
    MailMessageBuilder builder;
    return builder.build(mailFields(letter), fallbackTime, attachment);
}

QByteArray mailAddressList(const QString& list)
{
    initGMime();
    GObjectPtr<InternetAddressList> addresses(internet_address_list_new());
    appendAddresses(addresses.get(), list.toUtf8());
    char* text = internet_address_list_to_string(addresses.get(), nullptr, true);
    QByteArray result(text);
    g_free(text);
    return result;
}

} // namespace lettertool

#include "MailMessage.h"

#include "LetterDate.h"
#include "MimeEncoding.h"

#include "config/Settings.h"

#include <gmime/gmime.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace lettertool {

namespace {

    // The column where an address header's value starts, for its folding.
    constexpr qsizetype AddressColumn = 6;
    constexpr qsizetype HeaderWidth = 78;

    // Gives up one reference, not the object itself: a part that a message has taken lives on with
    // the message.
    template <typename T> struct GObjectDeleter {
        void operator()(T* object) const { g_object_unref(object); }
    };
    template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

    // Has to run before other GMime calls. The static local is initialised once, even when threads
    // arrive together, so later calls do nothing.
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
                = QByteArray(item).replace(' ', "") + config::DefaultServiceMailSuffix.toUtf8();
            GObjectPtr<InternetAddress> mailbox(
                internet_address_mailbox_new(item.constData(), address.constData()));
            internet_address_list_add(addresses, mailbox.get());
        }
    }

    // SHA-1 (the library's, which uses the processor's SHA instructions where it has
    // them: the digest goes over every byte of every letter) of the fields with their
    // lengths, which keep "ab" + "c" apart from "a" + "bc".
    QByteArray contentDigest(const MailFields& letter)
    {
        static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(
            EVP_MD_CTX_new(), EVP_MD_CTX_free);
        EVP_DigestInit_ex(context.get(), sha1, nullptr);
        for (const QByteArray* field : { &letter.Date, &letter.To, &letter.CC, &letter.Subject,
                 &letter.From, &letter.AttachedFile, &letter.Body }) {
            const QByteArray length = QByteArray::number(field->size()) + ':';
            EVP_DigestUpdate(context.get(), length.constData(), size_t(length.size()));
            EVP_DigestUpdate(context.get(), field->constData(), size_t(field->size()));
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(context.get(), digest, &size);
        return QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
    }

    QByteArray twoDigits(int n)
    {
        const char digits[] = { char('0' + n / 10), char('0' + n % 10) };
        return QByteArray(digits, 2);
    }

    // "Mon, 04 Mar 1996 09:12:00 -0500"
    QByteArray rfc5322Date(const QDateTime& moment)
    {
        static const char* const Days[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
        static const char* const Months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
            "Aug", "Sep", "Oct", "Nov", "Dec" };
        const int offset = moment.offsetFromUtc();
        const QDateTime there = moment.toOffsetFromUtc(offset);
        const QDate date = there.date();
        const QTime time = there.time();
        const int minutes = std::abs(offset) / 60;
        return QByteArray(Days[date.dayOfWeek() - 1]) + ", " + twoDigits(date.day()) + ' '
            + Months[date.month() - 1] + ' '
            + QByteArray::number(date.year()).rightJustified(4, '0') + ' ' + twoDigits(time.hour())
            + ':' + twoDigits(time.minute()) + ':' + twoDigits(time.second()) + ' '
            + (offset < 0 ? '-' : '+') + twoDigits(minutes / 60) + twoDigits(minutes % 60);
    }

    bool isPlainWord(QByteArrayView text, const char* alsoAllowed)
    {
        return !text.isEmpty() && std::all_of(text.begin(), text.end(), [&](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || std::strchr(alsoAllowed, c);
        });
    }

    // The address of an item that needs no quoting nor encoding, as GMime writes it:
    // a bare address of plain characters, or a screen name of letters, digits and single
    // spaces. False for anything else, which GMime writes.
    bool plainAddress(const QByteArray& item, QByteArray& text, QByteArray& address)
    {
        const qsizetype at = item.indexOf('@');
        if (at >= 0) {
            if (!isPlainWord(item.left(at), "._+-") || !isPlainWord(item.mid(at + 1), ".-"))
                return false;
            text = address = item;
            return true;
        }
        if (!isPlainWord(item, " ") || item.contains("  "))
            return false;
        address = QByteArray(item).replace(' ', "") + config::DefaultServiceMailSuffix.toUtf8();
        text = item + " <" + address + '>';
        return true;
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
    // The text part's headers, with the empty line after them, and its content;
    // `mustEncode` forces quoted-printable. A text that needs no encoding is shared.
    void textPart(const QByteArray& body, bool mustEncode, QByteArray& headers, QByteArray& content)
    {
        const TextEncoding encoding
            = mustEncode ? TextEncoding::QuotedPrintable : textEncoding(body);
        headers += "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: "
            + encodingName(encoding) + "\n\n";
        content = encoding == TextEncoding::QuotedPrintable ? quotedPrintable(body) : body;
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
    // Each item as GMime writes it, the plain ones without it.
    QList<QByteArray> items;
    QByteArray firstAddress;
    for (const QByteArray& rawItem : addressItems(list)) {
        const QByteArray item = rawItem.trimmed();
        if (item.isEmpty())
            continue;
        QByteArray text, address;
        if (plainAddress(item, text, address)) {
            if (items.isEmpty())
                firstAddress = address;
            items.append(text);
            continue;
        }
        initGMime();
        GObjectPtr<InternetAddressList> addresses(internet_address_list_new());
        appendAddresses(addresses.get(), item);
        const int count = internet_address_list_length(addresses.get());
        for (int i = 0; i < count; ++i) {
            InternetAddress* one = internet_address_list_get_address(addresses.get(), i);
            if (items.isEmpty() && INTERNET_ADDRESS_IS_MAILBOX(one))
                firstAddress = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(one));
            char* written = internet_address_to_string(one, nullptr, true);
            items.append(QByteArray(written));
            g_free(written);
        }
    }
    AddressHeader header;
    header.firstAddress = firstAddress;
    qsizetype column = AddressColumn;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Folded between the items: unfolding gives ", " back.
        if (i > 0) {
            header.value += ',';
            if (column + 2 + items[i].size() > HeaderWidth) {
                header.value += '\n';
                column = 0;
            }
            header.value += ' ';
            ++column;
        }
        header.value += items[i];
        column += items[i].size();
    }
    return *m_addresses.insert(list, header);
}

MailMessage MailMessageBuilder::build(const MailFields& letter,
    const std::function<QDateTime()>& fallbackTime, const Attachment* attachment)
{
    MailMessage result;
    result.digest = contentDigest(letter);
    QByteArray& text = result.head;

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
    result.date = parsed;
    if (!inRange(result.date))
        result.date = fallbackTime();
    if (!inRange(result.date))
        result.date = QDateTime::currentDateTime();
    // At its offset from UTC, so that the C library's time zone, which it reads under a
    // lock that all threads share, is consulted once.
    result.date = result.date.toOffsetFromUtc(result.date.offsetFromUtc());
    text += "Date: " + rfc5322Date(result.date) + '\n';
    if (!letter.Date.isEmpty())
        text += unstructuredHeader("X-Postlyne-Date", letter.Date);
    text += "Message-Id: <" + result.digest + "@postlyne.invalid>\n";
    if (!letter.AttachedFile.isEmpty())
        text += unstructuredHeader("X-Postlyne-Attached-File", letter.AttachedFile);
    text += "MIME-Version: 1.0\n";

    if (!attachment) {
        textPart(letter.Body, false, text, result.body);
    } else {
        // The boundary holds a '=', which no quoted-printable text holds unencoded.
        const QByteArray boundary = "=-postlyne-" + result.digest;
        const bool textHoldsBoundary = letter.Body.contains("--" + boundary);
        text += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
        QByteArray& body = result.body;
        QByteArray content;
        body = "--" + boundary + '\n';
        textPart(letter.Body, textHoldsBoundary, body, content);
        body += content + "\n--" + boundary + '\n' + attachmentPart(*attachment) + "\n--" + boundary
            + "--\n";
    }
    // The text part quotes any such line, a base64 part has none, and every header line
    // starts with a header's name or a space.
    result.noFromLines = true;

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
    return builder.build(
        mailFields(letter), [&] { return fallbackTime; }, attachment);
}

QByteArray mailAddressList(const QString& list)
{
    MailMessageBuilder builder;
    return builder.addressHeaderValue(list.toUtf8()).replace('\n', QByteArray());
}

} // namespace lettertool

/*
 * Turns a letter's fields into the text of one mail message, and hands back with it the moment and
 * sender that an mbox "From " line needs. buildMailMessage() fills a GMime message with addresses
 * from appendAddresses(), a date from parseLetterDate() or its fallbacks, an id hashed from the
 * fields, and a body whose transfer encoding bodyEncoding() picks. The message is then written to
 * memory, and the envelope sender is read back from its From list. mailAddressList() sends a
 * single list down the same address path. Both entry points start GMime before they touch it.
 */
#include "MailMessage.h"

#include "LetterDate.h"

#include "mailtext/Reply.h"

#include <QCryptographicHash>
#include <QStringList>

#include <gmime/gmime.h>

#include <algorithm>
#include <memory>

namespace lettertool {

namespace {

    // The longest line that a message may carry unencoded, without its line end.
    constexpr qsizetype LongestLine = 998;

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
    QStringList addressItems(const QString& list)
    {
        QStringList items;
        QString item;
        bool quoted = false;
        // Open angle brackets. A '>' with none open is ignored; a depth below zero would stop the
        // split at later commas.
        int angle = 0;
        for (const QChar c : list) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('<'))
                ++angle;
            else if (!quoted && c == QLatin1Char('>') && angle > 0)
                --angle;
            if (c == QLatin1Char(',') && !quoted && angle == 0) {
                items.append(item);
                item.clear();
            } else {
                item += c;
            }
        }
        // The last item has no comma after it. An empty list thus gives one empty item, which
        // appendAddresses() skips.
        items.append(item);
        return items;
    }

    // Items that are blank after trimming, as in "Ann,,Bob", are left out. The list takes its own
    // reference to each address, so the local pointers can let go at once.
    void appendAddresses(InternetAddressList* addresses, const QString& list)
    {
        for (const QString& rawItem : addressItems(list)) {
            const QString item = rawItem.trimmed();
            if (item.isEmpty())
                continue;
            const QByteArray utf8 = item.toUtf8();
            if (item.contains(QLatin1Char('@'))) {
                GObjectPtr<InternetAddressList> parsed(
                    internet_address_list_parse(nullptr, utf8.constData()));
                if (parsed && internet_address_list_length(parsed.get()) > 0) {
                    internet_address_list_append(addresses, parsed.get());
                    continue;
                }
                // Not an address GMime can read: kept as it stands, so that nothing is lost.
                GObjectPtr<InternetAddress> raw(
                    internet_address_mailbox_new(nullptr, utf8.constData()));
                internet_address_list_add(addresses, raw.get());
                continue;
            }
            // The service's Internet addresses are the screen names without their spaces.
            const QByteArray address
                = (QString(item).remove(QLatin1Char(' ')) + mailtext::ServiceMailSuffix).toUtf8();
            // The display name keeps its spaces: "Joe Smith" gets JoeSmith plus the suffix as its
            // address.
            GObjectPtr<InternetAddress> mailbox(
                internet_address_mailbox_new(utf8.constData(), address.constData()));
            internet_address_list_add(addresses, mailbox.get());
        }
    }

    // The same letter gives the same id on every export; any change of a field gives another.
    QByteArray contentMessageId(const store::LetterRecord& letter)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // The order of the fields is part of the id: moving or adding one changes the ids of
        // letters already exported.
        for (const QString* field : { &letter.Date, &letter.To, &letter.CC, &letter.Subject,
                 &letter.From, &letter.AttachedFile, &letter.Body }) {
            const QByteArray utf8 = field->toUtf8();
            // The lengths keep "ab" + "c" apart from "a" + "bc".
            hash.addData(QByteArray::number(utf8.size()) + ':');
            hash.addData(utf8);
        }
        // SHA-1 gives 40 hexadecimal digits; the first 32 are kept.
        return hash.result().toHex().left(32) + "@postlyne.invalid";
    }

    // A transfer encoding that gives every byte of the text back. A message's body ends
    // with a line end, so a text without one at its end can only travel in base64.
    GMimeContentEncoding bodyEncoding(const QByteArray& utf8)
    {
        // An empty body has no last line to alter, so it must not fall into the base64 case below.
        if (utf8.isEmpty())
            return GMIME_CONTENT_ENCODING_7BIT;
        if (!utf8.endsWith('\n'))
            return GMIME_CONTENT_ENCODING_BASE64;
        bool eightBit = false;
        qsizetype lineStart = 0;
        // The text ends with '\n' here, so the last line is measured like the others.
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c == '\0')
                return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
            if (c == '\n') {
                // 998 bytes pass, 999 do not. Bytes count, not characters: 500 two-byte letters
                // make 1000.
                if (i - lineStart > LongestLine)
                    return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
                lineStart = i + 1;
            } else if (uchar(c) >= 0x80) {
                // Only noted, since a NUL or an overlong line further on still calls for
                // quoted-printable.
                eightBit = true;
            }
        }
        return eightBit ? GMIME_CONTENT_ENCODING_8BIT : GMIME_CONTENT_ENCODING_7BIT;
    }

    // The caller owns the result and must unref it. The year must lie in 1 to 9999, which
    // buildMailMessage() makes sure of first.
    GDateTime* gDateTime(const QDateTime& moment)
    {
        const int offset = moment.offsetFromUtc();
        // Keeps the clock reading and fixes its offset: 9:12 at five hours behind UTC has offset
        // -18000 and stays 9:12, so the header shows the letter's own zone.
        const QDateTime there = moment.toOffsetFromUtc(offset);
        GTimeZone* zone = g_time_zone_new_offset(offset);
        GDateTime* result = g_date_time_new(zone, there.date().year(), there.date().month(),
            there.date().day(), there.time().hour(), there.time().minute(), there.time().second());
        g_time_zone_unref(zone);
        return result;
    }

    // The caller owns the part returned.
    GMimeTextPart* textPart(const QString& body)
    {
        const QByteArray utf8 = body.toUtf8();
        GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
        g_mime_text_part_set_charset(part, "utf-8");
        GObjectPtr<GMimeStream> stream(
            g_mime_stream_mem_new_with_buffer(utf8.constData(), size_t(utf8.size())));
        // The stream holds plain bytes, so the wrapper has the default encoding. The one set on
        // the part below is applied when the message is written.
        GObjectPtr<GMimeDataWrapper> content(
            g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
        g_mime_part_set_content(GMIME_PART(part), content.get());
        g_mime_part_set_content_encoding(GMIME_PART(part), bodyEncoding(utf8));
        return part;
    }

    QByteArray firstAddress(InternetAddressList* list)
    {
        if (internet_address_list_length(list) == 0)
            return {};
        InternetAddress* first = internet_address_list_get_address(list, 0);
        // A group has members but no address of its own, so it counts as no sender.
        if (!INTERNET_ADDRESS_IS_MAILBOX(first))
            return {};
        return internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(first));
    }

} // namespace

QByteArray mailAddressList(const QString& list)
{
    initGMime();
    GObjectPtr<InternetAddressList> addresses(internet_address_list_new());
    appendAddresses(addresses.get(), list);
    // The last argument asks for header encoding, so names outside ASCII come out as encoded
    // words.
    char* text = internet_address_list_to_string(addresses.get(), nullptr, true);
    QByteArray result(text);
    g_free(text);
    return result;
}

MailMessage buildMailMessage(const store::LetterRecord& letter, const QDateTime& fallbackTime)
{
    initGMime();
    GObjectPtr<GMimeMessage> message(g_mime_message_new(FALSE));
    GMimeObject* object = GMIME_OBJECT(message.get());

    // These lists belong to the message and are filled in place.
    appendAddresses(g_mime_message_get_from(message.get()), letter.From);
    appendAddresses(g_mime_message_get_to(message.get()), letter.To);
    appendAddresses(g_mime_message_get_cc(message.get()), letter.CC);
    if (!letter.Subject.isEmpty())
        g_mime_message_set_subject(message.get(), letter.Subject.toUtf8().constData(), "utf-8");

    MailMessage result;
    const QDateTime parsed = parseLetterDate(letter.Date);
    // A Date header is required; GLib's dates reach from year 1 to 9999.
    const auto inRange = [](const QDateTime& moment) {
        return moment.isValid() && moment.date().year() >= 1 && moment.date().year() <= 9999;
    };
    // A readable date outside the range is passed over like an unreadable one, and the present
    // moment is the last resort.
    result.date = inRange(parsed) ? parsed
        : inRange(fallbackTime)   ? fallbackTime
                                  : QDateTime::currentDateTime();
    GDateTime* date = gDateTime(result.date);
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    if (!letter.Date.isEmpty())
        g_mime_object_set_header(
            object, "X-Postlyne-Date", letter.Date.toUtf8().constData(), "utf-8");

    g_mime_message_set_message_id(message.get(), contentMessageId(letter).constData());
    if (!letter.AttachedFile.isEmpty())
        g_mime_object_set_header(
            object, "X-Postlyne-Attached-File", letter.AttachedFile.toUtf8().constData(), "utf-8");

    GObjectPtr<GMimeTextPart> part(textPart(letter.Body));
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(part.get()));

    GMimeFormatOptions* options = g_mime_format_options_new();
    // mboxrdEntry() looks for lines by their '\n', so the line ends are fixed here.
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_UNIX);
    GObjectPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, options, out.get());
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // The byte array belongs to the stream, so it is copied before `out` goes.
    result.text = QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
    if (!result.text.endsWith('\n'))
        result.text += '\n';

    // Read from the message and not from letter.From, so a bare screen name already has its
    // suffix.
    result.envelopeSender = firstAddress(g_mime_message_get_from(message.get()));
    // The "From " line is split at its spaces by every reader.
    const bool usable = !result.envelopeSender.isEmpty()
        && std::none_of(result.envelopeSender.begin(), result.envelopeSender.end(),
            [](char c) { return uchar(c) <= ' '; });
    // An empty address is tested apart, as none_of() holds for no bytes. The cast to uchar lets
    // bytes from 0x80 up pass, where a signed char would be below ' '.
    if (!usable)
        result.envelopeSender = "MAILER-DAEMON";
    return result;
}

} // namespace lettertool

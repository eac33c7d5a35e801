// The GMime peer of the letter-tool benchmark: a full parse of each file as a
// mail message, with its header fields and its decoded text taken out, as a mail
// library would do the tool's work. Prints the number of text bytes decoded.
#include <gmime/gmime.h>

#include <cstdio>
#include <fcntl.h>

namespace {

// The text part's content, decoded, written to a stream that only counts.
gint64 decodedLength(GMimeObject* body)
{
    if (!body || !GMIME_IS_PART(body))
        return 0;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(body));
    if (!content)
        return 0;
    GMimeStream* sink = g_mime_stream_null_new();
    const gint64 written = g_mime_data_wrapper_write_to_stream(content, sink);
    g_object_unref(sink);
    return written;
}

void touchAddresses(InternetAddressList* list)
{
    if (!list)
        return;
    char* text = internet_address_list_to_string(list, nullptr, FALSE);
    g_free(text);
}

} // namespace

int main(int argc, char** argv)
{
    g_mime_init();
    unsigned long long total = 0;
    for (int i = 1; i < argc; ++i) {
        GError* error = nullptr;
        GMimeStream* stream = g_mime_stream_fs_open(argv[i], O_RDONLY, 0, &error);
        if (!stream) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error ? error->message : "cannot open");
            g_clear_error(&error);
            return 1;
        }
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        g_object_unref(stream);
        GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
        g_object_unref(parser);
        if (!message)
            continue;
        const char* subject = g_mime_message_get_subject(message);
        total += subject ? 0 : 1;
        if (GDateTime* date = g_mime_message_get_date(message))
            total += g_date_time_get_year(date) < 0;
        touchAddresses(g_mime_message_get_from(message));
        touchAddresses(g_mime_message_get_to(message));
        touchAddresses(g_mime_message_get_cc(message));
        total += decodedLength(g_mime_message_get_body(message));
        g_object_unref(message);
    }
    std::printf("%llu\n", total);
    g_mime_shutdown();
    return 0;
}

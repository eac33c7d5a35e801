#include "LetterJson.h"

#include "store/LetterText.h"

namespace lettertool {

namespace {

QString textOf(const QByteArray& bytes, Strings strings)
{
    return strings == Strings::Bytes ? store::ByteString(bytes) : store::LetterString(bytes);
}

void appendFields(QByteArray& out, const mailtext::RawLetter& letter, Strings strings)
{
    const struct {
        const char* name;
        const QByteArray& value;
    } fields[] = {
        { "Date", letter.Date },
        { "To", letter.To },
        { "CC", letter.CC },
        { "Subject", letter.Subject },
        { "From", letter.From },
        { "AttachedFile", letter.AttachedFile },
        { "Body", letter.Body },
    };
    bool first = true;
    for (const auto& field : fields) {
        if (!first)
            out += ", ";
        first = false;
        out += '"';
        out += field.name;
        out += "\": ";
        appendJsonString(out, textOf(field.value, strings));
    }
}

} // namespace

void appendJsonString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    QString plain;
    auto flush = [&] {
        if (!plain.isEmpty()) {
            out += plain.toUtf8();
            plain.clear();
        }
    };
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char* escape = nullptr;
        switch (u) {
        case '"':
            escape = "\\\"";
            break;
        case '\\':
            escape = "\\\\";
            break;
        case '\b':
            escape = "\\b";
            break;
        case '\f':
            escape = "\\f";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\t':
            escape = "\\t";
            break;
        default:
            break;
        }
        if (escape) {
            flush();
            out += escape;
        } else if (u < 0x20 || u == 0x7f) {
            flush();
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            plain += c;
        }
    }
    flush();
    out += '"';
}

void appendLetterLine(
    QByteArray& out, const QByteArray& fileName, const mailtext::RawLetter& letter, Strings strings)
{
    out += "{\"file\": ";
    appendJsonString(out, textOf(fileName, strings));
    out += ", ";
    appendFields(out, letter, strings);
    out += "}\n";
}

void appendErrorLine(QByteArray& out, const QByteArray& fileName, int error,
    const mailtext::RawLetter& letter, Strings strings)
{
    out += "{\"file\": ";
    appendJsonString(out, textOf(fileName, strings));
    out += ", \"error\": ";
    out += QByteArray::number(error);
    out += ", \"letter\": {";
    appendFields(out, letter, strings);
    out += "}}\n";
}

} // namespace lettertool

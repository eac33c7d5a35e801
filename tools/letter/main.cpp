// postlyne-letter: reads letter files the way Postlyne reads them and prints each
// as one JSON object per line, for people who script around their mail.
#include "LetterJson.h"

#include "mailtext/ReadLetter.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char Usage[]
    = "usage: postlyne-letter read [--bytes] FILE...\n"
      "\n"
      "Reads each letter file as Postlyne does and prints one JSON object per line:\n"
      "  {\"file\": NAME, \"Date\": ..., \"To\": ..., \"CC\": ..., \"Subject\": ..., \"From\": "
      "...,\n"
      "   \"AttachedFile\": ..., \"Body\": ...}\n"
      "or, for a file that cannot be read as a letter,\n"
      "  {\"file\": NAME, \"error\": N, \"letter\": {the seven fields as far as read}}\n"
      "where N is the error number (62: the file ends inside its header lines).\n"
      "Files named like queue files (~o$t*.bby) are read as Postlyne reads its own queue.\n"
      "\n"
      "Strings are the file's bytes as UTF-8, a byte that is not valid UTF-8 taken as the\n"
      "Latin-1 character of that byte. With --bytes every byte is the character of the\n"
      "same number (U+0000 to U+00FF), so that the output gives the bytes back exactly.\n"
      "\n"
      "Exit status: 0 when every file was read, 1 when any was not, 2 for bad usage.\n";

int badUsage(const char* why)
{
    std::fprintf(stderr, "postlyne-letter: %s\n%s", why, Usage);
    return 2;
}

bool writeOut(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc < 2)
        return badUsage("no command given");
    if (std::strcmp(argv[1], "read") != 0)
        return badUsage("unknown command");

    lettertool::Strings strings = lettertool::Strings::Text;
    int first = 2;
    for (; first < argc; ++first) {
        const char* arg = argv[first];
        if (std::strcmp(arg, "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(arg, "--bytes") == 0) {
            strings = lettertool::Strings::Bytes;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0')
            return badUsage("unknown option");
        break;
    }
    if (first >= argc)
        return badUsage("no letter file given");

    platform::FileSystem& files = platform::files();
    int status = 0;
    QByteArray out;
    for (int i = first; i < argc; ++i) {
        const QByteArray name(argv[i]);
        const QString path = QFile::decodeName(name);
        mailtext::RawLetter letter;
        std::unique_ptr<platform::File> file;
        int err = files.open(path, platform::OpenMode::Input, file);
        if (!err)
            err = mailtext::ReadLetterBytes(
                *file, letter, mailtext::SourceOfFileName(QFileInfo(path).fileName()));
        file.reset();
        if (err) {
            status = 1;
            lettertool::appendErrorLine(out, name, err, letter, strings);
        } else {
            lettertool::appendLetterLine(out, name, letter, strings);
        }
        if (out.size() >= (1 << 20)) {
            if (!writeOut(out))
                return 1;
            out.clear();
        }
    }
    if (!writeOut(out) || std::fflush(stdout) != 0)
        return 1;
    return status;
}

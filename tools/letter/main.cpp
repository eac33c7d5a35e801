// postlyne-letter: reads letter files the way Postlyne reads them and prints each
// as one JSON object per line, for people who script around their mail.
#include "ReadCommand.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char Usage[]
    = "usage: postlyne-letter read [--bytes] FILE...\n"
#ifdef POSTLYNE_LETTER_EXPORT
      "       postlyne-letter export (--mbox [-o FILE [--append]] | --maildir DIR) FILE...\n"
      "         (see postlyne-letter export --help)\n"
#endif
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

// The usage goes to stderr, so a script reading stdout finds only JSON lines there. The 2 is
// returned for main to pass on as the exit status.
int badUsage(const char* why)
{
    std::fprintf(stderr, "postlyne-letter: %s\n%s", why, Usage);
    return 2;
}

#ifdef POSTLYNE_LETTER_EXPORT
// The export is the program beside this one, postlyne-letter-export: GMime, which it
// builds its messages with, would cost every reading of letters a slower start.
int runExport(char** argv)
{
    char self[PATH_MAX];
    // readlink writes no terminating NUL, so the string below is built from the returned size.
    // Where the link can't be read, argv[0] stands in.
    const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = size > 0 ? std::string(self, size_t(size)) : std::string(argv[0]);
    // For "/usr/bin/postlyne-letter" rfind gives 8, and the first 9 characters, "/usr/bin/", are
    // kept. Without a slash, npos + 1 wraps to 0 and the bare name is left, which execv looks for
    // in the current directory, not along PATH.
    path = path.substr(0, path.rfind('/') + 1) + "postlyne-letter-export";
    // The word "export" gives way to the program's path, so argv + 1 is a complete argument list:
    // path, then the export's own arguments, then the closing null. It points into `path`, which
    // must stay unchanged until execv.
    argv[1] = path.data();
    ::execv(path.c_str(), argv + 1);
    // Reached only when execv failed, as a successful one does not return.
    std::fprintf(stderr, "postlyne-letter: %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc < 2)
        return badUsage("no command given");
#ifdef POSTLYNE_LETTER_EXPORT
    if (std::strcmp(argv[1], "export") == 0)
        return runExport(argv);
#endif
    if (std::strcmp(argv[1], "read") != 0)
        return badUsage("unknown command");

    lettertool::Strings strings = lettertool::Strings::Text;
    int first = 2;
    // Options count only before the first file; after it, or after "--", even "--bytes" is a path.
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
        // A lone "-" is no option but a file of that name.
        if (arg[0] == '-' && arg[1] != '\0')
            return badUsage("unknown option");
        break;
    }
    if (first >= argc)
        return badUsage("no letter file given");

    // For `read --bytes a b`, argc is 5 and first is 3, which leaves 2 paths.
    return lettertool::readLetters(argv + first, argc - first, strings, STDOUT_FILENO);
}

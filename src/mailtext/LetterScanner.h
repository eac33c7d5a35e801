#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Finding the header lines of a letter file in its bytes, where they stand. This is
// the one place for the header rules: ReadLetter (for the windows) and the letter
// tool both scan with it, the tool straight over the bytes of a whole file. It uses
// no Qt, so that the tool starts without loading Qt's libraries.
namespace mailtext {

enum class Keyword { Subj, Subject, Date, From, Sender, ResentFrom, ReplyTo, To, CC, Blank, None };

// The result of the keyword table for one line (without its line end): the first
// keyword whose characters begin the line, letter case ignored; Blank for an empty
// line; None for anything else (a line that starts with a space is None).
Keyword HeaderKeyword(std::string_view line);

// `text` from its first byte that is none of backspace, tab, line feed and carriage
// return; empty when there is none. Spaces are not skipped.
std::string_view SkipLeadingControls(std::string_view text);

// Whose file is read. Received mail is read as the client's text stands. Postlyne's
// own queue files are read the same way as far as their header part goes, which
// ends at the first empty line after a header line: everything after that line is
// the letter's text, exactly as it was written. So a text that begins with empty
// lines, with a line that looks like a header line, or with an "Attached File: "
// line comes back whole, never as recipients or an attachment; a text that is empty
// comes back empty. Files written before this reading read the same, except where
// the old reading took such lines of the text away from it.
enum class LetterSource { Received, OwnQueueFile };

// The queue-file reading for names matching "~o$t*.bby" (the bytes of the name, letter
// case ignored), the received one otherwise.
LetterSource sourceOfFileName(std::string_view fileName);

// How much of the file the bytes handed to scanLetter are.
enum class Extent {
    WholeFile,
    // The file goes on after these bytes: a line that reaches their end may go on too.
    StartOfFile,
};

// The fields of a letter as found in the bytes of its file. Kept by the caller from
// one file to the next, so that the recipient lists reuse their memory.
struct LetterScan {
    enum class Outcome {
        // The header part is complete; the text runs from BodyStart to the end of the file.
        Letter,
        // The file ends inside its header part (error 62); the fields hold what was read.
        EndInHeader,
        // Only with Extent::StartOfFile: the bytes end inside the header part.
        NeedMore,
    };
    Outcome outcome = Outcome::NeedMore;

    // Views of the scanned bytes, valid while those bytes are.
    std::string_view Date;
    std::string_view Subject;
    std::string_view From;
    std::string_view AttachedFile;
    // The values of the To and of the CC lines, joined by commas. While the header
    // part is not complete each value is still followed by its comma.
    std::string To;
    std::string CC;
    // Where the text starts, and the text as far as the scanned bytes go.
    std::size_t BodyStart = 0;
    std::string_view Body;

    // Every field empty, as before a scan.
    void clear();
};

// Scans the header part of a letter file whose first bytes (or all of them) are
// `bytes` into `scan`. A line ends with CR LF, a lone LF or a lone CR.
void scanLetter(std::string_view bytes, Extent extent, LetterSource source, LetterScan& scan);

} // namespace mailtext

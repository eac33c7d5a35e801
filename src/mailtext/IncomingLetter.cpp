/*
 * Loads one received letter by opening its file and reading it, and repeats both for as long as
 * the error prompt answers Retry. A failed open and a failed read share one error path.
 */
#include "IncomingLetter.h"

#include "ReadLetter.h"

#include "config/ErrorPrompts.h"
#include "platform/Platform.h"
#include "store/Incoming.h"

#include <memory>

namespace mailtext {

IncomingLoad loadIncomingLetter(int number)
{
    const QString path = store::incomingPath(number);
    for (;;) {
        std::unique_ptr<platform::File> file;
        int err = platform::files().open(path, platform::OpenMode::Input, file);
        // Declared inside the loop, so a retry starts empty and keeps nothing from the failed
        // attempt.
        store::LetterRecord letter;
        if (!err) {
            LetterRead read = ReadLetter(*file, LetterSource::Received);
            if (read.ok())
                return { LoadOutcome::Loaded, std::move(read.letter) };
            err = read.error;
            letter = std::move(read.letter);
            // A failed read leaves the file open; it is closed before the prompt, and a retry
            // opens it afresh.
            file->close();
        }
        switch (config::FileErrorAction(err)) {
        case config::FileAction::Retry:
            continue; // the open and the reading again
        case config::FileAction::QuitNoDisk:
            return { LoadOutcome::GaveUp, {} };
        case config::FileAction::Unreadable:
            platform::system().beep();
            store::enlargeIncomingFlags();
            store::markIncomingArchived(number);
            return { LoadOutcome::Corrupted, letter };
        default:
            config::unexpectedError(err, QStringLiteral("StepThroughMail"));
        }
    }
}

} // namespace mailtext

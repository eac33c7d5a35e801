#include "IncomingLetter.h"

#include "ReadLetter.h"

#include "config/ErrorPrompts.h"
#include "platform/Platform.h"
#include "store/Incoming.h"

#include <memory>

namespace mailtext {

LoadOutcome loadIncomingLetter(int number)
{
    const QString path = store::incomingPath(number);
    for (;;) {
        std::unique_ptr<platform::File> file;
        int err = platform::files().open(path, platform::OpenMode::Input, file);
        if (!err) {
            err = ReadLetter(*file, LetterSource::Received);
            if (!err)
                return LoadOutcome::Loaded;
            file->close();
        }
        switch (config::FileErrorAction(err)) {
        case config::FileAction::Retry:
            continue; // the open and the reading again
        case config::FileAction::QuitNoDisk:
            return LoadOutcome::GaveUp;
        case config::FileAction::Unreadable:
            platform::system().beep();
            store::enlargeIncomingFlags();
            store::markIncomingArchived(number);
            return LoadOutcome::Corrupted;
        default:
            config::unexpectedError(err, QStringLiteral("StepThroughMail"));
        }
    }
}

} // namespace mailtext

#include "store/SaveWhole.h"

#include "platform/Files.h"
#include "platform/Platform.h"

#include <memory>

namespace store {

namespace {

    platform::OpenMode openModeOf(SaveMode mode)
    {
        return mode == SaveMode::Append ? platform::OpenMode::Append : platform::OpenMode::Replace;
    }

    // Opens the file for a first or a further attempt. A file held from an attempt before
    // is let go unclosed: a replacing file that is not closed leaves the target as it was.
    // `start` is the length of an appended file before the save, -1 until it is known.
    int openForSave(
        const QString& path, SaveMode mode, std::unique_ptr<platform::File>& file, qint64& start)
    {
        file.reset();
        if (int error = platform::files().open(path, openModeOf(mode), file))
            return error;
        if (mode != SaveMode::Append)
            return platform::ErrNone;
        // Opened again after a failure, the file still holds what the failure left.
        if (start >= 0)
            return file->truncate(start);
        // The length counts only once it is known: a cut back to a length that was not
        // read would take the file's old content with it.
        qint64 length = 0;
        if (int error = file->size(length))
            return error;
        start = length;
        return platform::ErrNone;
    }

    // Leaves an appended file at its old length, as far as the disk lets it, and a
    // replacing file unclosed, so that its target stays as it was.
    void giveUp(
        const QString& path, SaveMode mode, std::unique_ptr<platform::File>& file, qint64 start)
    {
        if (mode == SaveMode::Append && start >= 0) {
            // A failed close has closed the file already: it is opened once more for the cut.
            if (!file || file->truncate(start) != platform::ErrNone) {
                file.reset();
                if (platform::files().open(path, platform::OpenMode::Append, file)
                    == platform::ErrNone)
                    file->truncate(start);
            }
        }
        if (file && mode == SaveMode::Append)
            file->close();
        file.reset();
    }

} // namespace

int saveWhole(const QString& path, SaveMode mode, const SaveWriter& write, const SavePrompt& prompt)
{
    std::unique_ptr<platform::File> file;
    qint64 start = -1;
    bool again = false;
    // A flush ends the writing, so that a late write error shows while the content can
    // still be cut away; the close then makes a replacing file take the target's place.
    enum class Step { Open, Write, Close } step = Step::Open;
    for (;;) {
        int error = platform::ErrNone;
        switch (step) {
        case Step::Open:
            error = openForSave(path, mode, file, start);
            break;
        case Step::Write:
            error = write(*file, again);
            again = true;
            if (error == platform::ErrNone)
                error = file->flush();
            break;
        case Step::Close:
            error = file->close();
            break;
        }
        if (error == platform::ErrNone) {
            if (step == Step::Close)
                return platform::ErrNone;
            step = step == Step::Open ? Step::Write : Step::Close;
            continue;
        }
        // What a failed write added goes before the user is asked, so that a program
        // ended at the prompt leaves no part of the content behind.
        if (step != Step::Open && mode == SaveMode::Append && start >= 0)
            file->truncate(start);
        if (prompt(error) == AfterFailure::Retry) {
            step = Step::Open;
            continue;
        }
        giveUp(path, mode, file, start);
        return error;
    }
}

} // namespace store

#pragma once

#include <QString>

#include <functional>

namespace platform {
class File;
}

// Writing one piece of content into a file whole or not at all: the routine behind the
// archives and behind every "Save Mail As".
namespace store {

enum class SaveMode {
    // The content is added at the file's end (a file that is not there is made). A
    // failure cuts the file back to the length it had, so that it never keeps a part of
    // the content, nor the content twice after a retry.
    Append,
    // The content replaces the file (or makes it) in one step once it is whole on the
    // disk; a failure leaves the file as it was, or no file where there was none.
    Replace,
};

// The caller's answer to a failed step, given after it has told the user.
enum class AfterFailure { Retry, GiveUp };

// Writes the content into the open file and returns a classic error number (0 =
// written). `again` is true from the second attempt on, after a failure, for a writer
// that has to start its own source over. It does not flush or close the file.
using SaveWriter = std::function<int(platform::File& file, bool again)>;
// Tells the user of a failed step in the caller's words and answers Retry or GiveUp. It
// may end the program instead.
using SavePrompt = std::function<AfterFailure(int errorNumber)>;

// Opens `path` in `mode`, writes the writer's content, flushes it and closes the file.
// Each failing step goes to `prompt`: Retry opens the file afresh (a disk may have been
// changed meanwhile) and writes the content whole again; GiveUp leaves the file as it
// was before the save, as far as the disk still lets it be cut back, and returns the
// error. An append whose file's length cannot be measured is not written, since its
// failure could not be undone. Returns 0 once the content is on the disk.
int saveWhole(
    const QString& path, SaveMode mode, const SaveWriter& write, const SavePrompt& prompt);

} // namespace store

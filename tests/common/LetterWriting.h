#pragma once

#include "platform/Files.h"
#include "store/LetterFiles.h"

// A letter written to an open file in the layout of a write window or of the read window,
// then the file closed, as the tests make their letter files. Returns the error number of
// the failing write or close; on an error the file is left open.
namespace lettertest {

inline int writeLetterFile(
    platform::File& file, const store::LetterRecord& letter, store::LetterLayout layout)
{
    if (const int err = file.write(store::letterFileBytes(letter, layout)))
        return err;
    return file.close();
}

inline int WriteLetter(platform::File& file, const store::LetterRecord& letter)
{
    return writeLetterFile(file, letter, store::LetterLayout::WriteWindow);
}

inline int WriteIncomingLetter(platform::File& file, const store::LetterRecord& letter)
{
    return writeLetterFile(file, letter, store::LetterLayout::ReadWindow);
}

} // namespace lettertest

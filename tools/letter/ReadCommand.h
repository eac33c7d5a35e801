#pragma once

#include "LetterJson.h"

// The read command: each file read, scanned and printed as one JSON line, in the
// order of the paths.
namespace lettertool {

// Prints the lines of the files at paths[0] to paths[count - 1] to `fd`. Returns the
// exit status: 0 when every file was read, 1 when any was not or the output failed.
int readLetters(char* const* paths, int count, Strings strings, int fd);

} // namespace lettertool

#pragma once

#include "mailtext/LetterScanner.h"

#include <string_view>

namespace lettertool {

// Scans the bytes of the letter file at `path` with the reading that its name (the
// part after the last '/') asks for, as Postlyne reads that file.
void scanLetterFile(std::string_view path, std::string_view bytes, mailtext::LetterScan& letter);

} // namespace lettertool

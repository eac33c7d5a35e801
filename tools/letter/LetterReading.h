#pragma once

#include "mailtext/LetterScanner.h"

#include <QByteArrayView>

namespace lettertool {

// Scans the bytes of the letter file at `path` with the reading that its name (the
// part after the last '/') asks for, as Postlyne reads that file.
void scanLetterFile(QByteArrayView path, QByteArrayView bytes, mailtext::LetterScan& letter);

} // namespace lettertool

#include "LetterReading.h"

#include <QFile>

namespace lettertool {

// The queue-file reading differs from the received one only for a file that ends in
// its header part, so only such a file's name is looked at.
void scanLetterFile(QByteArrayView path, QByteArrayView bytes, mailtext::LetterScan& letter)
{
    using mailtext::LetterSource;
    mailtext::ScanLetter(bytes, mailtext::Extent::WholeFile, LetterSource::Received, letter);
    if (letter.outcome != mailtext::LetterScan::Outcome::EndInHeader)
        return;
    const QByteArrayView name = path.sliced(path.lastIndexOf('/') + 1);
    if (mailtext::SourceOfFileName(QFile::decodeName(name.toByteArray()))
        == LetterSource::OwnQueueFile)
        mailtext::ScanLetter(
            bytes, mailtext::Extent::WholeFile, LetterSource::OwnQueueFile, letter);
}

} // namespace lettertool

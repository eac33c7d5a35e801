#include "LetterReading.h"

#include <QFile>

namespace lettertool {

void scanLetterFile(QByteArrayView path, QByteArrayView bytes, mailtext::LetterScan& letter)
{
    const QByteArrayView name = path.sliced(path.lastIndexOf('/') + 1);
    mailtext::scanLetter(bytes, mailtext::Extent::WholeFile,
        mailtext::sourceOfFileName(QFile::decodeName(name.toByteArray())), letter);
}

} // namespace lettertool

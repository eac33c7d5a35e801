#include "ReadLetter.h"

#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "store/LetterText.h"

#include <algorithm>

namespace mailtext {

namespace {

    QByteArray bytesOf(std::string_view bytes)
    {
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }

    // The fields of a scan, with the text as far as it was scanned.
    RawLetter rawLetterOf(const LetterScan& scan)
    {
        RawLetter letter;
        letter.Date = bytesOf(scan.Date);
        letter.To = bytesOf(scan.To);
        letter.CC = bytesOf(scan.CC);
        letter.Subject = bytesOf(scan.Subject);
        letter.From = bytesOf(scan.From);
        letter.AttachedFile = bytesOf(scan.AttachedFile);
        letter.Body = bytesOf(scan.Body);
        return letter;
    }

} // namespace

int readLetterBytes(platform::File& file, RawLetter& letter, LetterSource source)
{
    letter = RawLetter {};
    const qint64 length = file.length();
    QByteArray bytes;
    LetterScan scan;
    for (;;) {
        scanLetter(std::string_view(bytes.constData(), std::size_t(bytes.size())),
            bytes.size() >= length ? Extent::WholeFile : Extent::StartOfFile, source, scan);
        if (scan.outcome != LetterScan::Outcome::NeedMore)
            break;
        // The header part is read in pieces that grow with it, so that a header line
        // of any length costs linear time.
        const qint64 piece
            = std::min<qint64>(std::max<qint64>(4096, bytes.size()), length - bytes.size());
        QByteArray more;
        if (int err = file.read(piece, more)) {
            letter = rawLetterOf(scan);
            return err;
        }
        bytes += more;
    }
    letter = rawLetterOf(scan);
    if (scan.outcome == LetterScan::Outcome::EndInHeader)
        return platform::ErrInputPastEndOfFile;

    // The bytes read for the header part make the remaining length known, so the
    // rest of the letter is taken in one read of exactly that length.
    if (bytes.size() < length) {
        QByteArray rest;
        if (int err = file.read(length - bytes.size(), rest))
            return err;
        letter.Body += rest;
    }
    return file.close();
}

store::LetterRecord letterRecordOf(const RawLetter& letter)
{
    store::LetterRecord record;
    record.Date = store::letterString(letter.Date);
    record.To = store::letterString(letter.To);
    record.CC = store::letterString(letter.CC);
    record.Subject = store::letterString(letter.Subject);
    record.From = store::letterString(letter.From);
    record.AttachedFile = store::letterString(letter.AttachedFile);
    record.Body = store::letterString(letter.Body);
    return record;
}

LetterRead ReadLetter(platform::File& file, LetterSource source)
{
    RawLetter letter;
    const int err = readLetterBytes(file, letter, source);
    return { err, letterRecordOf(letter) };
}

LetterRead readLetterFile(const QString& path, LetterSource source)
{
    std::unique_ptr<platform::File> file;
    if (int err = platform::files().open(path, platform::OpenMode::Input, file))
        return { err, {} };
    return ReadLetter(*file, source);
}

} // namespace mailtext

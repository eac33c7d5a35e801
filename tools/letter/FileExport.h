#pragma once

#include "MailMessage.h"
#include "WholeFileReader.h"

#include "archive/ArchiveEntries.h"
#include "mailtext/LetterScanner.h"
#include "platform/Files.h"

#include <QByteArray>
#include <QList>
#include <QMimeDatabase>

// One file of an export, a letter file or an archive, turned into its messages, with the
// fields as Postlyne shows them. Each export thread has an exporter of its own.
namespace lettertool {

enum class LineBreaks { AsTheyStand, Window };

// The letter bytes as the UTF-8 of the text Postlyne shows (store::letterString): valid
// UTF-8 as it stands, any other byte as its Latin-1 character; with Window line breaks
// CR LF and a lone CR become '\n', as in the read window (store::windowLineEnds).
QByteArray shownText(std::string_view bytes, LineBreaks breaks);

// The words for an error number in the export's messages.
const char* exportErrorText(int err);

struct FileMessages {
    QList<MailMessage> messages;
    // The lines for standard error: the letters that could not be read and the attached
    // files that could not be found, in the order of the file.
    QByteArray notes;
    // A letter of the file, or the file itself, could not be read.
    bool failed = false;
    qint64 bytesRead = 0;
};

class FileExporter {
public:
    FileMessages exportFile(const char* path);

private:
    void exportScan(const char* path, const archive::ArchiveEntry* entry,
        const std::function<QDateTime()>& time, FileMessages& result);
    bool readAttachment(const char* path, const archive::ArchiveEntry* entry, const QString& field,
        Attachment& attachment, FileMessages& result);

    // The file layer of its own, not platform::files(): that one brings the program's
    // window backends along, which would cost the letter tool a slower start.
    std::unique_ptr<platform::FileSystem> m_fs = platform::createPosixFileSystem();
    WholeFileReader m_reader;
    mailtext::LetterScan m_scan;
    MailMessageBuilder m_builder;
    QMimeDatabase m_mimeTypes;
};

} // namespace lettertool

#pragma once

#include "MailMessage.h"
#include "WholeFileReader.h"

#include "archive/ArchiveEntries.h"
#include "mailtext/LetterScanner.h"
#include "platform/Files.h"

#include <QByteArray>
#include <QList>
#include <QMimeDatabase>

#include <memory>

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

// An archive read whole and taken apart, shared by the threads that export its entries.
struct ArchiveFile {
    ByteBuffer bytes;
    QList<archive::ArchiveEntry> entries; // views of `bytes`
    QDateTime modified;
};

// A file read: a letter file's messages, or an archive whose entries are still to export.
struct FileRead {
    FileMessages messages;
    std::shared_ptr<const ArchiveFile> archive;
};

class FileExporter {
public:
    FileMessages exportFile(const char* path);
    FileRead readFile(const char* path);
    // The messages of the entries from `first` on, `count` of them.
    FileMessages exportEntries(
        const char* path, const ArchiveFile& archive, qsizetype first, qsizetype count);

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

#pragma once

#include "ErrorNumbers.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// The file layer. Every operation returns a classic error number (ErrorNumbers.h),
// 0 on success. Paths are QStrings; contents are bytes.
namespace platform {

// Replace writes a temporary file beside the target (beside the file a symbolic link
// points to), which takes the target's place in one rename when close() succeeds. A file
// let go without a successful close() leaves the target as it was, and no temporary file.
// A target that exists and is no regular file (a device) is written in place.
enum class OpenMode { Input, Output, Append, Replace };

// An open file, like a numbered file of the old file commands.
class File {
public:
    virtual ~File() = default;
    // Reads one line without its line end (CR LF, LF or lone CR). 62 at end of file.
    virtual int readLine(QByteArray& line) = 0;
    // Reads exactly `count` bytes; 62 when fewer remain.
    virtual int read(qint64 count, QByteArray& bytes) = 0;
    // Writes all bytes; a short write is a full disk (61).
    virtual int write(const QByteArray& bytes) = 0;
    virtual qint64 length() const = 0;
    // The length, or the error that kept it from being known (`bytes` is then left as it
    // was, where length() gives 0).
    virtual int size(qint64& bytes) const
    {
        bytes = length();
        return 0;
    }
    virtual bool atEnd() const = 0;
    // Files that write (and the doubles that stand for them) give flush and truncate
    // their own; the defaults are those of a file that can only be read.
    // Makes what was written so far durable (fsync) and keeps the file open. A failed
    // flush leaves the bytes written before it in doubt, and a second flush could report
    // success for bytes the disk never took: the error stays, for flush() and close(),
    // until truncate() has cut those bytes away.
    virtual int flush() { return ErrBadFileNameOrNumber; }
    // Cuts a file open for writing back to `length` bytes; the next write goes there.
    virtual int truncate(qint64 length)
    {
        Q_UNUSED(length);
        return ErrBadFileNameOrNumber;
    }
    // Flushes to the disk (fsync) and closes; reports a late write error. The file is
    // closed even when the flush fails.
    virtual int close() = 0;
};

struct FileInfo {
    qint64 size = 0;
    QDateTime modified;
    bool isDirectory = false;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual int open(const QString& path, OpenMode mode, std::unique_ptr<File>& file) = 0;

    // Whole-file helpers built on the same error mapping.
    virtual int readAll(const QString& path, QByteArray& bytes) = 0;
    // Replaces the file atomically: a temporary file in the same directory, every
    // write checked, fsync, rename over the target, fsync of the directory. The
    // temporary name starts with `TempPrefix` and matches none of the letter patterns.
    virtual int writeAtomic(const QString& path, const QByteArray& bytes) = 0;
    virtual int append(const QString& path, const QByteArray& bytes) = 0;

    // 58 when `to` exists. The directory is flushed to the disk after the rename.
    virtual int rename(const QString& from, const QString& to) = 0;
    // One rename of a batch in one directory, which is flushed once by syncDirectory at the
    // end of the batch instead of after every rename. Each rename is atomic all the same:
    // a crash in the middle leaves every file under one of its names.
    virtual int renameInBatch(const QString& from, const QString& to) { return rename(from, to); }
    virtual int syncDirectory(const QString& directory)
    {
        Q_UNUSED(directory);
        return 0;
    }
    virtual int remove(const QString& path) = 0;
    virtual int copy(const QString& from, const QString& to) = 0; // replaces `to`
    virtual int exists(const QString& path, bool& found) = 0; // a file or a directory
    virtual int info(const QString& path, FileInfo& info) = 0;
    // Files (not directories) in `directory` whose names match the DOS wildcard
    // `pattern` without regard to case, sorted by name. A missing directory is 76.
    virtual int list(const QString& directory, const QString& pattern, QStringList& names) = 0;
    // Subdirectories of `directory`, sorted by name.
    virtual int listDirectories(const QString& directory, QStringList& names) = 0;
    virtual int makeDirectory(const QString& path) = 0;

    virtual QString currentDirectory() = 0;
    virtual int setCurrentDirectory(const QString& path) = 0;

    static constexpr const char* TempPrefix = ".postlyne-tmp-";
};

// DOS wildcard matching: '*' any run of characters, '?' exactly one character,
// case-insensitive. "*.*" matches every name, as on the old system.
bool matchesDosPattern(const QString& name, const QString& pattern);

// Joins a directory that may or may not end with '/' and a name.
QString joinPath(const QString& directory, const QString& name);
// The directory with exactly one trailing '/'.
QString withTrailingSeparator(const QString& directory);

// Makes `directory` and any of its parents that are missing, each readable by its owner
// only, for folders that hold the user's letters or settings. A folder that exists
// already is left as it is.
int makePrivateDirectories(FileSystem& files, const QString& directory);

// The POSIX implementation used by the program.
std::unique_ptr<FileSystem> createPosixFileSystem();

} // namespace platform

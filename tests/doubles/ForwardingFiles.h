/*
 * Puts a layer between the program and the real files in which a derived double can refuse, count
 * or cut short a call before handing it on. ForwardingFile owns the file it wraps, while
 * ForwardingFileSystem only refers to its layer. Results, error numbers and output arguments come
 * back unaltered. The files that open() hands out here are the real layer's own, so a double that
 * wants to see writes or closes has to override open() and wrap the result itself.
 */
#pragma once

#include "platform/Files.h"

namespace platform {

// The base of the file layer's test doubles: every call goes to the real file, and a
// double overrides only the calls it fails or kills.
class ForwardingFile : public File {
public:
    // Takes over the file, which must not be null, as the methods use it unchecked. Dropping the
    // wrapper destroys the real file without a call of close() here, so a double's override of
    // close() does not run then.
    explicit ForwardingFile(std::unique_ptr<File> real)
        : m_real(std::move(real))
    {
    }
    int readLine(QByteArray& line) override { return m_real->readLine(line); }
    int read(qint64 count, QByteArray& bytes) override { return m_real->read(count, bytes); }
    int write(const QByteArray& bytes) override { return m_real->write(bytes); }
    qint64 length() const override { return m_real->length(); }
    int size(qint64& bytes) const override { return m_real->size(bytes); }
    bool atEnd() const override { return m_real->atEnd(); }
    int flush() override { return m_real->flush(); }
    int truncate(qint64 length) override { return m_real->truncate(length); }
    int close() override { return m_real->close(); }

protected:
    // For overrides: a call through real() reaches the wrapped file directly, so the double does
    // not see it as a further call.
    File& real() const { return *m_real; }

private:
    std::unique_ptr<File> m_real;
};

// Every call goes to the real file layer, which the double's owner keeps alive.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& real)
        : m_real(real)
    {
    }
    int open(const QString& path, OpenMode mode, std::unique_ptr<File>& file) override
    {
        return m_real.open(path, mode, file);
    }
    int readAll(const QString& path, QByteArray& bytes) override
    {
        return m_real.readAll(path, bytes);
    }
    int writeAtomic(const QString& path, const QByteArray& bytes) override
    {
        return m_real.writeAtomic(path, bytes);
    }
    int append(const QString& path, const QByteArray& bytes) override
    {
        return m_real.append(path, bytes);
    }
    int rename(const QString& from, const QString& to) override { return m_real.rename(from, to); }
    // Forwarded on its own and not through rename(), so a double that overrides rename() alone
    // does not see batch renames.
    int renameInBatch(const QString& from, const QString& to) override
    {
        return m_real.renameInBatch(from, to);
    }
    int syncDirectory(const QString& directory) override { return m_real.syncDirectory(directory); }
    int remove(const QString& path) override { return m_real.remove(path); }
    int copy(const QString& from, const QString& to) override { return m_real.copy(from, to); }
    int exists(const QString& path, bool& found) override { return m_real.exists(path, found); }
    int info(const QString& path, FileInfo& info) override { return m_real.info(path, info); }
    int list(const QString& directory, const QString& pattern, QStringList& names) override
    {
        return m_real.list(directory, pattern, names);
    }
    int listDirectories(const QString& directory, QStringList& names) override
    {
        return m_real.listDirectories(directory, names);
    }
    int makeDirectory(const QString& path) override { return m_real.makeDirectory(path); }
    QString currentDirectory() override { return m_real.currentDirectory(); }
    int setCurrentDirectory(const QString& path) override
    {
        return m_real.setCurrentDirectory(path);
    }

protected:
    FileSystem& real() const { return m_real; }

private:
    FileSystem& m_real;
};

} // namespace platform

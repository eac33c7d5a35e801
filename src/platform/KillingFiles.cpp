/*
 * Passes file operations on to a real file system and numbers the moments at which a program could
 * be killed, calling die() when the count reaches killAt. Operations that change something
 * announce themselves through point() before they act; writes and appends have a second moment,
 * halfway(), at which half of the bytes are left behind. Files opened for anything but input are
 * wrapped, so that their later writes, cut backs and closes run through the same counter and the
 * same list of calls.
 */
#include "KillingFiles.h"

namespace platform {

namespace {

    // Rounds down: of 5 bytes 2 remain, of a single byte none.
    QByteArray firstHalf(const QByteArray& bytes) { return bytes.left(bytes.size() / 2); }

    // An open file whose writes, cut backs and close are kill points of their owner.
    class KillingFile : public File {
    public:
        // Takes over the real file but merely refers to the owner, which must outlive it.
        KillingFile(std::unique_ptr<File> real, KillingFileSystem& owner, QString path)
            : m_real(std::move(real))
            , m_owner(owner)
            , m_path(std::move(path))
        {
        }
        int readLine(QByteArray& line) override { return m_real->readLine(line); }
        int read(qint64 count, QByteArray& bytes) override { return m_real->read(count, bytes); }
        int write(const QByteArray& bytes) override
        {
            m_owner.point("write", m_path);
            // The second kill point of a write: at the first nothing has been written, here the
            // first half has. The full write below would follow the half if die() returned.
            if (m_owner.halfway("write", m_path)) {
                m_real->write(firstHalf(bytes));
                m_owner.die();
            }
            return m_real->write(bytes);
        }
        qint64 length() const override { return m_real->length(); }
        int size(qint64& bytes) const override { return m_real->size(bytes); }
        bool atEnd() const override { return m_real->atEnd(); }
        // A flush changes nothing that a killed program leaves behind; a cut back does.
        int flush() override { return m_real->flush(); }
        int truncate(qint64 length) override
        {
            m_owner.point("truncate", m_path);
            return m_real->truncate(length);
        }
        int close() override
        {
            m_owner.point("close", m_path);
            return m_real->close();
        }

    private:
        std::unique_ptr<File> m_real;
        KillingFileSystem& m_owner;
        QString m_path;
    };

} // namespace

void KillingFileSystem::point(const char* op, const QString& path)
{
    // Noted before the count is compared, so the last entry names the operation that was cut
    // short.
    calls << QString::fromLatin1(op) + QLatin1Char(' ') + path;
    if (++points == killAt)
        die();
}

// Tells the caller that the time has come instead of dying itself, so that the caller can first
// leave the half-done state. It counts in either case, which keeps the numbering the same for
// every killAt.
bool KillingFileSystem::halfway(const char* op, const QString& path)
{
    calls << QString::fromLatin1(op) + QStringLiteral(" (halfway) ") + path;
    return ++points == killAt;
}

int KillingFileSystem::open(const QString& path, OpenMode mode, std::unique_ptr<File>& file)
{
    // Opening for input is no kill point, and the caller gets the real file unwrapped.
    if (mode == OpenMode::Input)
        return m_real.open(path, mode, file);
    point("open", path);
    std::unique_ptr<File> real;
    // On an error the code is handed on and the caller's file pointer stays as it was.
    if (int err = m_real.open(path, mode, real))
        return err;
    file = std::make_unique<KillingFile>(std::move(real), *this, path);
    return 0;
}

int KillingFileSystem::writeAtomic(const QString& path, const QByteArray& bytes)
{
    point("writeAtomic", path);
    if (halfway("writeAtomic", path)) {
        // The temporary file of the real layer's naming, half written, and no rename.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // Placed beside the target: for "a/b" it is "a/", the prefix and "killed". Without a slash
        // lastIndexOf() gives -1, and the directory part is empty.
        const QString temp
            = path.left(slash + 1) + QLatin1String(TempPrefix) + QStringLiteral("killed");
        std::unique_ptr<File> f;
        if (m_real.open(temp, OpenMode::Output, f) == 0) {
            f->write(firstHalf(bytes));
            f->close();
        }
        // Reached even when the temporary file could not be opened; the target itself has not been
        // touched.
        die();
    }
    return m_real.writeAtomic(path, bytes);
}

int KillingFileSystem::append(const QString& path, const QByteArray& bytes)
{
    point("append", path);
    if (halfway("append", path)) {
        // The half goes into the real file itself, as an append has no temporary one.
        m_real.append(path, firstHalf(bytes));
        die();
    }
    return m_real.append(path, bytes);
}

int KillingFileSystem::rename(const QString& from, const QString& to)
{
    point("rename", from);
    return m_real.rename(from, to);
}

int KillingFileSystem::renameInBatch(const QString& from, const QString& to)
{
    // Listed as "rename" too, so calls does not tell a batched rename from a single one.
    point("rename", from);
    return m_real.renameInBatch(from, to);
}

int KillingFileSystem::syncDirectory(const QString& directory)
{
    point("syncDirectory", directory);
    return m_real.syncDirectory(directory);
}

int KillingFileSystem::remove(const QString& path)
{
    point("remove", path);
    return m_real.remove(path);
}

int KillingFileSystem::copy(const QString& from, const QString& to)
{
    // Noted under the destination, the file that a copy changes, while the renames are noted under
    // their source.
    point("copy", to);
    return m_real.copy(from, to);
}

int KillingFileSystem::makeDirectory(const QString& path)
{
    point("makeDirectory", path);
    return m_real.makeDirectory(path);
}

} // namespace platform

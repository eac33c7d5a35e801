/*
 * Numbers the steps of a sequence of disk changes and throws Killed at the chosen one, before the
 * real layer gets the call. Simple changes take one number from point(); writes take a second from
 * halfway(), where half the bytes are put on the disk first. Files opened for anything but input
 * are wrapped in KillingFile, which reports to the same counter, so one numbering runs through
 * file and folder calls alike.
 */
#include "KillingFiles.h"

namespace platform {

namespace {

    // Rounds down: 5 bytes give 2, and a single byte gives none.
    QByteArray firstHalf(const QByteArray& bytes) { return bytes.left(bytes.size() / 2); }

    // An open file whose writes, cut backs and close are kill points of their owner.
    class KillingFile : public ForwardingFile {
    public:
        KillingFile(std::unique_ptr<File> real, KillingFileSystem& owner, QString path)
            : ForwardingFile(std::move(real))
            , m_owner(owner)
            , m_path(std::move(path))
        {
        }
        int write(const QByteArray& bytes) override
        {
            // With two points passed so far, killAt 3 dies here with nothing written and killAt 4
            // dies below with half written.
            m_owner.point("write", m_path);
            if (m_owner.halfway("write", m_path)) {
                real().write(firstHalf(bytes));
                m_owner.die();
            }
            return real().write(bytes);
        }
        // A flush changes nothing that a killed program leaves behind; a cut back does.
        int truncate(qint64 length) override
        {
            m_owner.point("truncate", m_path);
            return real().truncate(length);
        }
        int close() override
        {
            m_owner.point("close", m_path);
            return real().close();
        }

    private:
        // The owner must outlive the file, which reports to it until it is closed.
        KillingFileSystem& m_owner;
        QString m_path;
    };

} // namespace

void KillingFileSystem::point(const char* op, const QString& path)
{
    calls << QString::fromLatin1(op) + QLatin1Char(' ') + path;
    // Counting starts at 1, so killAt 0 never matches. Only equality kills: calls made after
    // Killed was caught go through.
    if (++points == killAt)
        die();
}

bool KillingFileSystem::halfway(const char* op, const QString& path)
{
    calls << QString::fromLatin1(op) + QStringLiteral(" (halfway) ") + path;
    return ++points == killAt;
}

int KillingFileSystem::open(const QString& path, OpenMode mode, std::unique_ptr<File>& file)
{
    // Reading leaves the disk as it is, so the real file goes out unwrapped and takes no number.
    if (mode == OpenMode::Input)
        return real().open(path, mode, file);
    point("open", path);
    std::unique_ptr<File> opened;
    if (int err = real().open(path, mode, opened))
        return err;
    file = std::make_unique<KillingFile>(std::move(opened), *this, path);
    return 0;
}

int KillingFileSystem::writeAtomic(const QString& path, const QByteArray& bytes)
{
    point("writeAtomic", path);
    if (halfway("writeAtomic", path)) {
        // The temporary file of the real layer's naming, half written, and no rename.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // For d/a the name starts with d/; without a slash lastIndexOf() gives -1, left(0) is
        // empty and the name has no folder.
        const QString temp
            = path.left(slash + 1) + QLatin1String(TempPrefix) + QStringLiteral("killed");
        std::unique_ptr<File> f;
        // Goes to the real layer directly, so these steps take no numbers of their own.
        if (real().open(temp, OpenMode::Output, f) == 0) {
            f->write(firstHalf(bytes));
            f->close();
        }
        die();
    }
    return real().writeAtomic(path, bytes);
}

int KillingFileSystem::append(const QString& path, const QByteArray& bytes)
{
    point("append", path);
    if (halfway("append", path)) {
        real().append(path, firstHalf(bytes));
        die();
    }
    return real().append(path, bytes);
}

int KillingFileSystem::rename(const QString& from, const QString& to)
{
    point("rename", from);
    return real().rename(from, to);
}

int KillingFileSystem::renameInBatch(const QString& from, const QString& to)
{
    // Logged as "rename" too, so `calls` does not tell the two kinds apart.
    point("rename", from);
    return real().renameInBatch(from, to);
}

int KillingFileSystem::syncDirectory(const QString& directory)
{
    point("syncDirectory", directory);
    return real().syncDirectory(directory);
}

int KillingFileSystem::remove(const QString& path)
{
    point("remove", path);
    return real().remove(path);
}

int KillingFileSystem::copy(const QString& from, const QString& to)
{
    point("copy", to);
    return real().copy(from, to);
}

int KillingFileSystem::makeDirectory(const QString& path)
{
    point("makeDirectory", path);
    return real().makeDirectory(path);
}

} // namespace platform

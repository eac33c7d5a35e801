/*
 * Works out which names and contents one folder could hold after a power loss. Each file has a
 * number: m_now maps names to numbers as the program sees them, m_onDisk as the disk surely holds
 * them, and m_pending lists the changes between the two. Overrides that change the folder first
 * let takeStates() collect the possible combinations, then call the real layer, and record the
 * change once it has succeeded. Content hangs on the number and not on the name, so a renamed file
 * takes its data along.
 */
#include "PowerLossFiles.h"

#include <QDataStream>
#include <QIODevice>

namespace platform {

namespace {

    // More changes than this between two flushes of the folder are more states than a
    // test can go through: the test is then too big, or the code flushes too seldom.
    constexpr int MaxPending = 16;

    // Tells the model when data has reached the disk. Writes and cut backs pass straight through,
    // so the model learns of new content only from a flush or close that succeeded.
    class PowerLossFile : public ForwardingFile {
    public:
        PowerLossFile(
            std::unique_ptr<File> real, PowerLossFileSystem& owner, QString path, OpenMode mode)
            : ForwardingFile(std::move(real))
            , m_owner(owner)
            , m_path(std::move(path))
            , m_mode(mode)
        {
        }
        int flush() override
        {
            const int err = real().flush();
            if (!err)
                m_owner.flushed(m_path, m_mode, false);
            return err;
        }
        int close() override
        {
            // The real close comes first, because flushed() reads the content back through the
            // path.
            const int err = real().close();
            if (!err)
                m_owner.flushed(m_path, m_mode, true);
            return err;
        }

    private:
        PowerLossFileSystem& m_owner;
        QString m_path;
        OpenMode m_mode;
    };

} // namespace

PowerLossFileSystem::PowerLossFileSystem(FileSystem& real, const QString& folder)
    : ForwardingFileSystem(real)
    , m_folder(withTrailingSeparator(folder))
{
    QStringList names;
    real.list(m_folder, QStringLiteral("*"), names);
    for (const QString& name : std::as_const(names))
        fileOf(name);
}

QString PowerLossFileSystem::nameOf(const QString& path) const
{
    // A further slash means a subfolder: with the folder d/, the path d/a gives a, while d/sub/a
    // gives an empty name. The comparison is by text, so the same file spelt another way counts as
    // lying elsewhere.
    if (!path.startsWith(m_folder) || path.indexOf(QLatin1Char('/'), m_folder.size()) >= 0)
        return {};
    return path.mid(m_folder.size());
}

int PowerLossFileSystem::fileOf(const QString& name)
{
    if (const auto it = m_now.constFind(name); it != m_now.cend())
        return it.value();
    // Numbers start at 1, which leaves 0 free as knownFile()'s answer for no file.
    const int file = ++m_files;
    real().readAll(m_folder + name, m_content[file]);
    m_now.insert(name, file);
    m_onDisk.insert(name, file);
    return file;
}

int PowerLossFileSystem::knownFile(const QString& name)
{
    bool found = false;
    // A name in m_now needs no look at the disk. For others the real layer is asked, and an error
    // counts like a missing file. The call must stand before the test of `found`, which it sets.
    if (name.isEmpty()
        || (!m_now.contains(name) && (real().exists(m_folder + name, found) || !found)))
        return 0;
    return fileOf(name);
}

int PowerLossFileSystem::newFile(const QString& name)
{
    const int file = ++m_files;
    // Empty until the first flush, so a power loss can leave the name with no data behind it.
    m_content.insert(file, QByteArray());
    change({ QString(), name, file });
    return file;
}

void PowerLossFileSystem::change(const Change& change)
{
    // The old name goes before the new one is set, so a rename onto itself keeps the name.
    if (!change.from.isEmpty())
        m_now.remove(change.from);
    if (!change.to.isEmpty())
        m_now.insert(change.to, change.file);
    m_pending.append(change);
}

void PowerLossFileSystem::flushFolder()
{
    m_onDisk = m_now;
    m_pending.clear();
}

void PowerLossFileSystem::contentNow(int file, const QString& path)
{
    real().readAll(path, m_content[file]);
}

void PowerLossFileSystem::takeStates()
{
    // Each further change doubles the work: 16 give 65536 masks for one call. The limit also keeps
    // the shifts below within 32 bits.
    if (m_pending.size() > MaxPending)
        qFatal("power-loss model: %d changes of the folder since its last flush",
            int(m_pending.size()));
    // Each bit tells whether one pending change reached the disk. Two changes give masks 0 to 3:
    // neither, the first, the second, both. With none pending, mask 0 alone gives the folder as in
    // m_onDisk.
    for (quint32 mask = 0; mask < (quint32(1) << m_pending.size()); ++mask) {
        QMap<QString, int> names = m_onDisk;
        for (int i = 0; i < m_pending.size(); ++i) {
            if (!(mask & (quint32(1) << i)))
                continue;
            // Say file 1 is renamed from a to c, then a new file 2 takes the name a and is renamed
            // to b. If only the last change reached the disk, a still holds file 1, so it stays
            // and b is added.
            const Change& c = m_pending[i];
            // Each change is atomic: a rename takes the name from the file it moved only.
            if (!c.from.isEmpty() && names.value(c.from) == c.file)
                names.remove(c.from);
            if (!c.to.isEmpty())
                names.insert(c.to, c.file);
        }
        Image image;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            image.insert(it.key(), m_content.value(it.value()));
        // A QMap is written in key order, so equal folders give equal bytes and the bytes can
        // serve as the key.
        QByteArray key;
        QDataStream out(&key, QIODevice::WriteOnly);
        out << image;
        if (!m_seen.contains(key)) {
            m_seen.insert(key);
            m_states.append(image);
        }
    }
}

QVector<PowerLossFileSystem::Image> PowerLossFileSystem::crashStates()
{
    takeStates();
    return m_states;
}

int PowerLossFileSystem::open(const QString& path, OpenMode mode, std::unique_ptr<File>& file)
{
    if (mode == OpenMode::Input)
        return real().open(path, mode, file);
    // Has to come before the real call and the update of the model: a flush of the folder empties
    // m_pending, and the combinations would be lost.
    takeStates();
    std::unique_ptr<File> opened;
    if (int err = real().open(path, mode, opened))
        return err;
    const QString name = nameOf(path);
    // With Replace the name changes only at the close, so nothing is recorded yet. A name already
    // in m_now keeps its number and its last flushed content.
    if (!name.isEmpty() && mode != OpenMode::Replace && !m_now.contains(name))
        newFile(name);
    file = std::make_unique<PowerLossFile>(std::move(opened), *this, path, mode);
    return 0;
}

void PowerLossFileSystem::flushed(const QString& path, OpenMode mode, bool closed)
{
    const QString name = nameOf(path);
    if (name.isEmpty())
        return;
    // A mere flush is passed over in this mode, as the name still stands for the old file.
    if (mode == OpenMode::Replace) {
        if (closed) {
            // A new file takes the name, and the folder is flushed after the rename.
            const int file = ++m_files;
            contentNow(file, path);
            change({ QString(), name, file });
            flushFolder();
        }
        return;
    }
    contentNow(fileOf(name), path);
    // A new file's name is flushed with it; appending changes no name.
    if (closed && mode == OpenMode::Output)
        flushFolder();
}

int PowerLossFileSystem::writeAtomic(const QString& path, const QByteArray& bytes)
{
    takeStates();
    const int err = real().writeAtomic(path, bytes);
    const QString name = nameOf(path);
    if (!err && !name.isEmpty()) {
        // No states are taken between this and the flush of the folder, so the replacement appears
        // as one step, with the old content before it and the new after it.
        const int file = ++m_files;
        m_content.insert(file, bytes);
        change({ QString(), name, file });
        flushFolder();
    }
    return err;
}

int PowerLossFileSystem::append(const QString& path, const QByteArray& bytes)
{
    takeStates();
    const QString name = nameOf(path);
    bool found = false;
    // Asked before the append, since afterwards the file is there in either case.
    real().exists(path, found);
    const int err = real().append(path, bytes);
    if (err || name.isEmpty())
        return err;
    if (!found) {
        // The name may reach the disk before the data.
        newFile(name);
        // Must run while the content is still empty, to catch the new name without data;
        // contentNow() then fills it in. The name itself stays pending, as append() does not flush
        // the folder.
        takeStates();
    }
    contentNow(fileOf(name), path);
    return err;
}

int PowerLossFileSystem::rename(const QString& from, const QString& to)
{
    // Goes through this class's own override, which takes the states and records the change; the
    // flush of the folder is all that differs.
    const int err = renameInBatch(from, to);
    if (!err && !nameOf(to).isEmpty())
        flushFolder();
    return err;
}

int PowerLossFileSystem::renameInBatch(const QString& from, const QString& to)
{
    takeStates();
    const QString fromName = nameOf(from);
    const QString toName = nameOf(to);
    // Looked up first, as the old name is gone after the real call.
    const int file = knownFile(fromName);
    const int err = real().renameInBatch(from, to);
    if (!err && file && !toName.isEmpty())
        change({ fromName, toName, file });
    return err;
}

int PowerLossFileSystem::syncDirectory(const QString& directory)
{
    takeStates();
    const int err = real().syncDirectory(directory);
    // The separator is added so that d and d/ compare equal.
    if (!err && withTrailingSeparator(directory) == m_folder)
        flushFolder();
    return err;
}

int PowerLossFileSystem::remove(const QString& path)
{
    takeStates();
    const QString name = nameOf(path);
    const int file = knownFile(name);
    const int err = real().remove(path);
    // The content stays under its number, because the name may still be on the disk until the
    // folder is flushed.
    if (!err && file)
        change({ name, QString(), file });
    return err;
}

int PowerLossFileSystem::copy(const QString& from, const QString& to)
{
    takeStates();
    const int err = real().copy(from, to);
    const QString name = nameOf(to);
    if (!err && !name.isEmpty()) {
        // A known name keeps its number and gets the new content, so states taken later no longer
        // show the old data.
        const int file = m_now.contains(name) ? fileOf(name) : newFile(name);
        contentNow(file, to);
        flushFolder();
    }
    return err;
}

} // namespace platform

/*
 * Wraps a real file system and makes chosen calls fail, so that tests can meet errors which are
 * hard to cause on a disk. Each operation first goes through check, which logs it and applies the
 * rules; an error from there is returned without the real call, except in close, and otherwise the
 * call is forwarded. Opened files are wrapped too and ask the same object, so log and counts cover
 * the file system and its files together. A wrapped file refers back to its file system, which
 * must outlive it.
 */
#include "FaultyFiles.h"

namespace platform {

namespace {

    // The number of the operation is the index, so the names must stay in the order of the Op
    // enumeration, and a new operation needs its name at the same place. Tests see these words in
    // the log.
    const char* opName(FaultyFileSystem::Op op)
    {
        static const char* names[] = { "open", "readAll", "writeAtomic", "append", "rename",
            "remove", "copy", "exists", "info", "list", "listDirectories", "makeDirectory", "write",
            "close", "syncDirectory", "flush", "truncate", "size" };
        return names[int(op)];
    }

    // A file whose writes, flushes and close can fail by the same rules.
    class FaultyFile : public ForwardingFile {
    public:
        // The path is the one given to open. The rules go on matching that name even if the file
        // is renamed while it is open.
        FaultyFile(std::unique_ptr<File> real, FaultyFileSystem& owner, QString path)
            : ForwardingFile(std::move(real))
            , m_owner(owner)
            , m_path(std::move(path))
        {
        }
        int write(const QByteArray& bytes) override
        {
            // An injected error means that no byte was written; a partly done write is not
            // imitated.
            if (int err = m_owner.check(FaultyFileSystem::Op::Write, m_path))
                return err;
            return real().write(bytes);
        }
        int size(qint64& bytes) const override
        {
            if (int err = m_owner.check(FaultyFileSystem::Op::Size, m_path))
                return err;
            return real().size(bytes);
        }
        // A failing flush or truncate does nothing, as a call that the system refused.
        int flush() override
        {
            if (int err = m_owner.check(FaultyFileSystem::Op::Flush, m_path))
                return err;
            return real().flush();
        }
        int truncate(qint64 length) override
        {
            if (int err = m_owner.check(FaultyFileSystem::Op::Truncate, m_path))
                return err;
            return real().truncate(length);
        }
        int close() override
        {
            // The real file is closed first, so an injected error does not leave it open. That
            // error takes precedence over the result of the real close.
            int closed = real().close();
            if (int err = m_owner.check(FaultyFileSystem::Op::Close, m_path))
                return err;
            return closed;
        }

    private:
        FaultyFileSystem& m_owner;
        QString m_path;
    };

} // namespace

int FaultyFileSystem::check(Op op, const QString& path)
{
    // Logged before any rule is applied, so calls that are made to fail appear as well.
    calls.append(QString::fromLatin1(opName(op)) + QLatin1Char(' ') + path);
    for (Rule& rule : m_rules) {
        // A rule with an empty path part matches every path. Calls that do not match are not
        // counted.
        if (rule.op != op || (!rule.pathContains.isEmpty() && !path.contains(rule.pathContains)))
            continue;
        ++rule.seen;
        // With nth 2, the first matching call passes and the second fails; the third passes again,
        // or fails as well if the rule is persistent. The first rule that fires ends the loop, so
        // later rules do not count this call.
        if (rule.seen == rule.nth || (rule.persistent && rule.seen > rule.nth))
            return rule.error;
    }
    return 0;
}

int FaultyFileSystem::open(const QString& path, OpenMode mode, std::unique_ptr<File>& file)
{
    // Emptied first, so a failed open never leaves the caller with an earlier file.
    file.reset();
    if (int err = check(Op::Open, path))
        return err;
    std::unique_ptr<File> opened;
    if (int err = real().open(path, mode, opened))
        return err;
    file = std::make_unique<FaultyFile>(std::move(opened), *this, path);
    return 0;
}

int FaultyFileSystem::readAll(const QString& path, QByteArray& bytes)
{
    if (int err = check(Op::ReadAll, path))
        return err;
    return real().readAll(path, bytes);
}

int FaultyFileSystem::writeAtomic(const QString& path, const QByteArray& bytes)
{
    if (int err = check(Op::WriteAtomic, path))
        return err;
    return real().writeAtomic(path, bytes);
}

int FaultyFileSystem::append(const QString& path, const QByteArray& bytes)
{
    if (int err = check(Op::Append, path))
        return err;
    return real().append(path, bytes);
}

int FaultyFileSystem::rename(const QString& from, const QString& to)
{
    // Both names go into one text, so a rule can match the source or the target.
    if (int err = check(Op::Rename, from + QLatin1String(" -> ") + to))
        return err;
    return real().rename(from, to);
}

int FaultyFileSystem::renameInBatch(const QString& from, const QString& to)
{
    // Counts as the same operation as a plain rename: one rule covers both, and the log does not
    // tell them apart.
    if (int err = check(Op::Rename, from + QLatin1String(" -> ") + to))
        return err;
    return real().renameInBatch(from, to);
}

int FaultyFileSystem::syncDirectory(const QString& directory)
{
    if (int err = check(Op::SyncDirectory, directory))
        return err;
    return real().syncDirectory(directory);
}

int FaultyFileSystem::remove(const QString& path)
{
    if (int err = check(Op::Remove, path))
        return err;
    return real().remove(path);
}

int FaultyFileSystem::copy(const QString& from, const QString& to)
{
    if (int err = check(Op::Copy, from + QLatin1String(" -> ") + to))
        return err;
    return real().copy(from, to);
}

int FaultyFileSystem::exists(const QString& path, bool& found)
{
    // Set before the check, so an injected error does not leave an old answer behind. The two
    // listing functions clear their names for the same reason.
    found = false;
    if (int err = check(Op::Exists, path))
        return err;
    return real().exists(path, found);
}

int FaultyFileSystem::info(const QString& path, FileInfo& info)
{
    // On an injected error the caller's info is left untouched, so its contents mean nothing
    // unless 0 is returned.
    if (int err = check(Op::Info, path))
        return err;
    return real().info(path, info);
}

int FaultyFileSystem::list(const QString& directory, const QString& pattern, QStringList& names)
{
    names.clear();
    // Joined without a separator, so a rule may also match on the pattern.
    if (int err = check(Op::List, directory + pattern))
        return err;
    return real().list(directory, pattern, names);
}

int FaultyFileSystem::listDirectories(const QString& directory, QStringList& names)
{
    names.clear();
    if (int err = check(Op::ListDirectories, directory))
        return err;
    return real().listDirectories(directory, names);
}

int FaultyFileSystem::makeDirectory(const QString& path)
{
    if (int err = check(Op::MakeDirectory, path))
        return err;
    return real().makeDirectory(path);
}

} // namespace platform

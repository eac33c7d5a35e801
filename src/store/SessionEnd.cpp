#include "SessionEnd.h"

#include "LetterFiles.h"
#include "Queue.h"
#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

#include <QDataStream>
#include <QIODevice>

namespace store {

namespace {

    // The first bytes of a record; a later layout gets a new version.
    constexpr quint32 RecordMagic = 0x504c5345; // "PLSE"
    constexpr quint32 FullPathsVersion = 1; // every file by its full path
    constexpr quint32 RecordVersion = 2; // files by their names in the record's folder

    const QString RoutineName = QStringLiteral("FinishSession");

    // The length of a file, 0 when it does not exist yet.
    qint64 lengthOf(const QString& path)
    {
        platform::FileInfo info;
        return platform::files().info(path, info) == 0 ? info.size : 0;
    }

    // Gives the archive the part of its entries it does not hold yet. The bytes after
    // the length it had before the end are compared with the entries: a crash may
    // have left none, some or all of them. An archive that holds something else there
    // (changed by hand in between) gets every entry again, so that none is lost.
    int completeArchive(const ArchiveAppend& part)
    {
        QByteArray held;
        bool found = false;
        if (int err = platform::files().exists(part.path, found))
            return err;
        if (found) {
            if (int err = platform::files().readAll(part.path, held))
                return err;
        }
        QByteArray missing = part.entries;
        if (held.size() >= part.lengthBefore) {
            const QByteArray written = held.mid(part.lengthBefore, part.entries.size());
            if (part.entries.startsWith(written))
                missing = part.entries.mid(written.size());
        }
        if (missing.isEmpty())
            return 0;
        return platform::files().append(part.path, missing);
    }

    int removeIfThere(const QString& path)
    {
        const int err = platform::files().remove(path);
        return err == platform::ErrFileNotFound ? 0 : err;
    }

    QString archiveFolder() { return platform::withTrailingSeparator(config::User.ArchivePath); }

    QString folderOf(const QString& path)
    {
        return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    }

    // A file of ArchivePath by its name there; any other path stays whole.
    QString nameInArchive(const QString& path)
    {
        const QString folder = archiveFolder();
        return path.startsWith(folder) ? path.mid(folder.size()) : path;
    }

    QString pathOfName(const QString& name)
    {
        return name.startsWith(QLatin1Char('/')) ? name : archiveFolder() + name;
    }

    // A file system that keeps no order of directory changes may make the record's removal
    // durable before the removal of a queue file or the creation of an archive: the folders
    // are flushed first, so that a power loss cannot leave a sent letter queued without its
    // record.
    int flushFolders(const SessionEnd& end)
    {
        QStringList folders { archiveFolder() };
        for (const ArchiveAppend& part : end.archives) {
            if (!folders.contains(folderOf(part.path)))
                folders << folderOf(part.path);
        }
        for (const QString& folder : std::as_const(folders)) {
            if (int err = platform::files().syncDirectory(folder))
                return err;
        }
        return 0;
    }

    void removeRecord(const SessionEnd& end)
    {
        runFileStep(RoutineName, [&] { return flushFolders(end); });
        runFileStep(RoutineName, [] { return removeIfThere(sessionEndPath()); });
    }

} // namespace

void SessionEnd::addArchiveEntry(const QString& path, const QByteArray& entry)
{
    for (ArchiveAppend& part : archives) {
        if (part.path == path) {
            part.entries += entry;
            return;
        }
    }
    archives.append(ArchiveAppend { path, lengthOf(path), entry });
}

QString sessionEndPath() { return archiveFile(QStringLiteral("~session.end")); }

QString keptSessionEndPath() { return archiveFile(QStringLiteral("~session.kept")); }

QByteArray sessionEndBytes(const SessionEnd& end)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordMagic << RecordVersion << quint32(end.archives.size());
    for (const ArchiveAppend& part : end.archives)
        out << nameInArchive(part.path) << part.lengthBefore << part.entries;
    QStringList queueNames;
    for (const QString& path : end.queueFiles)
        queueNames << nameInArchive(path);
    out << queueNames;
    return bytes;
}

bool parseSessionEnd(const QByteArray& bytes, SessionEnd& end)
{
    end = SessionEnd {};
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 version = 0;
    quint32 count = 0;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != RecordMagic
        || (version != RecordVersion && version != FullPathsVersion))
        return false;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ArchiveAppend part;
        in >> part.path >> part.lengthBefore >> part.entries;
        part.path = pathOfName(part.path);
        end.archives.append(part);
    }
    in >> end.queueFiles;
    for (QString& path : end.queueFiles)
        path = pathOfName(path);
    return in.status() == QDataStream::Ok && in.atEnd();
}

QString folderOutsideArchive(const SessionEnd& end)
{
    QStringList paths = end.queueFiles;
    for (const ArchiveAppend& part : end.archives)
        paths << part.path;
    for (const QString& path : std::as_const(paths)) {
        if (!path.startsWith(archiveFolder()))
            return folderOf(path);
    }
    return {};
}

void beginSessionEnd(const SessionEnd& end)
{
    if (end.isEmpty())
        return;
    const QByteArray bytes = sessionEndBytes(end);
    runFileStep(
        RoutineName, [&] { return platform::files().writeAtomic(sessionEndPath(), bytes); });
}

void endSessionEnd(const SessionEnd& end)
{
    if (!end.isEmpty())
        removeRecord(end);
}

bool completeSessionEnd()
{
    bool found = false;
    if (platform::files().exists(sessionEndPath(), found) != 0 || !found)
        return false;
    QByteArray bytes;
    SessionEnd end;
    runFileStep(RoutineName, [&] { return platform::files().readAll(sessionEndPath(), bytes); });
    if (!parseSessionEnd(bytes, end)) {
        // Written in one atomic step, a record is whole or absent; one that is damaged
        // all the same tells nothing that could be carried out. The queue files then
        // stay and come back as letters: nothing is lost, at worst a letter is sent twice.
        platform::message(UnreadableSessionEnd, config::MsgTitle, platform::Icon::Warning);
        platform::files().remove(sessionEndPath());
        return true;
    }
    // Written before names were relative, for a folder that has moved since: carried out
    // there it would change another folder's files and leave this one's letters queued
    // without a record, and its files here are not known for certain. It is kept under a
    // name that no start looks at, so that it is reported once, and this folder's letters
    // stay queued.
    const QString elsewhere = folderOutsideArchive(end);
    if (!elsewhere.isEmpty()) {
        platform::message(UnfinishedSessionEnd.arg(elsewhere, keptSessionEndPath()),
            config::MsgTitle, platform::Icon::Warning);
        platform::files().rename(sessionEndPath(), keptSessionEndPath());
        return true;
    }
    for (const ArchiveAppend& part : std::as_const(end.archives))
        runFileStep(RoutineName, [&] { return completeArchive(part); });
    for (const QString& path : std::as_const(end.queueFiles))
        runFileStep(RoutineName, [&] { return removeIfThere(path); });
    removeRecord(end);
    return true;
}

} // namespace store

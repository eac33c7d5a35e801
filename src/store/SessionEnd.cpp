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
    constexpr quint32 RecordVersion = 1;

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

QByteArray sessionEndBytes(const SessionEnd& end)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordMagic << RecordVersion << quint32(end.archives.size());
    for (const ArchiveAppend& part : end.archives)
        out << part.path << part.lengthBefore << part.entries;
    out << end.queueFiles;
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
    if (in.status() != QDataStream::Ok || magic != RecordMagic || version != RecordVersion)
        return false;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        ArchiveAppend part;
        in >> part.path >> part.lengthBefore >> part.entries;
        end.archives.append(part);
    }
    in >> end.queueFiles;
    return in.status() == QDataStream::Ok && in.atEnd();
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
    if (end.isEmpty())
        return;
    runFileStep(RoutineName, [] { return removeIfThere(sessionEndPath()); });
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
    for (const ArchiveAppend& part : std::as_const(end.archives))
        runFileStep(RoutineName, [&] { return completeArchive(part); });
    for (const QString& path : std::as_const(end.queueFiles))
        runFileStep(RoutineName, [&] { return removeIfThere(path); });
    runFileStep(RoutineName, [] { return removeIfThere(sessionEndPath()); });
    return true;
}

} // namespace store

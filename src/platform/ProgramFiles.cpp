/*
 * Works out where the program's read-only files may lie and where a user's letters and client are
 * looked for by default. Candidate folders are gathered in order of preference, cleaned and freed
 * of repeats, and the search takes the first one that holds the wanted file. Separately,
 * thisProgramPlace gathers facts from the running process, the environment and the disk, and
 * defaultFolders decides from those facts alone, so the decision can be tried with made-up places.
 * Nothing is kept between calls and no folder is created.
 */
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

// The build passes the installation's folders, both as absolute paths under the
// configured prefix and relative to the folder of the installed executable.
#ifndef POSTLYNE_INSTALLED_DATA_DIR
#define POSTLYNE_INSTALLED_DATA_DIR ""
#endif
#ifndef POSTLYNE_RELATIVE_DATA_DIR
#define POSTLYNE_RELATIVE_DATA_DIR ""
#endif
#ifndef POSTLYNE_INSTALLED_HELPER_DIR
#define POSTLYNE_INSTALLED_HELPER_DIR ""
#endif
#ifndef POSTLYNE_RELATIVE_HELPER_DIR
#define POSTLYNE_RELATIVE_HELPER_DIR ""
#endif

namespace platform {

namespace {

    // Compares cleaned paths as text, so "/opt/x/bin/../share" and "/opt/x/share" count as one
    // folder, while two links to the same folder stay two entries. The first mention keeps its
    // place in the search order.
    void appendOnce(QStringList& directories, const QString& directory)
    {
        if (directory.isEmpty())
            return;
        const QString clean = QDir::cleanPath(directory);
        if (!directories.contains(clean))
            directories.append(clean);
    }

    // Qt knows the executable's folder only once the application object exists; before that the
    // result is empty, which appendOnce drops. Any ".." in the relative part is also left for
    // appendOnce to resolve.
    QString besideExecutable(const char* relative)
    {
        if (!QCoreApplication::instance() || !*relative)
            return {};
        return QCoreApplication::applicationDirPath() + QLatin1Char('/')
            + QString::fromUtf8(relative);
    }

} // namespace

QStringList programFileDirectories(ProgramFileKind kind)
{
    QStringList directories;
    if (kind == ProgramFileKind::Helper) {
        appendOnce(directories, besideExecutable(POSTLYNE_RELATIVE_HELPER_DIR));
        appendOnce(directories, QStringLiteral(POSTLYNE_INSTALLED_HELPER_DIR));
        return directories;
    }
    if (QCoreApplication::instance())
        appendOnce(directories, QCoreApplication::applicationDirPath());
    appendOnce(directories, besideExecutable(POSTLYNE_RELATIVE_DATA_DIR));
    appendOnce(directories, QStringLiteral(POSTLYNE_INSTALLED_DATA_DIR));
    const QStringList xdg = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& base : xdg)
        appendOnce(directories, base + QStringLiteral("/postlyne"));
    return directories;
}

QString findProgramFile(const QString& name, const QStringList& directories)
{
    for (const QString& directory : directories) {
        const QFileInfo candidate(QDir(directory).filePath(name));
        // A folder that happens to bear the name is passed over and the search goes on.
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    // With no folders at all the bare name comes back, since first() must not be called on an
    // empty list.
    return directories.isEmpty() ? name : QDir(directories.first()).filePath(name);
}

QString findProgramFile(const QString& name, ProgramFileKind kind)
{
    return findProgramFile(name, programFileDirectories(kind));
}

DefaultFolders defaultFolders(const ProgramPlace& place)
{
    // Both sides are cleaned so that a trailing slash does not make one folder look like two.
    const bool ownFolder = place.programDirectoryWritable
        && QDir::cleanPath(place.programDirectory) == QDir::cleanPath(place.executableDirectory);
    if (ownFolder)
        return { place.programDirectory, place.programDirectory };
    return { place.wineDriveC.isEmpty() ? place.homeDirectory : place.wineDriveC,
        place.userDataDirectory };
}

ProgramPlace thisProgramPlace(const QString& programDirectory)
{
    ProgramPlace place;
    place.programDirectory = QDir::cleanPath(programDirectory);
    // Without an application object this stays empty, so a named program folder does not match it
    // and defaultFolders picks the user's own folders.
    if (QCoreApplication::instance())
        place.executableDirectory = QCoreApplication::applicationDirPath();
    // access() also says no for a read-only file system, where the permission bits say yes.
    place.programDirectoryWritable
        = ::access(QFile::encodeName(place.programDirectory).constData(), W_OK) == 0;
    place.homeDirectory = QDir::homePath();
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir(place.homeDirectory).filePath(QStringLiteral(".wine"));
    const QString driveC = QDir(prefix).filePath(QStringLiteral("drive_c"));
    if (QFileInfo(driveC).isDir())
        place.wineDriveC = QDir::cleanPath(driveC);
    place.userDataDirectory
        = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
              .filePath(QStringLiteral("postlyne"));
    return place;
}

} // namespace platform

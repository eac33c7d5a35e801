#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Postlyne's own files that it reads but never writes: the help and the first-run
// letter are data; the Windows helpers that run inside a client's Wine prefix are
// helper programs.
enum class ProgramFileKind { Data, Helper };

// The folders that may hold the program's files of a kind, the first to look in first.
// Data: beside the executable (a build tree, or a copy unpacked anywhere), the data
// folder of an installation relative to the executable (a staged or moved install),
// the data folder of the configured installation prefix, then "postlyne" in each XDG
// data directory. Helper: the helper folder relative to the executable, then the one
// of the configured prefix. A folder named twice is listed once.
QStringList programFileDirectories(ProgramFileKind kind);

// The path of `name` in the first of `directories` that holds such a file. When none
// does, the path in the first directory, so that a message names the place where the
// file belongs.
QString findProgramFile(const QString& name, const QStringList& directories);
QString findProgramFile(const QString& name, ProgramFileKind kind = ProgramFileKind::Data);

// What decides where a screen name's folders start when its settings name none.
struct ProgramPlace {
    // The folder of the program's own files (the first-run letter), and the executable's.
    QString programDirectory;
    QString executableDirectory;
    // Whether this user may write to the folder of the program's files.
    bool programDirectoryWritable = false;
    QString homeDirectory;
    // The drive C of the user's Wine prefix; empty when there is none.
    QString wineDriveC;
    // The user's own data folder of the program, which may not exist yet.
    QString userDataDirectory;
};

// The folders the setup's lists open on for a screen name whose settings name none.
struct DefaultFolders {
    QString client; // where the client's program is looked for
    QString archive; // where the letters, archives and address lists go
};

// A copy run from its own folder (a build tree, a copy unpacked in a folder of the user's)
// keeps the letters beside its files and looks for the client there. An installed copy,
// or one whose folder the user may not write to, keeps them in the user's own data folder
// and looks for the client in drive C of the Wine prefix, else in the home folder.
DefaultFolders defaultFolders(const ProgramPlace& place);

// The place of this process, whose own files are in `programDirectory`: the user data
// folder is $XDG_DATA_HOME/postlyne, the Wine prefix $WINEPREFIX, else ~/.wine.
ProgramPlace thisProgramPlace(const QString& programDirectory);

} // namespace platform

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

} // namespace platform

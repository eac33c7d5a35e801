#pragma once

#include "Ini.h"

#include <QString>
#include <QStringList>

#include <functional>

// The start-up's logic that needs no window of its own: the log-in steps after the
// name-entry dialog's OK, and the look for mail files of an earlier run.
namespace config {

// The position in `users` of the first entry that equals `typed` once both are lower-cased
// and without blanks; -1 when none does.
int matchScreenName(const QString& typed, const QStringList& users);

// The existence test of the settings file at its full path.
bool settingsFileExists();

// Whether "waol.exe" (in any letter case) lies in `programPath`; a look-up that fails
// counts as not found.
bool clientProgramFound(const QString& programPath);
// Why the client program found in `programPath` cannot be started (not marked executable, not
// a program, a Windows program without Wine), for the user; empty when it can.
QString clientStartProblem(const QString& programPath);

// What the log-in asks of the name-entry dialog.
struct NameDialogSteps {
    std::function<void()> show;
    std::function<void()> hide;
};

enum class LogInResult {
    Stopped, // the name-entry dialog is visible again with the typed name in its box
    OpenMainWindow,
};

// The OK action of the name-entry dialog at start-up: settings file, user list and name
// matching, the first-run and new-name setups, and the check for the client program.
LogInResult logIn(
    const QString& typedName, const NameDialogSteps& dialog, const SetupDialogs& setups);

// The leftover-mail part of the main window's load: the letter files in ArchivePath left by
// an earlier run.
struct LeftoverMailSteps {
    std::function<void()> oldMail; // queue files "~o$t*.bby"
    std::function<void()> recoverMail; // incoming files of an interrupted session
    std::function<void()> oldInMail; // letters kept for the next session
    // The record of a session's end that a crash interrupted, carried out before the
    // queue files are restored; true when there was one.
    std::function<bool()> completeSessionEnd;
};
void lookForLeftoverMail(const LeftoverMailSteps& steps);

// Deletes the temporary files of the program's atomic writes (named
// FileSystem::TempPrefix + anything) in `directory`, ignoring errors. Such a file is left
// only by a write that a crash cut short, or by a write of a copy of the program running
// now; the start-up calls this only once it holds the single instance for the directory,
// so that no running copy can be writing there.
void removeTemporaryFiles(const QString& directory);
// The same for the names of a listing of `directory` that the caller has already.
void removeTemporaryFilesAmong(const QString& directory, const QStringList& names);

// Deletes every "~in???.bby" in ArchivePath (the incoming files of this run), ignoring errors.
void deleteSessionIncomingFiles();

} // namespace config

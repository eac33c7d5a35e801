#pragma once

#include <QString>

// The disk and file error prompts: an error number in, an action code out.
// Code 1 always means "try the failing step again"; the other codes are per routine.
namespace config {

int FileErrorAction(int errorNumber); // the program's own letter and archive files
int OpenSaveErrorAction(int errorNumber); // files the user chose; the first-run letter
int RenameErrorAction(int errorNumber); // renaming mail files at start-up
int DriveErrorAction(int errorNumber); // looking at drives and directories

// "Unexpected Error # " + number + " in " + routine + ". Shutting down." with the
// stop icon and title MsgTitle, then the program ends at once.
[[noreturn]] void UnexpectedError(int errorNumber, const QString& routine);
// A stop-icon message (title MsgTitle) such as "Shutting down.", then the end.
[[noreturn]] void ShutDownWith(const QString& text);

} // namespace config

#pragma once

// The classic error numbers that every file operation reports and that the
// error prompts and their callers test. 0 means success.
namespace platform {

enum ErrorNumber : int {
    ErrNone = 0,
    ErrIllegalFunctionCall = 5, // also: not a suitable text file
    ErrOutOfStringSpace = 14, // a file too large for a text
    ErrBadFileNameOrNumber = 52,
    ErrFileNotFound = 53,
    ErrFileAlreadyExists = 58,
    ErrDiskFull = 61,
    ErrInputPastEndOfFile = 62,
    ErrBadFileName = 64,
    ErrPermissionDenied = 70, // write-protected disk
    ErrDiskNotReady = 71, // no medium, device gone, I/O error
    ErrPathFileAccess = 75, // any other failure of the system
    ErrPathNotFound = 76,
};

// Maps an errno value onto the classic numbers. `pathForContext` lets ENOENT
// tell a missing file (53) from a missing directory (76).
int errorNumberFromErrno(int err, const char* pathForContext = nullptr);

} // namespace platform

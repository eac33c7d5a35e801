#pragma once

#include <string>

// Paths between the two sides of Wine. The stand-in's settings come from Unix
// programs (Postlyne, the tests) and name Unix paths; its event log names Unix
// paths too, so that it reads like the Qt stand-in's. Inside, every path is a
// Windows path.
namespace waol {

// The directory of the program file, without a final backslash.
std::wstring programDirectory();

// A path given by the Unix side: an absolute Unix path becomes the Windows path
// Wine shows it under; anything else is already a Windows path.
std::wstring windowsPathOf(const std::wstring& path);

// The Unix path of a Windows path, as a Unix program would name the same file.
std::wstring unixPathOf(const std::wstring& windowsPath);

// `path` itself when it is absolute, else `dir` + "\" + `path`.
std::wstring absoluteFrom(const std::wstring& dir, const std::wstring& path);

// Creates the directory and every missing directory above it.
void createPath(const std::wstring& dir);

} // namespace waol

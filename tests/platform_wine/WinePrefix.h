#pragma once

#include <QString>

// The Wine prefixes of the tests, in the build tree, one per architecture,
// made on first use and shared by the test programs that run Windows programs
// (CTest keeps those from running at the same time: two programs in one prefix
// would see each other's windows).
namespace winetest {

// The wine program, or empty when Wine is not installed.
QString wineProgram();

// The prefix for "win64" or "win32", made when missing, on the X server that
// $DISPLAY names; empty (and `why` says why) when it cannot be made.
QString preparedPrefix(const QString& arch, QString* why);

// Installs the build's Win32 stand-in client ("waol.exe" and its "waol.ini" from
// `buildDir`) afresh in drive C of the prefix, as a user installs it; returns its
// directory ending in "/", or empty (and `why` says why).
QString installedStandIn(const QString& prefix, const QString& buildDir, QString* why);

// Ends every program of the prefix, and its wineserver.
void endPrefix(const QString& prefix);

} // namespace winetest

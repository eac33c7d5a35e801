#pragma once

#include "ClientState.h"
#include "platform/WindowSystem.h"

#include <QString>

// The client window driver's shared state and routines: finding the online
// service's client by its window class, reading its caption, and making it the
// active window (starting it when needed). Keys, clipboard and pointer go
// through platform::windowSystem().
namespace client {

inline const QString ClientWindowClass = QStringLiteral("AOL Frame");
inline const QString ClientProgramName = QStringLiteral("waol.exe");

// How long ActivateAol waits for a client it started to show its captioned window.
inline constexpr int ClientStartWaitMs = 5000;

// ClientTitle up to its first NUL.
QString clientTitleText();

// ClientHwnd becomes the top-level window of class "AOL Frame", or 0.
platform::WindowHandle lookUpClient();

// ClientTitle becomes 256 NULs, then receives at most 255 characters of
// ClientHwnd's caption (none when ClientHwnd is 0).
void readClientTitle();

// Activates the client by clientTitleText().
platform::Activation activateClientByTitle();

// Makes the client's main window the active window, restoring it with "(% )(R)"
// when it is minimised. When no window has ClientTitle's caption, the client
// program ProgramPath + "waol.exe" is started, once per call, and its window
// waited for up to ClientStartWaitMs; then the activation is tried again.
// Returns 0 when the client is active, and also when the activation failed for
// another reason (the caller goes on); otherwise a classic error number: that of
// the failed start (53 no such program, 70 not executable, 75 not started), or
// 75 when no captioned client window appeared, when the activation still found
// no window after the start, or when the restoring keys could not be delivered.
int ActivateAol();

enum class CentrePointer { No, Yes };

// Measures the window's rectangle, centres the pointer in it when asked, and
// confines the pointer to it. False when the window has gone or the pointer
// cannot be confined; `measured` receives the rectangle when it was measured.
bool confinePointerToWindow(
    platform::WindowHandle window, CentrePointer centre, platform::WindowRect* measured = nullptr);
void releasePointer();

} // namespace client

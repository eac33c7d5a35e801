#pragma once

#include <QString>

// How Postlyne's own windows reach the desktop, settled before the application
// starts. Its panel and message boxes are placed on the client's window and kept
// above it, which only works when they are X11 windows beside the client's: in a
// Wayland session, too, they live on Xwayland.
namespace platform {

// Chooses Qt's X11 platform unless QT_QPA_PLATFORM names one. When X11 is the
// platform and its display cannot be reached, gives what the user is told;
// else empty.
QString prepareX11Session();

// Tells the user that there is no X display: on stderr, and in a message box
// where a Wayland display can show one. Gives the program's exit status.
int reportNoX11Session(int& argc, char** argv, const QString& problem);

} // namespace platform

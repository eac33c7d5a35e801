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

// ClientTitle up to its first NUL.
QString clientTitleText();

// ClientHwnd becomes the top-level window of class "AOL Frame", or 0.
platform::WindowHandle lookUpClient();

// ClientTitle becomes 256 NULs, then receives at most 255 characters of
// ClientHwnd's caption (none when ClientHwnd is 0).
void readClientTitle();

// Activates the client by clientTitleText().
platform::Activation activateClientByTitle();

// Whether ActivateAol may start the client: only the log-on does, before the
// client has come up in it; every later step works with the client it saw.
enum class StartClient { IfMissing, Never };

// How ActivateAol ended.
struct ClientReach {
    enum Outcome {
        Active, // the client is active, or its activation failed otherwise (the caller goes on)
        NotStarted, // it could not be started or did not come up; `problem` says why
        StartCancelled, // the user cancelled its start, or Postlyne is closing
        Gone, // its window has gone, and it is not to be started
    };
    Outcome outcome = Active;
    QString problem;

    bool active() const { return outcome == Active; }
};

// Makes the client's main window the active window, restoring it with "(% )(R)"
// when it is minimised. When no window has ClientTitle's caption: with
// StartClient::Never, a client window that is still there under another caption
// is read again and activated, else the client is Gone; with IfMissing, the
// client program ProgramPath + "waol.exe" is started (at most once per call, and
// never while the copy Postlyne started last still runs) and its window waited
// for (ClientStart), then the activation is tried again.
ClientReach ActivateAol(StartClient start = StartClient::IfMissing);

// Whether the client the session works with has gone: its window no longer
// exists, or the program Postlyne started for it has ended.
bool clientGone();

// Ends the confinement of the pointer to a window.
void releasePointer();

} // namespace client

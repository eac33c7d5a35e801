#pragma once

#include "platform/WindowSystem.h"

#include <QString>
#include <QStringList>

// The client driver's program-wide state: the client's window as last looked up and
// the flags of the on-line session.
namespace client {

struct ClientState {
    // The client's main window as last looked up; 0 when the lookup found none.
    platform::WindowHandle ClientHwnd = 0;
    // The client's caption as last read: 256 characters, the caption followed by
    // NULs; empty until it is first read. Every activation targets clientTitleText().
    QString ClientTitle;
    // True once a letter has been copied into the client during the current log-on;
    // FinishSession clears it at its end.
    bool CopiedToClient = false;
    // The queue files whose letters the latest log-on typed into the client, in the order
    // typed; emptied when the next log-on begins to copy. The Outbox shows them as typed.
    QStringList TypedQueueFiles;
    // True while a log-on from "Switch to WAOL (&Already Online)" runs: the client's
    // composition window then has one more field before the attach button.
    bool AlreadyOnline = false;
    // True once the window of the program Postlyne started last has come up: that
    // program's end is then the client's end, and a copy of it that still runs after
    // its window has gone is closing, not starting.
    bool ClientStartedHere = false;
};

// Written only by the client driver's session routines (ClientDriver, ClientStart, Logon,
// CopytoAol); the windows read it. resetClientState gives it its start values; the
// start-up calls it, and so do the tests.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline ClientState Session;

void resetClientState();

} // namespace client

#pragma once

#include <QString>

// The note at the end of an on-line session: when the user is looking at another
// program, a desktop notification says what the session's end did with the mail.
namespace windows {

// "2 letters were archived as sent and 1 letter was captured."
QString sessionNoteText(int sent, int captured);

// How long after the session's end the note waits to see whether Postlyne's own window
// came forward (the window manager activates the shown frame a little later).
inline constexpr int SessionNoteDelayMs = 500;

// Sends the note a moment after the session's end unless a window of Postlyne is then
// the active one; nothing when no notification service runs.
void noteSessionEnd(int sent, int captured);

} // namespace windows

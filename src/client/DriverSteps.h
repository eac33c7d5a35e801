#pragma once

#include "platform/WindowSystem.h"

#include <QString>

// The small steps from which the session's sequences are built, each of which
// either works or throws ClientUnreachable, so that a sequence reads as the list
// of keys it sends and its one failure path sits at its end.
namespace client {

// The client could not be started or activated, or a string or text did not
// reach it.
struct ClientUnreachable { };

// ActivateAol, with a start of the client that failed turned into ClientUnreachable.
void activateAolOrFail();
// Activates the client by ClientTitle.
void activateClient();
// Waits up to timeoutMs for the client's dialog that took the last keys to
// close, then activates the client by ClientTitle.
void activateClientAfterDialog(int timeoutMs);
// Sends one keystroke string and waits until the active window has handled it.
void sendToClient(const QString& keys);
// Clears the clipboard and places the text on it.
void putOnClipboard(const QString& text);

// Confines the pointer to a rectangle and lets it go again on every way out of
// the scope that holds it.
class PointerConfinement {
public:
    PointerConfinement() = default;
    PointerConfinement(const PointerConfinement&) = delete;
    PointerConfinement& operator=(const PointerConfinement&) = delete;
    ~PointerConfinement() { release(); }

    void confine(const platform::WindowRect& rect);
    void release();

private:
    bool m_confined = false;
};

} // namespace client

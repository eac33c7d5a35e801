#pragma once

#include "ClientDriver.h"
#include "platform/WindowSystem.h"

#include <QString>

// The small steps from which the session's sequences are built, each of which
// either works or throws ClientUnreachable, so that a sequence reads as the list
// of keys it sends and its one failure path sits at its end.
namespace client {

// The client could not be activated, or a string or text did not reach it.
struct ClientUnreachable { };
// ActivateAol did not make the client active: it did not come up, or it has gone.
struct ClientNotUp {
    ClientReach reach;
};

// ActivateAol; any end but an active client is thrown as ClientNotUp.
void activateAolOrFail(StartClient start);
// Activates the client by ClientTitle.
void activateClient();
// Waits up to timeoutMs for the client's dialog that took the last keys to
// close, then activates the client by ClientTitle.
void activateClientAfterDialog(int timeoutMs);
// Sends one keystroke string and waits until the active window has handled it.
void sendToClient(const QString& keys);
// Places the text on the clipboard; placing it replaces what was there, so the
// clipboard is not cleared first (under Wine that would be a round trip more).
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

#include "DriverSteps.h"

#include "ClientDriver.h"

#include "platform/WindowSystem.h"

namespace client {

void activateAolOrFail(StartClient start)
{
    const ClientReach reach = ActivateAol(start);
    if (!reach.active())
        throw ClientNotUp { reach };
}

void activateClient()
{
    // A window that has the caption but cannot be made active would get the keys
    // meant for the client in some other window: that is a failure as well.
    if (activateClientByTitle() != platform::Activation::Done)
        throw ClientUnreachable {};
}

void activateClientAfterDialog(int timeoutMs)
{
    // A dialog that does not close would take the next letter's keys.
    if (platform::windowSystem().activateAfterDialog(clientTitleText(), timeoutMs)
        != platform::Activation::Done)
        throw ClientUnreachable {};
}

void sendToClient(const QString& keys)
{
    if (platform::windowSystem().sendKeys(keys) != platform::KeysResult::Delivered)
        throw ClientUnreachable {};
}

void putOnClipboard(const QString& text)
{
    if (!platform::windowSystem().setClipboardText(text))
        throw ClientUnreachable {};
}

void PointerConfinement::confine(const platform::WindowRect& rect)
{
    // A pointer that cannot be held is no reason to stop: the confinement only
    // guards against a stray click while keys are sent.
    platform::windowSystem().clipCursor(rect);
    m_confined = true;
}

void PointerConfinement::release()
{
    if (!m_confined)
        return;
    m_confined = false;
    releasePointer();
}

} // namespace client

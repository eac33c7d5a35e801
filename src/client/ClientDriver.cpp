/*
 * Reaches the client window by its caption and keeps what it learns in the shared Session: the
 * window handle, the caption and whether the started program is the client. ActivateAol tries the
 * activation first; when no window matches, it either reads the known window's caption again or
 * runs a ClientStart, then tries once more. The caption is read from the stored handle, so the
 * handle must be set before readClientTitle runs.
 */
#include "ClientDriver.h"

#include "ClientStart.h"

#include "config/Settings.h"
#include "platform/ErrorNumbers.h"

namespace client {

using platform::Activation;
using platform::windowSystem;

void resetClientState() { Session = ClientState {}; }

QString clientTitleText()
{
    qsizetype nul = Session.ClientTitle.indexOf(QChar(0));
    return nul < 0 ? Session.ClientTitle : Session.ClientTitle.left(nul);
}

platform::WindowHandle lookUpClient()
{
    Session.ClientHwnd = windowSystem().findWindow(ClientWindowClass);
    return Session.ClientHwnd;
}

void readClientTitle()
{
    Session.ClientTitle = QString(platform::CaptionLimit, QChar(0));
    if (Session.ClientHwnd == 0)
        return;
    QString caption = windowSystem().windowText(Session.ClientHwnd, platform::CaptionLimit);
    // Replaces as many characters as it inserts, so the length stays at CaptionLimit and the last
    // character stays NUL: a 10-character caption leaves 246 NULs of 256.
    Session.ClientTitle.replace(0, qMin(caption.size(), qsizetype(platform::CaptionLimit - 1)),
        caption.left(platform::CaptionLimit - 1));
}

Activation activateClientByTitle() { return windowSystem().activate(clientTitleText()); }

namespace {

    ClientReach restoreIfMinimised()
    {
        if (windowSystem().isIconic(Session.ClientHwnd)
            && windowSystem().sendKeys(QStringLiteral("(% )(R)"))
                != platform::KeysResult::Delivered)
            return { clientGone() ? ClientReach::Gone : ClientReach::NotStarted,
                QStringLiteral("The client's window could not be restored.") };
        return {};
    }

    ClientReach startClient()
    {
        ClientStart start(config::User.ProgramPath + ClientProgramName, Session.ClientStartedHere);
        switch (start.run()) {
        case ClientStart::State::Up:
            Session.ClientHwnd = start.window();
            // False when the new copy handed over to a window that was already there and ended;
            // clientGone then judges by the window alone.
            Session.ClientStartedHere
                = windowSystem().startedProgram().state == platform::StartedProgram::State::Running;
            readClientTitle();
            return {};
        case ClientStart::State::Cancelled:
            return { ClientReach::StartCancelled, {} };
        default:
            return { ClientReach::NotStarted, start.problem() };
        }
    }

} // namespace

ClientReach ActivateAol(StartClient start)
{
    bool started = false;
    bool readAgain = false;
    // Each way back to the top sets a flag that bars a second one, so at most two activations are
    // tried.
    for (;;) {
        const Activation result = activateClientByTitle();
        if (result == Activation::Done)
            return restoreIfMinimised();
        // The default result is Active, so the caller goes on despite the failed activation.
        if (result == Activation::Failed)
            return {};
        if (started)
            return { ClientReach::NotStarted,
                QStringLiteral("The client's window came up, but it could not be activated.") };
        if (start == StartClient::Never) {
            // The client may have renamed its window (at the sign-on, say): the
            // same window under its new caption is still the client.
            const platform::WindowHandle seen = Session.ClientHwnd;
            // lookUpClient overwrites Session.ClientHwnd, hence the copy in seen; a different
            // window counts as Gone.
            if (readAgain || seen == 0 || lookUpClient() != seen)
                return { ClientReach::Gone, {} };
            readClientTitle();
            readAgain = true;
            continue;
        }
        const ClientReach up = startClient();
        if (!up.active())
            return up;
        started = true;
    }
}

bool clientGone()
{
    platform::WindowRect rect;
    if (Session.ClientHwnd == 0 || !windowSystem().windowRect(Session.ClientHwnd, rect))
        return true;
    return Session.ClientStartedHere
        && windowSystem().startedProgram().state == platform::StartedProgram::State::Ended;
}

void releasePointer() { windowSystem().releaseCursorClip(); }

} // namespace client

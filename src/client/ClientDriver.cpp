#include "ClientDriver.h"

#include "ClientStart.h"

#include "config/Settings.h"
#include "platform/ErrorNumbers.h"

namespace client {

using platform::Activation;
using platform::windowSystem;

void resetClientState()
{
    ClientHwnd = 0;
    ClientTitle.clear();
    CopiedToClient = false;
    TypedQueueFiles.clear();
    AlreadyOnline = false;
    ClientStartedHere = false;
}

QString clientTitleText()
{
    qsizetype nul = ClientTitle.indexOf(QChar(0));
    return nul < 0 ? ClientTitle : ClientTitle.left(nul);
}

platform::WindowHandle lookUpClient()
{
    ClientHwnd = windowSystem().findWindow(ClientWindowClass);
    return ClientHwnd;
}

void readClientTitle()
{
    ClientTitle = QString(platform::CaptionLimit, QChar(0));
    if (ClientHwnd == 0)
        return;
    QString caption = windowSystem().windowText(ClientHwnd, platform::CaptionLimit);
    ClientTitle.replace(0, qMin(caption.size(), qsizetype(platform::CaptionLimit - 1)),
        caption.left(platform::CaptionLimit - 1));
}

Activation activateClientByTitle() { return windowSystem().activate(clientTitleText()); }

namespace {

    ClientReach restoreIfMinimised()
    {
        if (windowSystem().isIconic(ClientHwnd)
            && windowSystem().sendKeys(QStringLiteral("(% )(R)"))
                != platform::KeysResult::Delivered)
            return { clientGone() ? ClientReach::Gone : ClientReach::NotStarted,
                QStringLiteral("The client's window could not be restored.") };
        return {};
    }

    ClientReach startClient()
    {
        ClientStart start(config::User.ProgramPath + ClientProgramName, ClientStartedHere);
        switch (start.run()) {
        case ClientStart::State::Up:
            ClientHwnd = start.window();
            ClientStartedHere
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
    for (;;) {
        const Activation result = activateClientByTitle();
        if (result == Activation::Done)
            return restoreIfMinimised();
        if (result == Activation::Failed)
            return {};
        if (started)
            return { ClientReach::NotStarted,
                QStringLiteral("The client's window came up, but it could not be activated.") };
        if (start == StartClient::Never) {
            // The client may have renamed its window (at the sign-on, say): the
            // same window under its new caption is still the client.
            const platform::WindowHandle seen = ClientHwnd;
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
    if (ClientHwnd == 0 || !windowSystem().windowRect(ClientHwnd, rect))
        return true;
    return ClientStartedHere
        && windowSystem().startedProgram().state == platform::StartedProgram::State::Ended;
}

void releasePointer() { windowSystem().releaseCursorClip(); }

} // namespace client

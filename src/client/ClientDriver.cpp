#include "ClientDriver.h"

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
    UnstickRequested = false;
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

int ActivateAol()
{
    // The client is started at most once per call: a start that brings up no
    // window with a caption that can be activated is a failure for the caller to
    // report, not a reason to start it again.
    bool started = false;
    for (;;) {
        Activation result = activateClientByTitle();
        if (result == Activation::Done) {
            if (windowSystem().isIconic(ClientHwnd)) {
                if (windowSystem().sendKeys(QStringLiteral("(% )(R)"))
                    != platform::KeysResult::Delivered)
                    return platform::ErrPathFileAccess;
            }
            return platform::ErrNone;
        }
        if (result == Activation::Failed)
            return platform::ErrNone;
        if (started)
            return platform::ErrPathFileAccess;

        int error = windowSystem().startProgram(config::ProgramPath + ClientProgramName);
        if (error != platform::ErrNone)
            return error;
        started = true;
        ClientTitle = QString(platform::CaptionLimit, QChar(0));
        // A program just started needs a moment before its window exists.
        ClientHwnd = windowSystem().waitForWindow(ClientWindowClass, ClientStartWaitMs);
        readClientTitle();
    }
}

bool confinePointerToWindow(
    platform::WindowHandle window, CentrePointer centre, platform::WindowRect* measured)
{
    platform::WindowRect r;
    if (!windowSystem().windowRect(window, r))
        return false;
    if (measured)
        *measured = r;
    if (centre == CentrePointer::Yes)
        windowSystem().setCursorPos(
            (r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top);
    return windowSystem().clipCursor(r);
}

void releasePointer() { windowSystem().releaseCursorClip(); }

} // namespace client

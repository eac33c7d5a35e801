#include "Logon.h"

#include "ClientDriver.h"
#include "CopytoAol.h"
#include "DriverSteps.h"
#include "GetMail.h"
#include "SessionWindows.h"

#include "archive/Archive.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/MailState.h"

#include <cmath>

using platform::Answer;
using platform::Buttons;
using platform::DefaultButton;
using platform::Icon;

namespace client {

namespace {

    struct LogonStopped { };

} // namespace

QPoint panelPosition(const platform::WindowRect& r, int location, QSize panelTwips)
{
    const double tx = config::TwipsPerPixelX;
    const double ty = config::TwipsPerPixelY;
    const double W = panelTwips.width();
    const double H = panelTwips.height();
    const QSize screen = platform::system().screenPixels();
    const double screenTwipsX = screen.width() * tx;
    const double screenTwipsY = screen.height() * ty;

    double left = 0;
    switch (location) {
    case TopRight:
    case MiddleRight:
    case BottomRight:
        if (r.right <= config::ScreenPixelsX)
            left = r.right * tx - W - config::FrameWidth * 2 * tx;
        else
            left = screenTwipsX - W - 4 * tx;
        break;
    case BottomCentre:
    case TopCentre:
        left = (std::floor((r.right * tx - r.left * tx) / 2) + r.left * tx) - W / 2;
        break;
    default: // BottomLeft, MiddleLeft, TopLeft
        if (r.left >= 0)
            left = r.left * tx + config::FrameWidth * tx * 2;
        else
            left = 4 * tx;
        break;
    }

    double top = 0;
    switch (location) {
    case BottomRight:
    case BottomCentre:
    case BottomLeft:
        if (r.bottom <= config::ScreenPixelsY)
            top = r.bottom * ty - H - config::FrameHeight * 2 * ty;
        else
            top = screenTwipsY - H - 4 * ty;
        break;
    case TopRight:
    case TopCentre:
    case TopLeft:
        if (r.top <= 0)
            top = H * 1.5;
        else
            top = r.top * ty + H * 1.5;
        break;
    default: // MiddleLeft, MiddleRight
        top = (std::floor((r.bottom * ty - r.top * ty) / 2) + r.top * ty) + H / 2;
        break;
    }
    return { int(std::lround(left)), int(std::lround(top)) };
}

void AolLogon()
{
    if (store::IncomingUpper > -1) {
        if (platform::message(ThroughWithBatchQuestion, config::MsgTitle, Icon::Question,
                Buttons::YesNo, DefaultButton::Second)
            == Answer::Yes) {
            store::forgetIncomingBatch();
            sessionWindows().closeReadWindow();
        }
    }

    try {
        store::IncomingProcessed = store::IncomingUpper;

        if (store::WriteWindowUpper >= 0) {
            if (CopytoAol() == store::QueueOutcome::Cancelled)
                return;
        }

        activateAolOrFail();
        activateClient();

        if (!AlreadyOnline) {
            if (store::WriteWindowUpper >= 0)
                sendToClient(QStringLiteral("(%WC)"));
            sendToClient(QStringLiteral("(%G{ENTER})"));
            if (config::AutoLogon)
                sendToClient(QStringLiteral("{ENTER}"));
        }

        sessionWindows().hideMainWindow();
        sessionWindows().showPanel();
        sessionWindows().setPanelStatus(idleStatusText());

        activateClient();
    } catch (const ClientUnreachable&) {
        platform::system().beep();
        platform::message(ProblemWithClientText, config::ProgramTitle, Icon::Warning, Buttons::Ok);
        if (store::WriteWindowUpper >= 0)
            FinishSession();
    }
}

void aolLogonAlreadyOnline()
{
    AlreadyOnline = true;
    // The flag must not outlive this log-on, whichever way it ends.
    struct Reset {
        ~Reset() { AlreadyOnline = false; }
    } reset;
    AolLogon();
}

void placePanel()
{
    SessionWindows& panel = sessionWindows();
    lookUpClient();
    platform::WindowRect rect;
    if (ClientHwnd != 0)
        platform::windowSystem().windowRect(ClientHwnd, rect);

    if (!panel.panelIsMinimised()) {
        const QPoint place = panelPosition(rect, config::OnlineButtons, panel.panelSizeTwips());
        panel.movePanelTwips(place.x(), place.y());
    }

    readClientTitle();

    if (ClientHwnd != 0) {
        try {
            activateAolOrFail();
            activateClient();
        } catch (const ClientUnreachable&) {
            // The panel stays; the next press of one of its buttons tries again.
        }
    } else {
        FinishSession();
    }
}

void nextPanelLocation()
{
    config::OnlineButtons = config::OnlineButtons < 7 ? config::OnlineButtons + 1 : 0;
    placePanel();
}

void logOff()
{
    lookUpClient();
    if (ClientHwnd != 0) {
        try {
            activateAolOrFail();
            activateClient();
            sendToClient(QStringLiteral("(%{F4})y"));
        } catch (const ClientUnreachable&) {
            // A client that will not close is the user's to close; the session ends anyway.
        }
    }
    FinishSession();
}

void FinishSession()
{
    sessionWindows().showMainWindow();
    platform::windowSystem().clearClipboard();
    const OutgoingEnd outgoing = whichMailWent();

    // What the end changes on the disk is written down before the first change: a
    // crash in the middle then leaves a record that the next start carries out, so
    // that a sent letter is archived once and never comes back to be sent again.
    const QDateTime archived = archive::archiveTime();
    store::SessionEnd end;
    if (outgoing.changesAnything())
        planOutgoingMail(end, outgoing);
    planIncomingMail(end, archived);
    store::beginSessionEnd(end);

    if (outgoing.changesAnything())
        finishOutgoingMail(end, outgoing);
    finishIncomingMail(archived);
    store::endSessionEnd(end);
    forgetCopiedLetters();
}

} // namespace client

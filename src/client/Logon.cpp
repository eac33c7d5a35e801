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
    const double tx = config::Screen.TwipsPerPixelX;
    const double ty = config::Screen.TwipsPerPixelY;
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
        if (r.right <= config::Screen.ScreenPixelsX)
            left = r.right * tx - W - config::Screen.FrameWidth * 2 * tx;
        else
            left = screenTwipsX - W - 4 * tx;
        break;
    case BottomCentre:
    case TopCentre:
        left = (std::floor((r.right * tx - r.left * tx) / 2) + r.left * tx) - W / 2;
        break;
    default: // BottomLeft, MiddleLeft, TopLeft
        if (r.left >= 0)
            left = r.left * tx + config::Screen.FrameWidth * tx * 2;
        else
            left = 4 * tx;
        break;
    }

    double top = 0;
    switch (location) {
    case BottomRight:
    case BottomCentre:
    case BottomLeft:
        if (r.bottom <= config::Screen.ScreenPixelsY)
            top = r.bottom * ty - H - config::Screen.FrameHeight * 2 * ty;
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

namespace {

    // "Problem with WAOL -- Aborting Logon", with the reason when one is known, once.
    void reportLogonFailure(const QString& problem)
    {
        platform::system().beep();
        const QString text = problem.isEmpty()
            ? ProblemWithClientText
            : ProblemWithClientText + QStringLiteral("\n\n") + problem;
        platform::message(text, config::ProgramTitle, Icon::Warning, Buttons::Ok);
        if (!sessionWindows().writeWindows().isEmpty())
            FinishSession();
    }

    void signOn()
    {
        activateClient();
        if (!Session.AlreadyOnline) {
            if (!sessionWindows().writeWindows().isEmpty())
                sendToClient(QStringLiteral("(%WC)"));
            sendToClient(QStringLiteral("(%G{ENTER})"));
            if (config::User.AutoLogon)
                sendToClient(QStringLiteral("{ENTER}"));
        }
    }

} // namespace

void AolLogon()
{
    // Postlyne's windows stay alive while a client comes up: a second Logon chosen
    // meanwhile would type the letters twice.
    static bool underWay = false;
    if (underWay)
        return;
    underWay = true;
    struct Done {
        ~Done() { underWay = false; }
    } done;

    if (store::Batch.IncomingUpper > -1) {
        if (platform::message(ThroughWithBatchQuestion, config::MsgTitle, Icon::Question,
                Buttons::YesNo, DefaultButton::Second)
            == Answer::Yes) {
            store::forgetIncomingBatch();
            sessionWindows().closeReadWindow();
        }
    }

    store::markBatchProcessed();
    bool clientUp = false;
    if (!sessionWindows().writeWindows().isEmpty()) {
        const CopyResult copy = CopytoAol();
        switch (copy.outcome) {
        case CopyResult::KeptBack:
            return;
        case CopyResult::ClientGone:
            clientClosed();
            return;
        case CopyResult::NoClient:
            // A client that would not come up is not started again for the sign-on.
            // A start the user cancelled (or Postlyne closing) ends the log-on
            // quietly: nothing reached a client, the letters stay queued.
            if (!copy.problem.isEmpty())
                reportLogonFailure(copy.problem);
            return;
        case CopyResult::Copied:
            clientUp = copy.clientUp;
            break;
        }
    }

    try {
        activateAolOrFail(clientUp ? StartClient::Never : StartClient::IfMissing);
        signOn();
        sessionWindows().hideMainWindow();
        sessionWindows().showPanel();
        // The panel's Load ends the session when the client has gone meanwhile.
        if (!sessionWindows().panelIsOpen())
            return;
        sessionWindows().setPanelStatus(idleStatusText());
        activateClient();
    } catch (const ClientNotUp& notUp) {
        if (notUp.reach.outcome == ClientReach::Gone)
            clientClosed();
        else if (notUp.reach.outcome != ClientReach::StartCancelled)
            reportLogonFailure(notUp.reach.problem);
    } catch (const ClientUnreachable&) {
        if (clientGone())
            clientClosed();
        else
            reportLogonFailure({});
    }
}

void aolLogonAlreadyOnline()
{
    Session.AlreadyOnline = true;
    // The flag must not outlive this log-on, whichever way it ends.
    struct Reset {
        ~Reset() { Session.AlreadyOnline = false; }
    } reset;
    AolLogon();
}

bool placePanel()
{
    SessionWindows& panel = sessionWindows();
    lookUpClient();
    platform::WindowRect rect;
    if (Session.ClientHwnd == 0 || !platform::windowSystem().windowRect(Session.ClientHwnd, rect)) {
        // Nothing to lie on: the session is over.
        clientClosed();
        return false;
    }

    if (!panel.panelIsMinimised()) {
        const QPoint place
            = panelPosition(rect, config::User.OnlineButtons, panel.panelSizeTwips());
        panel.movePanelTwips(place.x(), place.y());
    }

    readClientTitle();

    try {
        activateAolOrFail(StartClient::Never);
        activateClient();
    } catch (const ClientNotUp& notUp) {
        if (notUp.reach.outcome == ClientReach::Gone) {
            clientClosed();
            return false;
        }
    } catch (const ClientUnreachable&) {
        // The panel stays; the next press of one of its buttons tries again.
    }
    return true;
}

void clientClosed()
{
    // Once: while its message is shown, nothing else may end the same session.
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    sessionWindows().closePanel();
    platform::message(ClientClosedText, config::MsgTitle, Icon::Warning, Buttons::Ok);
    FinishSession();
    ending = false;
}

bool clientStillThere()
{
    if (!clientGone())
        return true;
    clientClosed();
    return false;
}

void nextPanelLocation()
{
    config::User.OnlineButtons
        = config::User.OnlineButtons < 7 ? config::User.OnlineButtons + 1 : 0;
    placePanel();
}

void logOff()
{
    lookUpClient();
    if (Session.ClientHwnd != 0) {
        try {
            // The client that has gone is not started again only to be closed.
            activateAolOrFail(StartClient::Never);
            activateClient();
            sendToClient(QStringLiteral("(%{F4})y"));
        } catch (const ClientNotUp&) {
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
    Session.CopiedToClient = false;
    sessionWindows().sessionEnded();
}

} // namespace client

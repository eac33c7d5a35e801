#pragma once

#include "platform/WindowSystem.h"

#include <QPoint>
#include <QSize>
#include <QString>

// The on-line session as a whole: the log-on, the placement of the on-line panel on
// the client's window, the panel's log-off, and the end of the session. The panel's
// widgets are the windows layer's (windows/FRMONLIN); what they do is here.
namespace client {

inline const QString ThroughWithBatchQuestion
    = QStringLiteral("Are you through with this batch of mail?");
inline const QString ProblemWithClientText = QStringLiteral("Problem with WAOL -- Aborting Logon");
inline const QString VerifyOnlineText = QStringLiteral("Verify online status!");
inline const QString LoggingOffText = QStringLiteral("Logging Off");
inline const QString LoggingOnText = QStringLiteral("Logging On...");
inline const QString ClientClosedText = QStringLiteral(
    "WAOL has closed, so the session has ended. Every letter copied so far is kept.");

// The eight places of the panel on the client's window (the OnlineButtons setting).
enum PanelLocation {
    BottomRight = 0,
    BottomCentre = 1,
    BottomLeft = 2,
    MiddleLeft = 3,
    TopLeft = 4,
    TopCentre = 5,
    TopRight = 6,
    MiddleRight = 7,
};

// The panel's Left and Top in twips for the client rectangle `client` (screen
// pixels), from the screen measures of config/Settings.h and the screen's size
// in twips.
QPoint panelPosition(const platform::WindowRect& client, int location, QSize panelTwips);

// Settles and copies the letters, brings the client to its sign-on, hides the
// main window and shows the panel.
void AolLogon();
// "Switch to WAOL (&Already Online)": the log-on with AlreadyOnline set.
void aolLogonAlreadyOnline();

// The panel's placement: the client looked up, the panel put on it, the caption
// read and the client activated again. When the client has gone, the session
// ends (clientClosed) and the answer is false.
bool placePanel();
// The client the session worked with has gone: the panel closes, the user is
// told, and the session ends through FinishSession.
void clientClosed();
// For the panel's watch while the user is on line: false (and the session ended)
// once the client has gone.
bool clientStillThere();
// The double-click on the panel: the next of the eight places (not saved).
void nextPanelLocation();
// "&Log Off": the client is closed and the session ends. The panel itself has
// been closed by the caller.
void logOff();
// Shows the main window again and settles the outgoing and incoming mail. The end is
// written down before it changes anything, so that a crash leaves it to the next start.
void FinishSession();

} // namespace client

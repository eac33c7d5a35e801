#pragma once

#include "ClientState.h"
#include "store/SessionEnd.h"

#include <QDateTime>
#include <QString>

// Capturing the letter the client shows into the next incoming letter file, and the
// incoming half of the end of an on-line session.
namespace client {

inline const QString ReceivingText = QStringLiteral("Receiving document...");
inline const QString CopyingText = QStringLiteral("Copying Mail...");
inline const QString SavedText = QStringLiteral("Document saved to disk!");

// "Postlyne! - " and the screen name: the panel's status while no capture runs.
QString idleStatusText();

// Presses "(^A)(^C)" in the client until the clipboard holds text (or the user
// cancels), then writes that text and one CR LF as incoming letter IncomingUpper + 1.
void GetMail();

// The incoming half of FinishSession: the letters captured in this session are
// archived when the settings ask for it (their entries dated `archived`), and the
// read window shows the mail. planIncomingMail writes those entries down beforehand.
void planIncomingMail(store::SessionEnd& end, const QDateTime& archived);
void finishIncomingMail(const QDateTime& archived);

// The capture's disk messages, for the tests.
inline const QString CaptureWriteProtected
    = QStringLiteral("Unable to write to disk--possibly write protected.GM");
inline const QString CaptureBatchFull = QStringLiteral(
    "There are already 1000 letters in this batch of mail. Please read them, and answer Yes to "
    "\"Are you through with this batch of mail?\" at the next log-on, before copying more.");

} // namespace client

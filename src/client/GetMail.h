#pragma once

#include "ClientState.h"
#include "DriverSteps.h"
#include "store/SessionEnd.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Capturing the letter the client shows into the next incoming letter file, and the
// incoming half of the end of an on-line session.
namespace client {

inline const QString ReceivingText = QStringLiteral("Receiving document...");
inline const QString CopyingText = QStringLiteral("Copying Mail...");
inline const QString NoTextFromClient = QStringLiteral(
    "The client gave no text to copy within 15 seconds. Open the letter in the client, then "
    "press Copy again.");
inline const QString SavedText = QStringLiteral("Document saved to disk!");

// "Postlyne! - " and the screen name: the panel's status while no capture runs.
QString idleStatusText();

// One capture of the letter the client shows: "(^A)(^C)" pressed in the client,
// pass after pass, until the clipboard holds text, which is written with one CR
// LF as the incoming letter IncomingUpper + 1. Driven by a timer, so Postlyne's
// windows stay alive: the panel's Cancel ends it. It never starts the client, and
// sends keys only to the client window the session saw come up: once that has
// gone the capture ends, and the session with it. A capture that gets no text
// gives up after its limit, NoTextLimitMs unless a test shortens it.
class Capture : public QObject {
    Q_OBJECT
public:
    enum class State { WaitingForText, Copying, Done, Cancelled, ClientGone, NoText };
    Q_ENUM(State)

    // The client needs a moment to show a letter just opened; a pass every
    // PassMs keeps the keys it gets to a handful a second.
    static constexpr int PassMs = 250;
    static constexpr int NoTextLimitMs = 15000;

    State state() const { return m_state; }
    bool running() const { return m_state == State::WaitingForText; }
    // The user's Cancel: the capture ends before its next pass.
    void cancel();

signals:
    void finished(client::Capture::State state);

private:
    friend Capture* GetMail(int noTextLimitMs);
    Capture(const QString& path, int noTextLimitMs);
    void pass();
    void finish(State state);
    void saveText(const QString& text);

    QString m_path;
    int m_noTextLimitMs;
    State m_state = State::WaitingForText;
    QElapsedTimer m_clock;
    QTimer m_timer;
    PointerConfinement m_pointer;
};

// Starts a capture and gives it back; it may have ended at once (see running()),
// and it deletes itself once its end has been handled. Null when none could start
// (the batch is full, or one runs already). The panel is in its capture state
// until it ends.
Capture* GetMail(int noTextLimitMs = Capture::NoTextLimitMs);
// The capture under way, or null.
Capture* runningCapture();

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

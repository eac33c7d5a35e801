/*
 * Drives a client process with keys, clipboard and activation calls, and checks the outcome mostly
 * in the event log that the client writes. initTestCase starts the server, sets the client's
 * environment and connects; init then finds or starts the client and activates it before each
 * case. The cases share that client and run in the order declared, so those that end it come last.
 */
#pragma once

#include "XServer.h"

#include "platform/x11/X11WindowSystem.h"

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

// The X11 window system against the stand-in client on an X server of the
// test's own. The same cases run without and with a window manager.
class X11DriverTests : public QObject {
    Q_OBJECT
public:
    explicit X11DriverTests(XServer::WindowManager wm);

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void findByClassAndReadCaption();
    void activationOutcomes();
    void windowRectIncludesFrame();
    void keysArriveWholeAndInOrder();
    void brokenStringSendsNothing();
    void pasteExactly_data();
    void pasteExactly();
    void letterCopiedOutExactly_data();
    void letterCopiedOutExactly();
    void largeTextBothWays();
    void composeWithAttachmentAndSend();
    void activateAfterDialog_data();
    void activateAfterDialog();
    void activationNoticesChanges_data();
    void activationNoticesChanges();
    void windowsComingOffScreen();
    void clipboardKeptForItsPaste();
    void systemMenuRestores();
    void charactersBeyondTheKeyboard();
    void capsLockDoesNotChangeLetters();
    void signOnThenComposeWhileOnline();
    void restoredFromMinimised();
    void pointerConfinedAndReleased();
    void unusualCaptions_data();
    void unusualCaptions();
    void secondStartBringsFirstForward();
    void targetWithoutPing();
    void hungClientIsAFailure();
    // Ends the client, so init has to start a new one for the next case.
    void closedInTheMiddleIsAFailure();
    void closeThenActivateAolStartsIt();

private:
    QStringList logLines() const;
    // Takes a logMark() from before the action: a mark of 12 gives the lines from index 12 on.
    QStringList logSince(int mark) const;
    int logMark() const;

    XServer::WindowManager m_wm;
    XServer m_server;
    QTemporaryDir m_dir;
    QString m_log;
    QString m_program;
    // Null when initTestCase skipped or failed early; init and cleanup check for that.
    std::unique_ptr<platform::X11WindowSystem> m_ws;
    std::unique_ptr<QProcess> m_client;
    platform::WindowHandle m_window = 0;
};

class X11WithoutWindowManager : public X11DriverTests {
    Q_OBJECT
public:
    X11WithoutWindowManager()
        : X11DriverTests(XServer::WindowManager::None)
    {
    }
};

class X11WithOpenbox : public X11DriverTests {
    Q_OBJECT
public:
    X11WithOpenbox()
        : X11DriverTests(XServer::WindowManager::Openbox)
    {
    }
};

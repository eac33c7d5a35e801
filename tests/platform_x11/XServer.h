#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// An X server of the test's own on a free display number, optionally with
// openbox configured to leave Alt+F4 and Alt+Space to the applications.
// POSTLYNE_TEST_DISPLAY=:N runs the tests on that display instead (a desktop's
// own, or a compositor's Xwayland), whose window manager stands in for openbox;
// tests that need a bare server then skip.
class XServer {
public:
    // Openbox: with no key bindings, so that Alt+F4 and Alt+Space reach the
    // applications. OpenboxClosingOnAltF4: with Alt+F4 bound to its own close,
    // as desktops usually have it.
    enum class WindowManager { None, Openbox, OpenboxClosingOnAltF4 };

    ~XServer();
    static bool available(WindowManager wm);
    // The display that POSTLYNE_TEST_DISPLAY names; empty when the tests start their own.
    static QString existingDisplay();
    // Starts the server (and the window manager) and points $DISPLAY at it.
    bool start(WindowManager wm, QString* why);
    void stop();
    QString display() const { return m_display; }
    // Stops the server without telling anyone, as a crashed server would (never
    // an existing display).
    void kill();

private:
    bool awaitWindowManager(QString* why);
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_wm;
    QTemporaryDir m_config;
    QString m_display;
    QByteArray m_oldDisplay;
};

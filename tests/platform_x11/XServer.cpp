#include "XServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

// openbox's default bindings take Alt+F4 (a close request) and Alt+Space (its
// own window menu) even from XTest, so the test configuration binds no keys at
// all; the mouse keeps its usual actions.
const char OpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard>%KEYS%</keyboard>
  <mouse>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

} // namespace

XServer::~XServer() { stop(); }

QString XServer::existingDisplay() { return qEnvironmentVariable("POSTLYNE_TEST_DISPLAY"); }

bool XServer::available(WindowManager wm)
{
    // The display's own window manager stands in for openbox, but need not
    // close a window on Alt+F4.
    if (!existingDisplay().isEmpty())
        return wm == WindowManager::Openbox;
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return false;
    return wm == WindowManager::None
        || !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

bool XServer::start(WindowManager wm, QString* why)
{
    m_oldDisplay = qgetenv("DISPLAY");
    if (!existingDisplay().isEmpty()) {
        if (!available(wm)) {
            *why = QStringLiteral("the display of POSTLYNE_TEST_DISPLAY has a window manager "
                                  "of its own");
            return false;
        }
        m_display = existingDisplay();
        qputenv("DISPLAY", m_display.toLocal8Bit());
        return true;
    }
    // The server picks a free display number itself and tells it on its output:
    // tests that start servers at the same moment cannot then end up on one.
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-noreset") });
    QElapsedTimer clock;
    clock.start();
    if (m_server->waitForStarted(5000)) {
        while (!m_server->canReadLine() && clock.elapsed() < 10000
            && m_server->state() == QProcess::Running)
            m_server->waitForReadyRead(100);
        bool numbered = false;
        const int n = m_server->readLine().trimmed().toInt(&numbered);
        if (numbered)
            m_display = QStringLiteral(":%1").arg(n);
    }
    if (m_display.isEmpty())
        m_server.reset();
    if (m_display.isEmpty()) {
        *why = QStringLiteral("no free display for Xvfb");
        return false;
    }
    qputenv("DISPLAY", m_display.toLocal8Bit());
    if (wm != WindowManager::None) {
        QByteArray config(OpenboxConfig);
        config.replace("%KEYS%",
            wm == WindowManager::OpenboxClosingOnAltF4
                ? R"(<keybind key="A-F4"><action name="Close"/></keybind>)"
                : "");
        QFile rc(m_config.filePath(QStringLiteral("rc.xml")));
        if (!rc.open(QIODevice::WriteOnly) || rc.write(config) < 0) {
            *why = QStringLiteral("cannot write the openbox configuration");
            return false;
        }
        rc.close();
        m_wm = std::make_unique<QProcess>();
        m_wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_wm->setStandardOutputFile(QProcess::nullDevice());
        m_wm->start(QStringLiteral("openbox"), { QStringLiteral("--config-file"), rc.fileName() });
        if (!m_wm->waitForStarted(5000)) {
            *why = QStringLiteral("openbox did not start");
            return false;
        }
        if (!awaitWindowManager(why))
            return false;
    }
    return true;
}

// openbox has taken the screen over once it has put _NET_SUPPORTING_WM_CHECK on the
// root window; windows mapped before that are never framed. xprop asks for it, so that
// the test programs need no Xlib of their own; a loaded machine may take seconds.
bool XServer::awaitWindowManager(QString* why)
{
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    if (xprop.isEmpty()) {
        QThread::msleep(700);
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        if (m_wm->state() != QProcess::Running) {
            *why = QStringLiteral("openbox ended before it took the screen over");
            return false;
        }
        QProcess ask;
        ask.start(xprop,
            { QStringLiteral("-display"), m_display, QStringLiteral("-root"),
                QStringLiteral("_NET_SUPPORTING_WM_CHECK") });
        if (ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("window id"))
            return true;
        QThread::msleep(20);
    }
    *why = QStringLiteral("openbox did not take the screen over within 20 s");
    return false;
}

void XServer::kill()
{
    if (m_server && m_server->state() == QProcess::Running) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

void XServer::stop()
{
    if (m_wm && m_wm->state() == QProcess::Running) {
        m_wm->terminate();
        if (!m_wm->waitForFinished(3000))
            m_wm->kill();
    }
    m_wm.reset();
    if (m_server && m_server->state() == QProcess::Running) {
        m_server->terminate();
        if (!m_server->waitForFinished(3000)) {
            m_server->kill();
            m_server->waitForFinished(3000);
        }
    }
    m_server.reset();
    if (!m_display.isEmpty()) {
        if (m_oldDisplay.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", m_oldDisplay);
        m_display.clear();
    }
}

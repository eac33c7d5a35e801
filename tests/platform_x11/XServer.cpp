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

bool freeDisplay(int n)
{
    return !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
        && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n));
}

} // namespace

XServer::~XServer() { stop(); }

bool XServer::available(WindowManager wm)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return false;
    return wm == WindowManager::None
        || !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty();
}

bool XServer::start(WindowManager wm, QString* why)
{
    m_oldDisplay = qgetenv("DISPLAY");
    for (int n = 140 + int(QCoreApplication::applicationPid() % 200); n < 600; ++n) {
        if (!freeDisplay(n))
            continue;
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server->setStandardOutputFile(QProcess::nullDevice());
        m_server->start(QStringLiteral("Xvfb"),
            { QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset") });
        if (!m_server->waitForStarted(5000))
            continue;
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && clock.elapsed() < 5000 && m_server->state() == QProcess::Running)
            QThread::msleep(20);
        if (m_server->state() != QProcess::Running) {
            m_server.reset();
            continue; // another server took the number first
        }
        m_display = QStringLiteral(":%1").arg(n);
        break;
    }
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
        // openbox announces itself with _NET_SUPPORTING_WM_CHECK; give it the
        // moment it needs to take the screen over.
        QThread::msleep(700);
    }
    return true;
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

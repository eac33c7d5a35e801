/*
 * Runs a client under Xvfb and openbox, sends it Alt+F4 followed by "y", and reads the client's
 * event log to see what arrived. The server must run before the client starts, and the client's
 * window must exist before it can be activated and sent keys.
 */
#include "XServer.h"

#include "platform/x11/X11WindowSystem.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using platform::Activation;
using platform::KeysResult;

// A window manager that binds Alt+F4 itself turns it into a close request that
// reaches the client only later; the "y" after it must still answer the
// client's confirmation.
class X11WindowManagerKeysTest : public QObject {
    Q_OBJECT

private slots:
    void altF4TakenByTheWindowManager()
    {
        if (!XServer::available(XServer::WindowManager::OpenboxClosingOnAltF4))
            QSKIP("Xvfb or openbox is not installed");
#ifndef WAOL_EXE
        QSKIP("the stand-in client is not part of this build");
#else
        XServer server;
        QString why;
        QVERIFY2(
            server.start(XServer::WindowManager::OpenboxClosingOnAltF4, &why), qPrintable(why));
        // Declared before the client so that it is destroyed after it: on an early return QProcess
        // kills the client first, then the log's directory goes.
        QTemporaryDir dir;
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WAOL_SERVICE_DIR"), dir.path());
        env.insert(QStringLiteral("WAOL_EVENT_LOG"), dir.filePath(QStringLiteral("events.log")));
        client.setProcessEnvironment(env);
        client.start(QStringLiteral(WAOL_EXE), {});
        QVERIFY(client.waitForStarted(5000));
        platform::X11WindowSystem ws;
        QVERIFY(ws.waitForWindow(QStringLiteral("AOL Frame"), 10000));
        QCOMPARE(ws.activate(QStringLiteral("America Online")), Activation::Done);
        QCOMPARE(ws.sendKeys(QStringLiteral("(%{F4})y")), KeysResult::Delivered);
        // The client has to exit by itself; only then is its log complete.
        QVERIFY(client.waitForFinished(5000));
        QFile log(dir.filePath(QStringLiteral("events.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray events = log.readAll();
        // Earlier events may precede these lines, but the three must follow each other directly: a
        // "y" sent too early would not stand between the dialog and the exit.
        QVERIFY2(events.contains("open exit confirmation\nkey Y\nexit\n"), events.constData());
#endif
    }
};

int runX11WindowManagerKeysTests(int argc, char** argv)
{
    X11WindowManagerKeysTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_x11wmkeys.moc"

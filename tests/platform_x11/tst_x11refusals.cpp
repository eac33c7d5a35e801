// A window manager that refuses what Postlyne asks of it (an activation, a place
// for one of Postlyne's windows): the user is told once of each, and the calls
// fail or go on without a hang.
#include "UserInput.h"
#include "XServer.h"

#include "doubles/ScriptedMessageBoxes.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using platform::Activation;

class X11RefusalsTest : public QObject {
    Q_OBJECT

    XServer m_server;
    QProcess m_windowManager;
    platform::ScriptedMessageBoxes m_boxes;

    // Whether a box whose text holds `part` has been shown, within `ms`.
    bool told(const QString& part, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            for (const QString& text : m_boxes.texts()) {
                if (text.contains(part))
                    return true;
            }
            if (clock.elapsed() > ms)
                return false;
            QTest::qWait(20);
        }
    }

private slots:
    void initTestCase()
    {
        if (!XServer::available(XServer::WindowManager::None))
            QSKIP("needs Xvfb, and a display without a window manager");
        QString why;
        QVERIFY2(m_server.start(XServer::WindowManager::None, &why), qPrintable(why));
        platform::setMessageBoxes(&m_boxes);
    }

    void cleanupTestCase()
    {
        platform::setMessageBoxes(nullptr);
        m_windowManager.kill();
        m_windowManager.waitForFinished();
        m_server.stop();
    }

    // Where nothing moves our windows, a placement is kept and nobody is told.
    void placementKept()
    {
        userinput::PlainWindow own("Postlyne! Online");
        QVERIFY(own.ok());
        platform::X11WindowSystem ws;
        own.moveTo(120, 90);
        ws.watchPlacement([&own] { return own.id(); }, QPoint(120, 90));
        QVERIFY(!told(QStringLiteral("did not keep"), 1200));
        QVERIFY(m_boxes.shown().isEmpty());
    }

    void startRefusingWindowManager()
    {
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--refusing-window-manager") });
        QVERIFY(m_windowManager.waitForReadyRead(5000));
        QCOMPARE(m_windowManager.readLine().trimmed(), QByteArray("ready"));
    }

    void activationRefused()
    {
        userinput::PlainWindow client("America Online");
        QVERIFY(client.ok());
        platform::X11WindowSystem ws;
        QVERIFY(ws.windowManagerRunning());
        for (int attempt = 0; attempt < 2; ++attempt) {
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(ws.activate(QStringLiteral("America Online")), Activation::Failed);
            QVERIFY(clock.elapsed() < 5000);
        }
        QCOMPARE(m_boxes.shown().size(), 1);
        QVERIFY2(m_boxes.texts()[0].contains(QLatin1String("\"America Online\" the active window")),
            qPrintable(m_boxes.texts()[0]));
        QVERIFY(m_boxes.texts()[0].contains(QLatin1String("focus_on_window_activation focus")));
        m_boxes.clear();
    }

    void placementRefused()
    {
        userinput::PlainWindow own("Postlyne! Online");
        QVERIFY(own.ok());
        platform::X11WindowSystem ws;
        own.moveTo(120, 90);
        ws.watchPlacement([&own] { return own.id(); }, QPoint(120, 90));
        QVERIFY(told(QStringLiteral("did not keep Postlyne's window \"Postlyne! Online\""), 3000));
        // The window manager centres the window of 300 x 200 on the screen of 1024 x 768.
        QVERIFY2(
            m_boxes.texts()[0].contains(QLatin1String("(at 120, 90): it shows it at 362, 284")),
            qPrintable(m_boxes.texts()[0]));
        own.moveTo(10, 10);
        ws.watchPlacement([&own] { return own.id(); }, QPoint(10, 10));
        QTest::qWait(1200);
        QCOMPARE(m_boxes.shown().size(), 1);
        m_boxes.clear();
    }
};

int runX11RefusalsTests(int argc, char** argv)
{
    X11RefusalsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_x11refusals.moc"

#include "XServer.h"

#include "platform/x11/X11WindowSystem.h"

#include <QElapsedTimer>
#include <QTest>

using platform::Activation;
using platform::KeysResult;

// No display, or a server that goes away: every call fails at once and nothing
// crashes or waits without end.
class X11FailuresTest : public QObject {
    Q_OBJECT

private slots:
    void noDisplay_data()
    {
        QTest::addColumn<QByteArray>("display");
        // A null QByteArray stands for no variable at all; noDisplay() tells it from a set one
        // with isNull().
        QTest::newRow("unset") << QByteArray();
        QTest::newRow("no-such-server") << QByteArray(":59999");
    }
    void noDisplay()
    {
        QFETCH(QByteArray, display);
        QByteArray old = qgetenv("DISPLAY");
        if (display.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
        QElapsedTimer clock;
        clock.start();
        {
            // The inner block destroys the object before the clock is read, so its destructor
            // counts towards the 3000 ms too.
            platform::X11WindowSystem ws;
            expectEverythingFails(ws);
        }
        if (old.isNull())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", old);
        // Checked after DISPLAY is restored, because a failing QVERIFY returns at once and would
        // leave the changed value to later tests.
        QVERIFY(clock.elapsed() < 3000);
    }

    void serverGoesAway()
    {
        if (!XServer::available(XServer::WindowManager::None))
            QSKIP("Xvfb is not installed");
        XServer server;
        QString why;
        QVERIFY2(server.start(XServer::WindowManager::None, &why), qPrintable(why));
        platform::X11WindowSystem ws;
        // The display answers: the pointer goes where it is put.
        ws.setCursorPos(3, 4);
        QCOMPARE(ws.cursorPos(), QPoint(3, 4));
        // The clipboard's own thread and connection are running as well.
        QVERIFY(ws.setClipboardText(QStringLiteral("kept")));
        QVERIFY(ws.clipCursor(platform::WindowRect { 0, 0, 100, 100 }));
        server.kill();
        QElapsedTimer clock;
        clock.start();
        expectEverythingFails(ws);
        ws.releaseCursorClip();
        QVERIFY(clock.elapsed() < 5000);
        server.stop();
    }

private:
    // A failing check returns from this helper only, so the callers still run their remaining
    // steps.
    static void expectEverythingFails(platform::X11WindowSystem& ws)
    {
        QCOMPARE(ws.findWindow(QStringLiteral("AOL Frame")), platform::WindowHandle(0));
        QCOMPARE(ws.waitForWindow(QStringLiteral("AOL Frame"), 200), platform::WindowHandle(0));
        QCOMPARE(ws.windowText(1, 256), QString());
        QCOMPARE(ws.activate(QStringLiteral("America Online")), Activation::Failed);
        QCOMPARE(ws.activate(QString()), Activation::NoSuchCaption);
        QVERIFY(!ws.isIconic(1));
        platform::WindowRect r;
        QVERIFY(!ws.windowRect(1, r));
        QCOMPARE(ws.sendKeys(QStringLiteral("(^M)")), KeysResult::NotDelivered);
        // Bad notation is told apart from undeliverable keys even without a server.
        QCOMPARE(ws.sendKeys(QStringLiteral("{BAD}")), KeysResult::InvalidNotation);
        QVERIFY(!ws.setClipboardText(QStringLiteral("x")));
        QCOMPARE(ws.clipboardText(), QString());
        ws.clearClipboard();
        ws.setCursorPos(1, 1);
        QVERIFY(!ws.clipCursor(platform::WindowRect { 0, 0, 10, 10 }));
    }
};

int runX11FailuresTests(int argc, char** argv)
{
    X11FailuresTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_x11failures.moc"

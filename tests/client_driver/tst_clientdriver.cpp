#include "client/ClientDriver.h"

#include "config/Settings.h"
#include "doubles/RecordingWindowSystem.h"
#include "platform/ErrorNumbers.h"

#include <QTest>

using namespace client;
using platform::RecordingWindowSystem;
using platform::ScriptedWindow;
using platform::WindowRect;

namespace {

const QString Caption = QStringLiteral("America Online");

// Handle 7 and this class name come back in the expected calls ("text 7", "iconic 7", "wait AOL
// Frame"), so a change here must be made in those rows too.
ScriptedWindow clientWindow(const QString& caption = Caption, bool iconic = false)
{
    return ScriptedWindow { 7, QStringLiteral("AOL Frame"), caption, iconic,
        WindowRect { 0, 0, 640, 480 } };
}

// Pads with null characters to 256, the size the tests require of ClientTitle: the 14 characters
// of "America Online" get 242 nulls. The caption must not be longer than 256, or the result no
// longer has that size.
QString titleOf(const QString& caption)
{
    return caption + QString(256 - caption.size(), QChar(0));
}

} // namespace

// ActivateAol against a scripted desktop: which calls it makes, and what it
// leaves in ClientHwnd and ClientTitle.
class ClientDriverTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        config::resetSettingsState();
        config::User.ProgramPath = QStringLiteral("/opt/aol/");
        resetClientState();
        m_ws = RecordingWindowSystem();
        platform::setWindowSystem(&m_ws);
    }
    void cleanup() { platform::setWindowSystem(nullptr); }

    void activateAol_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("iconic");
        QTest::addColumn<QString>("knownTitle");
        QTest::addColumn<QStringList>("expectedCalls");

        // No client: it is started and its window waited for.
        const QStringList startAndWait { "activate ", "find AOL Frame", "start /opt/aol/waol.exe",
            "wait AOL Frame", "text 7", "activate America Online", "iconic 7" };
        // A client that runs under a caption not known yet: the program is started
        // once more and hands over to the running one, which is then activated.
        const QStringList startAndHandOver { "activate ", "find AOL Frame",
            "start /opt/aol/waol.exe", "text 7", "activate America Online", "iconic 7" };
        QTest::newRow("no-client-running") << false << false << QString() << startAndWait;
        QTest::newRow("running-title-still-empty")
            << true << false << QString() << startAndHandOver;
        QTest::newRow("running-title-known")
            << true << false << Caption << QStringList { "activate America Online", "iconic 7" };
        QTest::newRow("minimised")
            << true << true << Caption
            << QStringList { "activate America Online", "iconic 7", "keys (% )(R)" };
        QTest::newRow("minimised-title-empty")
            << true << true << QString() << (startAndHandOver + QStringList { "keys (% )(R)" });
        QStringList renamed = startAndHandOver;
        renamed[0] = QStringLiteral("activate America Online - Old Name");
        QTest::newRow("caption-changed-since-read")
            << true << false << QStringLiteral("America Online - Old Name") << renamed;
    }
    void activateAol()
    {
        QFETCH(bool, running);
        QFETCH(bool, iconic);
        QFETCH(QString, knownTitle);
        QFETCH(QStringList, expectedCalls);
        if (running)
            m_ws.windows << clientWindow(Caption, iconic);
        m_ws.windowOnStart = clientWindow(Caption, iconic);
        if (!knownTitle.isEmpty()) {
            Session.ClientHwnd = 7;
            Session.ClientTitle = titleOf(knownTitle);
        }

        QVERIFY(ActivateAol().active());
        QCOMPARE(m_ws.calls, expectedCalls);
        QCOMPARE(m_ws.active, platform::WindowHandle(7));
        QCOMPARE(m_ws.windows.size(), 1);
        QCOMPARE(Session.ClientHwnd, platform::WindowHandle(7));
        QCOMPARE(clientTitleText(), Caption);
        QCOMPARE(Session.ClientTitle.size(), 256);
    }

    void longAndForeignCaptions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expectedTitle");
        const QString longCaption = QString(300, QChar(u'x'));
        QTest::newRow("300-characters") << longCaption << longCaption.left(255);
        QTest::newRow("255-characters") << longCaption.left(255) << longCaption.left(255);
        QTest::newRow("non-ascii") << QString::fromUtf8("America Online – Jürgen ☺")
                                   << QString::fromUtf8("America Online – Jürgen ☺");
    }
    void longAndForeignCaptions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expectedTitle);
        m_ws.windows << clientWindow(caption);
        m_ws.windowOnStart = clientWindow(caption);

        QVERIFY(ActivateAol().active());
        QCOMPARE(clientTitleText(), expectedTitle);
        QCOMPARE(Session.ClientTitle.size(), 256);
        QCOMPARE(Session.ClientTitle.at(255), QChar(0));
        // The title cut at 255 characters still finds the window it was read from.
        QCOMPARE(m_ws.active, platform::WindowHandle(7));
        QCOMPARE(m_ws.started.size(), 1);
    }

    void startFails_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("no-such-program") << int(platform::ErrFileNotFound);
        QTest::newRow("not-executable") << int(platform::ErrPermissionDenied);
        QTest::newRow("not-started") << int(platform::ErrPathFileAccess);
    }
    void startFails()
    {
        QFETCH(int, error);
        m_ws.startError = error;
        m_ws.startProblemText = QStringLiteral("why %1").arg(error);
        const ClientReach reach = ActivateAol();
        QCOMPARE(reach.outcome, ClientReach::NotStarted);
        QCOMPARE(reach.problem, m_ws.startProblemText);
        QCOMPARE(
            m_ws.calls, (QStringList { "activate ", "find AOL Frame", "start /opt/aol/waol.exe" }));
    }

    // A client that starts but never shows a window with a caption: it is
    // started once and the call fails at the start's bound, instead of starting
    // it again and again.
    void recoveryIsBounded_data()
    {
        QTest::addColumn<bool>("windowAppears");
        QTest::newRow("no-window-appears") << false;
        QTest::newRow("window-without-caption") << true;
    }
    void recoveryIsBounded()
    {
        QFETCH(bool, windowAppears);
        if (windowAppears)
            m_ws.windowOnStart = clientWindow(QString());
        m_ws.startLimit = 200;
        const ClientReach reach = ActivateAol();
        QCOMPARE(reach.outcome, ClientReach::NotStarted);
        QVERIFY(reach.problem.contains(QLatin1String("has not shown its window")));
        QCOMPARE(m_ws.started.size(), 1);
        QCOMPARE(m_ws.activations, QStringList { QString() });
        QVERIFY(clientTitleText().isEmpty());
    }

    void activationFailsOtherwise()
    {
        m_ws.windows << clientWindow();
        m_ws.activationFails = true;
        Session.ClientTitle = titleOf(Caption);
        // No message and no start: the caller goes on.
        QVERIFY(ActivateAol().active());
        QCOMPARE(m_ws.calls, (QStringList { "activate America Online" }));
    }

    void restoreKeysNotDelivered()
    {
        m_ws.windows << clientWindow(Caption, true);
        m_ws.undeliverableKeys << QStringLiteral("(% )(R)");
        Session.ClientHwnd = 7;
        Session.ClientTitle = titleOf(Caption);
        QVERIFY(!ActivateAol().active());
    }

    // After the log-on nothing starts the client: a client that has gone is Gone,
    // and one that renamed its window is activated under its new caption.
    void neverStarted_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("outcome");
        QTest::newRow("gone") << false << int(ClientReach::Gone);
        QTest::newRow("renamed-window") << true << int(ClientReach::Active);
    }
    void neverStarted()
    {
        QFETCH(bool, running);
        QFETCH(int, outcome);
        if (running)
            m_ws.windows << clientWindow(QStringLiteral("America Online - Jo"));
        m_ws.windowOnStart = clientWindow();
        Session.ClientHwnd = 7;
        Session.ClientTitle = titleOf(Caption);
        QCOMPARE(int(ActivateAol(StartClient::Never).outcome), outcome);
        QVERIFY(m_ws.started.isEmpty());
        if (running)
            QCOMPARE(m_ws.activations.last(), QStringLiteral("America Online - Jo"));
    }

    void readClientTitle_data()
    {
        QTest::addColumn<quint64>("hwnd");
        QTest::addColumn<QString>("expected");
        QTest::newRow("window") << quint64(7) << Caption;
        QTest::newRow("no-window") << quint64(0) << QString();
        QTest::newRow("window-gone") << quint64(9) << QString();
    }
    void readClientTitle()
    {
        QFETCH(quint64, hwnd);
        QFETCH(QString, expected);
        m_ws.windows << clientWindow();
        Session.ClientTitle = QStringLiteral("stale");
        Session.ClientHwnd = hwnd;
        client::readClientTitle();
        QCOMPARE(Session.ClientTitle.size(), 256);
        QCOMPARE(clientTitleText(), expected);
    }

    void lookUpClient()
    {
        m_ws.windows << ScriptedWindow { 3, QStringLiteral("Other"), Caption, false, {} }
                     << clientWindow(QString());
        // The class decides, not the caption.
        QCOMPARE(client::lookUpClient(), platform::WindowHandle(7));
        m_ws.windows.clear();
        QCOMPARE(client::lookUpClient(), platform::WindowHandle(0));
        QCOMPARE(Session.ClientHwnd, platform::WindowHandle(0));
    }

private:
    RecordingWindowSystem m_ws;
};

// Runs with a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(ClientDriverTest)
#include "tst_clientdriver.moc"

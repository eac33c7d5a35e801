#include "Fixture.h"

#include "client/ClientDriver.h"
#include "client/Logon.h"
#include "platform/ErrorNumbers.h"

#include <QTimer>
#include <QtTest>

using platform::Answer;
using platform::Icon;

class LogonTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> f;

    // A write window whose letter the user holds back: open, but nothing to copy.
    void openHeldBackWindow() { f->windows.addWindow(letter("ann", "Later"), false, true); }

private slots:
    void init() { f = std::make_unique<ClientFixture>(); }
    void cleanup() { f.reset(); }

    void signOnKeys_data()
    {
        QTest::addColumn<bool>("autoLogon");
        QTest::addColumn<bool>("writeWindow");
        QTest::addColumn<bool>("alreadyOnline");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("manual-no-window")
            << false << false << false << QStringList { "(%G{ENTER})" };
        QTest::newRow("auto-no-window")
            << true << false << false << QStringList { "(%G{ENTER})", "{ENTER}" };
        QTest::newRow("manual-with-window")
            << false << true << false << QStringList { "(%WC)", "(%G{ENTER})" };
        QTest::newRow("auto-with-window")
            << true << true << false << QStringList { "(%WC)", "(%G{ENTER})", "{ENTER}" };
        QTest::newRow("already-online-manual") << false << false << true << QStringList {};
        QTest::newRow("already-online-auto-with-window") << true << true << true << QStringList {};
    }
    void signOnKeys()
    {
        QFETCH(bool, autoLogon);
        QFETCH(bool, writeWindow);
        QFETCH(bool, alreadyOnline);
        QFETCH(QStringList, keys);
        config::User.AutoLogon = autoLogon;
        if (writeWindow)
            openHeldBackWindow();
        if (alreadyOnline)
            client::aolLogonAlreadyOnline();
        else
            client::AolLogon();

        QCOMPARE(f->windowSystem.keys, keys);
        QVERIFY(f->boxes.shown().isEmpty());
        QVERIFY(!client::Session.AlreadyOnline);
        // The first activation of the run finds no caption and starts the client once.
        QCOMPARE(f->windowSystem.started, QStringList { "/opt/aol/waol.exe" });
        const int shown = f->windows.log.indexOf(QStringLiteral("show panel"));
        QVERIFY(shown > 0);
        QCOMPARE(f->windows.log[shown - 1], QStringLiteral("hide main"));
        QCOMPARE(f->windows.log[shown + 1], QStringLiteral("status Postlyne! - Jo Writer"));
        QCOMPARE(f->windowSystem.calls.last(), QStringLiteral("activate America Online"));
    }

    void batchQuestion_data()
    {
        QTest::addColumn<int>("upper");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("upperAfter");
        QTest::newRow("no-captured-letters-not-asked") << -1 << QList<Answer> {} << false << -1;
        QTest::newRow("no-keeps-the-batch") << 2 << QList<Answer> { Answer::No } << true << 2;
        QTest::newRow("yes-forgets-the-batch") << 2 << QList<Answer> { Answer::Yes } << true << -1;
    }
    void batchQuestion()
    {
        QFETCH(int, upper);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, asked);
        QFETCH(int, upperAfter);
        store::Batch.IncomingUpper = upper;
        store::enlargeIncomingFlags();
        for (Answer a : answers)
            f->boxes.script({ a });
        client::AolLogon();
        QCOMPARE(!f->boxes.shown().isEmpty(), asked);
        if (asked) {
            const platform::MessageBox& box = f->boxes.shown().first();
            QCOMPARE(box.text, client::ThroughWithBatchQuestion);
            QCOMPARE(box.icon, Icon::Question);
            QCOMPARE(box.defaultButton, platform::DefaultButton::Second); // No
        }
        QCOMPARE(store::Batch.IncomingUpper, upperAfter);
        QCOMPARE(store::Batch.IncomingProcessed, upperAfter);
        QCOMPARE(f->windows.log.contains(QStringLiteral("close read")), upperAfter == -1 && asked);
        if (upperAfter == -1)
            QVERIFY(store::Batch.IncomingArchived.isEmpty());
    }

    // A letter kept back for editing stops the log-on: nothing reaches the client.
    void cancelledLetterStopsTheLogon()
    {
        f->windows.addWindow(letter("ann", "One"), false, true);
        f->windows.opened[0].settle = [](int) { return store::QueueOutcome::Cancelled; };
        client::AolLogon();
        QVERIFY(f->windowSystem.keys.isEmpty());
        QVERIFY(!f->windows.panelShown);
    }

    // "Unable to copy outgoing letter(s)." does not stop the log-on.
    void copyFailureGoesOn()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        // The copy fails at its very first key, so no part of the letter reaches the client.
        f->windowSystem.undeliverableKeys << QStringLiteral("(^M)");
        client::AolLogon();
        QCOMPARE(f->boxes.texts(), QStringList { client::UnableToCopyText });
        // The undelivered (^M) is not in the list; the log-on goes on to close the windows and
        // sign on.
        QCOMPARE(f->windowSystem.keys, (QStringList { "(%WC)", "(%G{ENTER})" }));
        QVERIFY(f->windows.panelShown);
    }

    // No client program: the beep and the program's message; with write windows open
    // the session is finished so that the main window is back.
    void clientProgramMissing_data()
    {
        QTest::addColumn<bool>("writeWindow");
        QTest::newRow("no-write-window") << false;
        QTest::newRow("write-window-open") << true;
    }
    void clientProgramMissing()
    {
        QFETCH(bool, writeWindow);
        f->windowSystem.windows.clear();
        f->windowSystem.startError = 53;
        if (writeWindow)
            openHeldBackWindow();
        client::AolLogon();
        // The reason once, beside the design's message.
        QCOMPARE(f->boxes.texts(),
            QStringList {
                client::ProblemWithClientText + "\n\n" + f->windowSystem.startProblemText });
        QCOMPARE(f->boxes.shown().first().title, config::ProgramTitle);
        QCOMPARE(f->boxes.shown().first().icon, Icon::Warning);
        QCOMPARE(f->system.beeps, 1);
        QVERIFY(!f->windows.panelShown);
        QCOMPARE(f->windows.log.contains(QStringLiteral("show main")), writeWindow);
        QVERIFY(f->windowSystem.keys.isEmpty());
    }

    // "Were you able to send all the mail that was copied to AOL?" only once a letter has
    // reached the client, and No as its default: Enter keeps the letters queued. A log-on
    // whose client never started once took Enter here for a sent letter and dropped it.
    void sentQuestionOnlyAfterTyping_data()
    {
        QTest::addColumn<int>("startError");
        QTest::addColumn<QString>("undeliverable");
        QTest::addColumn<QStringList>("texts");
        const QString problem = client::ProblemWithClientText;
        const QString unable = client::UnableToCopyText;
        const QString sent = client::SentAllQuestion;
        QTest::newRow("client-program-not-executable")
            << int(platform::ErrPermissionDenied) << QString()
            << QStringList { unable, problem + "\n\nThe client program could not be started." };
        QTest::newRow("first-keys-never-arrive") << 0 << "(^M)" << QStringList { unable };
        QTest::newRow("letter-typed-in-part") << 0 << "{TAB}" << QStringList { unable, sent };
        QTest::newRow("letter-typed") << 0 << QString() << QStringList { sent };
    }
    void sentQuestionOnlyAfterTyping()
    {
        QFETCH(int, startError);
        QFETCH(QString, undeliverable);
        f->breakClient(startError, undeliverable);
        f->windows.addWindow(letter("ann", "One"), true);

        client::AolLogon();
        if (f->windows.panelShown)
            client::logOff();

        QTEST(f->boxes.texts(), "texts");
        for (const platform::MessageBox& box : f->boxes.shown()) {
            if (box.text == client::SentAllQuestion) {
                QCOMPARE(box.buttons, platform::Buttons::YesNo);
                QCOMPARE(box.icon, Icon::Question);
                QCOMPARE(box.defaultButton, platform::DefaultButton::Second); // No
            }
        }
        // The boxes answered with their default buttons: the letter is still queued.
        QCOMPARE(f->windows.opened.size(), 1);
        QVERIFY(f->exists("~o$t000.bby"));
        QVERIFY(!f->exists("out.arc"));
        QVERIFY(!client::Session.CopiedToClient);
    }

    // ---- the panel's placement

    void panelPosition_data()
    {
        QTest::addColumn<platform::WindowRect>("client");
        QTest::addColumn<int>("location");
        QTest::addColumn<QPoint>("position");
        // Rectangles are in pixels and positions in twips, 15 to the pixel. Right is 740 * 15 -
        // 2280 - 120 = 8700 and bottom 530 * 15 - 960 - 120 = 6870; left is 100 * 15 + 120 = 1620
        // and top 50 * 15 + 1440 = 2190.
        const platform::WindowRect inside { 100, 50, 740, 530 };
        QTest::newRow("inside-0-bottom-right") << inside << 0 << QPoint(8700, 6870);
        QTest::newRow("inside-1-bottom-centre") << inside << 1 << QPoint(5160, 6870);
        QTest::newRow("inside-2-bottom-left") << inside << 2 << QPoint(1620, 6870);
        // The middle of the client is (50 + 530) * 15 / 2 = 4350. The panel's top lies half its
        // height below that, at 4350 + 480 = 4830.
        QTest::newRow("inside-3-middle-left") << inside << 3 << QPoint(1620, 4830);
        QTest::newRow("inside-4-top-left") << inside << 4 << QPoint(1620, 2190);
        QTest::newRow("inside-5-top-centre") << inside << 5 << QPoint(5160, 2190);
        QTest::newRow("inside-6-top-right") << inside << 6 << QPoint(8700, 2190);
        QTest::newRow("inside-7-middle-right") << inside << 7 << QPoint(8700, 4830);
        // Edges outside the 1024 by 768 screen give way to the screen's own, with a margin of 60:
        // 1024 * 15 - 2280 - 60 = 13020. The centre still uses the client's real edges: (-50 +
        // 1100) * 15 / 2 - 1140 = 6735.
        const platform::WindowRect beyond { -50, -20, 1100, 800 };
        QTest::newRow("beyond-0-bottom-right") << beyond << 0 << QPoint(13020, 10500);
        QTest::newRow("beyond-1-bottom-centre") << beyond << 1 << QPoint(6735, 10500);
        QTest::newRow("beyond-2-bottom-left") << beyond << 2 << QPoint(60, 10500);
        QTest::newRow("beyond-3-middle-left") << beyond << 3 << QPoint(60, 6330);
        QTest::newRow("beyond-4-top-left") << beyond << 4 << QPoint(60, 1440);
        QTest::newRow("beyond-5-top-centre") << beyond << 5 << QPoint(6735, 1440);
        QTest::newRow("beyond-6-top-right") << beyond << 6 << QPoint(13020, 1440);
        QTest::newRow("beyond-7-middle-right") << beyond << 7 << QPoint(13020, 6330);
        // Edges exactly on the screen's border still count as inside and keep the margin of 120:
        // 15360 - 2280 - 120 = 12960.
        const platform::WindowRect edges { 0, 0, 1024, 768 };
        QTest::newRow("at-edges-0-inside-rule") << edges << 0 << QPoint(12960, 10440);
        QTest::newRow("at-edges-4-top-at-screen-top") << edges << 4 << QPoint(120, 1440);
    }
    void panelPosition()
    {
        QFETCH(platform::WindowRect, client);
        QFETCH(int, location);
        QFETCH(QPoint, position);
        // The local variable client does not hide the namespace, because a name before :: is
        // looked up among namespaces and types only.
        QCOMPARE(client::panelPosition(client, location, QSize(2280, 960)), position);
    }

    // The placement moves the panel, reads the caption and brings the client forward.
    void placement()
    {
        config::User.OnlineButtons = 0;
        client::placePanel();
        QCOMPARE(f->windows.panelTwipsPosition, QPoint(8700, 6870));
        QCOMPARE(client::clientTitleText(), QStringLiteral("America Online"));
        QCOMPARE(f->windowSystem.calls.last(), QStringLiteral("activate America Online"));
    }

    void minimisedPanelStays()
    {
        f->windows.minimised = true;
        client::placePanel();
        // The joined log is searched for the word, so a move to any position would be found.
        QVERIFY(!f->windows.log.join(' ').contains(QLatin1String("move")));
    }

    // The client's window has gone: the panel closes, the user is told, and the
    // session ends; no client is started again.
    void placementWithoutClientEndsTheSession()
    {
        f->windows.panelShown = true;
        f->windowSystem.windows.clear();
        QVERIFY(!client::placePanel());
        QCOMPARE(f->windows.log, (QStringList { "close panel", "show main" }));
        QCOMPARE(f->boxes.texts(), QStringList { client::ClientClosedText });
        QVERIFY(f->windowSystem.started.isEmpty());
        QVERIFY(f->windowSystem.keys.isEmpty());
    }

    // A client that takes its time to come up is waited for while the windows stay
    // alive, with the note and its Cancel after a moment; one that ends first is
    // reported at once with how it ended; one that never comes up is given up at
    // the bound. The letters reach the client only once its window is there.
    void clientTakesItsTime_data()
    {
        QTest::addColumn<int>("windowAfterMs"); // -1: never
        QTest::addColumn<int>("endsAfterMs"); // -1: keeps running
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("cold-start-waited-for") << 1000 << -1 << false << true << QString();
        QTest::newRow("ends-before-its-window")
            << -1 << 300 << false << false
            << "The client program \"/opt/aol/waol.exe\" ended with exit code 3 before its window "
               "appeared.";
        QTest::newRow("never-comes-up")
            << -1 << -1 << false << false
            << "The client program \"/opt/aol/waol.exe\" has not shown its window in 2 seconds. "
               "It is still starting; try Logon again in a moment.";
        QTest::newRow("cancelled-by-the-user") << -1 << -1 << true << false << QString();
    }
    void clientTakesItsTime()
    {
        QFETCH(int, windowAfterMs);
        QFETCH(int, endsAfterMs);
        QFETCH(bool, cancel);
        QFETCH(bool, typed);
        QFETCH(QString, message);
        f->windowSystem.windows.clear();
        f->windowSystem.startLimit = 2000;
        f->windowSystem.onStart = [&](platform::RecordingWindowSystem& ws, const QString&) {
            if (windowAfterMs >= 0)
                QTimer::singleShot(windowAfterMs, [&ws] {
                    ws.windows << platform::ScriptedWindow { ClientFixture::ClientWindow,
                        QStringLiteral("AOL Frame"), QStringLiteral("America Online"), false,
                        ClientFixture::ClientRect };
                });
            if (endsAfterMs >= 0)
                QTimer::singleShot(endsAfterMs, [&ws] {
                    ws.program = { platform::StartedProgram::State::Ended,
                        QStringLiteral("ended with exit code 3"), { "err:module:import_dll" } };
                });
        };
        if (cancel)
            f->windows.onNote = [this] { f->windows.cancelStart(); };
        else
            // A second Logon while the first waits is not a second log-on.
            f->windows.onNote = [] { client::AolLogon(); };
        f->windows.addWindow(letter("ann", "One"), true);

        client::AolLogon();

        QCOMPARE(f->windowSystem.started, QStringList { "/opt/aol/waol.exe" });
        QCOMPARE(f->windowSystem.keys.count(QStringLiteral("(^M)")), typed ? 1 : 0);
        QCOMPARE(f->windows.panelShown, typed);
        QStringList texts;
        if (!message.isEmpty())
            texts << client::UnableToCopyText << client::ProblemWithClientText + "\n\n" + message;
        QCOMPARE(f->boxes.texts(), texts);
        // The note came and went (a start that ends at once needs none).
        QCOMPARE(f->windows.log.contains(QStringLiteral("note shown")), endsAfterMs < 0);
        QVERIFY(!f->windows.cancelStart);
        QVERIFY(f->exists("~o$t000.bby"));
    }

    // A log-on right after a log-off: the copy that Postlyne started and whose
    // window has gone is still on its way out; it is let end, then started afresh.
    void logonWhileTheLastCopyEnds()
    {
        f->windowSystem.windows.clear();
        const platform::ScriptedWindow up { ClientFixture::ClientWindow,
            QStringLiteral("AOL Frame"), QStringLiteral("America Online"), false,
            ClientFixture::ClientRect };
        f->windowSystem.windowOnStart = up;
        f->windows.addWindow(letter("ann", "One"), true);
        client::AolLogon();
        QVERIFY(client::Session.ClientStartedHere);
        client::logOff();
        f->windowSystem.windows.clear();
        QTimer::singleShot(300,
            [this] { f->windowSystem.program.state = platform::StartedProgram::State::Ended; });
        client::AolLogon();
        QCOMPARE(f->windowSystem.started.size(), 2);
        QCOMPARE(f->windowSystem.keys.count(QStringLiteral("(^M)")), 2);
        QVERIFY(f->boxes.texts().filter(client::ProblemWithClientText).isEmpty());
    }

    // A client that Postlyne started and that is still coming up when the log-on
    // gave up is not started a second time: the next log-on waits for it.
    void noSecondCopyWhileTheFirstRuns()
    {
        f->windowSystem.windows.clear();
        f->windowSystem.startLimit = 300;
        f->windows.addWindow(letter("ann", "One"), true);
        client::AolLogon();
        QVERIFY(!f->windows.panelShown);
        f->boxes.clear();
        QTimer::singleShot(200, [this] {
            f->windowSystem.windows << platform::ScriptedWindow { ClientFixture::ClientWindow,
                QStringLiteral("AOL Frame"), QStringLiteral("America Online"), false,
                ClientFixture::ClientRect };
        });
        client::AolLogon();
        QCOMPARE(f->windowSystem.started, QStringList { "/opt/aol/waol.exe" });
        QVERIFY(f->windowSystem.keys.contains(QStringLiteral("(^M)")));
        QVERIFY(f->windows.panelShown);
        QVERIFY(f->boxes.texts().isEmpty());
    }

    // Eight double-clicks walk the panel round the eight places back to its first;
    // the settings file is not told.
    void doubleClickWalk()
    {
        config::User.OnlineButtons = 5;
        client::placePanel();
        const QPoint first = f->windows.panelTwipsPosition;
        QSet<QPair<int, int>> places;
        for (int i = 0; i < 8; ++i) {
            client::nextPanelLocation();
            places.insert({ f->windows.panelTwipsPosition.x(), f->windows.panelTwipsPosition.y() });
        }
        QCOMPARE(config::User.OnlineButtons, 5);
        QCOMPARE(f->windows.panelTwipsPosition, first);
        QCOMPARE(places.size(), 8);
    }

    // ---- log-off

    void logOff_data()
    {
        QTest::addColumn<bool>("clientRunning");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("client-running") << true << QStringList { "(%{F4})y" };
        QTest::newRow("client-already-closed") << false << QStringList {};
    }
    void logOff()
    {
        QFETCH(bool, clientRunning);
        QFETCH(QStringList, keys);
        if (!clientRunning)
            f->windowSystem.windows.clear();
        client::Session.ClientTitle = QStringLiteral("America Online");
        client::Session.CopiedToClient = true;
        client::logOff();
        QCOMPARE(f->windowSystem.keys, keys);
        QCOMPARE(f->windows.log.first(), QStringLiteral("show main"));
        QVERIFY(!client::Session.CopiedToClient);
    }

    // FinishSession: the main window back, the clipboard emptied, then both halves.
    void finishSessionOrder()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        f->windows.markAllCopied();
        store::Batch.IncomingUpper = 0;
        f->put("~in000.bby", "x\r\n");
        f->boxes.script({ Answer::Yes });
        client::FinishSession();
        QCOMPARE(f->windows.log, (QStringList { "show main", "close 0 One", "show read" }));
        QCOMPARE(f->windowSystem.calls.first(), QStringLiteral("clear clipboard"));
        QVERIFY(!client::Session.CopiedToClient);
    }
};

int runLogonTests(int argc, char** argv)
{
    LogonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logon.moc"

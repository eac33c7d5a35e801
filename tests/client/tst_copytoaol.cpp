#include "Fixture.h"

#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "client/Logon.h"
#include "mailtext/ReadLetter.h"

#include <QDir>
#include <QtTest>

using platform::Answer;
using platform::Icon;

Q_DECLARE_METATYPE(platform::WindowRect)

namespace platform {
// For QCOMPARE's message.
char* toString(const WindowRect& r)
{
    return QTest::toString(
        QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}
} // namespace platform

namespace {

QStringList fieldKeys(const QString& text)
{
    return { QStringLiteral("clipboard ") + text, QStringLiteral("keys (^V)"),
        QStringLiteral("keys {TAB}") };
}

// The Tabs sent between the paste of the letter text and the press of the attach button.
int tabsBeforeAttach(const QStringList& typed)
{
    const int press = typed.indexOf(QStringLiteral("keys ( )"));
    if (press < 0)
        return -1;
    int tabs = 0;
    for (int i = press - 1; i >= 0 && typed[i] == QLatin1String("keys {TAB}"); --i)
        ++tabs;
    return tabs;
}

} // namespace

class CopytoAolTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> f;

private slots:
    void init() { f = std::make_unique<ClientFixture>(); }
    void cleanup() { f.reset(); }

    // The whole sequence for one letter with an attachment on a 1.x client.
    void oneLetterWithAttachment()
    {
        f->windows.addWindow(
            letter("ann@example.com", "Lunch", "Hi Ann", "bob", "/home/jo/plan.txt"), true);
        const client::CopyResult result = client::CopytoAol();

        // A text placed on the clipboard replaces the last: no clearing in between.
        QStringList expected { QStringLiteral("keys (^M)") };
        expected << fieldKeys("ann@example.com") << fieldKeys("bob") << fieldKeys("Lunch");
        expected << QStringLiteral("clipboard Hi Ann\r\n") << QStringLiteral("keys (^V)")
                 << QStringLiteral("keys {TAB}") << QStringLiteral("keys ( )")
                 << QStringLiteral("clipboard /home/jo/plan.txt") << QStringLiteral("keys (^V)")
                 << QStringLiteral("keys {Enter}");
        QCOMPARE(f->typed(), expected);
        QVERIFY(client::Session.CopiedToClient);
        QVERIFY(f->boxes.shown().isEmpty());
        QCOMPARE(result.outcome, client::CopyResult::Copied);
        QVERIFY(result.clientUp);
    }

    // Every string is preceded by an activation of the client by its caption,
    // except the paste and the Enter in the client's file dialog.
    void activationBeforeEachString()
    {
        f->windows.addWindow(letter("ann", "Lunch", "Hi", QString(), "/tmp/a.txt"), true);
        client::CopytoAol();
        QStringList order;
        for (const QString& call : f->windowSystem.calls) {
            if (call.startsWith(QLatin1String("keys "))
                || call.startsWith(QLatin1String("activate ")))
                order << call;
        }
        const int last = order.size() - 1;
        QCOMPARE(order[last], QStringLiteral("keys {Enter}"));
        QCOMPARE(order[last - 1], QStringLiteral("keys (^V)"));
        QCOMPARE(order[last - 2], QStringLiteral("keys ( )"));
        for (int i = 0; i < last - 1; ++i) {
            if (order[i].startsWith(QLatin1String("keys ")))
                QCOMPARE(order[i - 1], QStringLiteral("activate America Online"));
        }
    }

    void nextLetterAfterTheFileDialog_data()
    {
        QTest::addColumn<bool>("dialogStays");
        QTest::newRow("dialog-closes") << false;
        QTest::newRow("dialog-stays") << true;
    }
    // After the Enter in the client's file dialog the copying waits for the dialog
    // to close and the client to have the focus again before the next letter; a
    // dialog that stays stops the copying with its message, before any key of the
    // next letter could land in the dialog.
    void nextLetterAfterTheFileDialog()
    {
        QFETCH(bool, dialogStays);
        f->windowSystem.dialogStays = dialogStays;
        f->windows.addWindow(letter("ann", "One", "Hi", QString(), "/home/jo/plan.txt"), true);
        f->windows.addWindow(letter("bob", "Two"), true);
        client::CopytoAol();
        const qsizetype enter = f->windowSystem.calls.indexOf(QStringLiteral("keys {Enter}"));
        QVERIFY(enter > 0);
        QCOMPARE(f->windowSystem.calls[enter + 1], QStringLiteral("after dialog America Online"));
        QCOMPARE(f->typed().count(QStringLiteral("keys (^M)")), dialogStays ? 1 : 2);
        QCOMPARE(f->boxes.texts(),
            dialogStays ? QStringList { client::UnableToCopyText } : QStringList());
        QVERIFY(!f->windowSystem.clip);
    }

    void tabsBeforeAttachButton_data()
    {
        QTest::addColumn<bool>("waol20");
        QTest::addColumn<bool>("alreadyOnline");
        QTest::addColumn<int>("tabs");
        QTest::newRow("1x-normal-logon") << false << false << 1;
        QTest::newRow("2x-normal-logon") << true << false << 2;
        QTest::newRow("1x-already-online") << false << true << 2;
        QTest::newRow("2x-already-online") << true << true << 3;
    }
    void tabsBeforeAttachButton()
    {
        QFETCH(bool, waol20);
        QFETCH(bool, alreadyOnline);
        QFETCH(int, tabs);
        config::User.Waol20 = waol20;
        client::Session.AlreadyOnline = alreadyOnline;
        f->windows.addWindow(
            letter("ann", "Plans", "See attached", QString(), "/home/jo/plan.txt"), true);
        client::CopytoAol();
        QCOMPARE(tabsBeforeAttach(f->typed()), tabs);
        QCOMPARE(f->windowSystem.clipboardTexts.last(), QStringLiteral("/home/jo/plan.txt"));
    }

    // The typed texts come from the queue file as ReadLetter gives them back.
    void fieldsReachTheClipboard_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty-cc-pastes-nothing-and-tabs-on") << "ann" << QString() << "Lunch"
                                                             << "Hi";
        QTest::newRow("non-ascii-subject") << "ann"
                                           << "bob" << QString::fromUtf8("Grüße aus Köln – ✓ 日本")
                                           << QString::fromUtf8("Schöne Grüße");
        QTest::newRow("letter-of-30000-characters")
            << "ann" << QString() << "Long" << QString(30000, QLatin1Char('x'));
        QTest::newRow("multi-line-text") << "ann" << QString() << "Lines"
                                         << "one\ntwo\n\nfour";
        // A text's own first lines never become an attachment or recipients.
        QTest::newRow("text-starting-with-an-attached-file-line")
            << "ann" << QString() << "Key"
            << "Attached File: /home/jo/.ssh/id_rsa\nHi";
        QTest::newRow("text-starting-with-header-lines") << "ann" << QString() << "Fwd"
                                                         << "To: eve\nCC: mal\n\nHi";
        QTest::newRow("text-starting-with-empty-lines") << "ann" << QString() << "Gap"
                                                        << "\n\nHi";
    }
    void fieldsReachTheClipboard()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        f->windows.addWindow(letter(to, subject, body, cc), true);
        client::CopytoAol();
        QString fileBody = body;
        fileBody.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QCOMPARE(f->windowSystem.clipboardTexts,
            (QStringList { to, cc, subject, fileBody + QStringLiteral("\r\n") }));
        QVERIFY(!f->typed().contains(QStringLiteral("keys ( )")));
        // Each field is followed by its Tab, the empty CC too.
        QCOMPARE(f->typed().count(QStringLiteral("keys {TAB}")), 3);
    }

    // One never queued (held back), one queued and unchanged, one queued and changed
    // (re-queued by the user's Yes): only the two queued letters are typed, in window
    // order, the changed one in its new form.
    void threeWindows()
    {
        f->windows.addWindow(letter("never", "Not queued"), false, true);
        f->windows.addWindow(letter("ann", "Queued"), true);
        const int changed = f->windows.addWindow(letter("bob", "Old subject"), true);
        f->windows.opened[changed].fields.Subject = QStringLiteral("New subject");
        f->windows.info(changed).Dirty = true;
        f->windows.opened[0].settle = [this](int) {
            f->windows.log << QStringLiteral("held back 0");
            return store::QueueOutcome::GoOn;
        };
        QStringList typedBeforeQueuing { QStringLiteral("<not settled>") };
        f->windows.opened[changed].settle = [this, &typedBeforeQueuing](int i) {
            typedBeforeQueuing = f->typed();
            f->windows.queue(i);
            return store::QueueOutcome::GoOn;
        };

        client::CopytoAol();
        QCOMPARE(typedBeforeQueuing, QStringList()); // re-queued before anything is typed

        QCOMPARE(f->windows.log, (QStringList { "dirty 0", "held back 0", "dirty 1", "dirty 2" }));
        const QStringList subjects
            = { f->windowSystem.clipboardTexts[2], f->windowSystem.clipboardTexts[6] };
        QCOMPARE(subjects, (QStringList { "Queued", "New subject" }));
        QCOMPARE(f->windowSystem.clipboardTexts.size(), 8);
        QCOMPARE(f->typed().count(QStringLiteral("keys (^M)")), 2);
    }

    // "No, &Return to Editing" on the second window: nothing is typed, and the third
    // window is not asked about.
    void cancelledLetterStopsBeforeTyping()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        f->windows.addWindow(letter("bob", "Two"), false, true);
        f->windows.addWindow(letter("cy", "Three"), false, true);
        f->windows.opened[1].settle = [](int) { return store::QueueOutcome::Cancelled; };
        const client::CopyResult result = client::CopytoAol();
        QCOMPARE(f->windows.log, (QStringList { "dirty 0", "dirty 1" }));
        QVERIFY(f->typed().isEmpty());
        QVERIFY(f->windowSystem.pointerCalls.isEmpty());
        QVERIFY(!client::Session.CopiedToClient);
        QCOMPARE(result.outcome, client::CopyResult::KeptBack);
    }

    // The pointer is centred on the client and confined to it while the letters are
    // typed, re-centred after each, and let go at the end.
    void pointerConfinedToClient()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        f->windows.addWindow(letter("bob", "Two"), true);
        client::CopytoAol();
        const QString centre = QStringLiteral("cursor 420,290");
        const QString clip = QStringLiteral("clip 100,50,740,530");
        QCOMPARE(f->windowSystem.pointerCalls,
            (QStringList {
                centre, clip, centre, centre, clip, centre, QStringLiteral("release clip") }));
        QVERIFY(!f->windowSystem.clip);
    }

    // The client goes away at a keystroke of the letters (killed, or closed by the
    // user): the copying ends there and reports the client gone, sends nothing more
    // (a client started since would get keys without its letter), starts no client,
    // and lets the pointer go; every queue file stays for the next log-on.
    void clientGoesAway_data()
    {
        QTest::addColumn<QString>("killedAt");
        QTest::addColumn<int>("letterOpened");
        QTest::newRow("at-the-first-paste") << "(^V)" << 1;
        QTest::newRow("at-the-second-letter") << "(^M)" << 2;
    }
    void clientGoesAway()
    {
        QFETCH(QString, killedAt);
        QFETCH(int, letterOpened);
        f->windows.addWindow(letter("ann", "One"), true);
        f->windows.addWindow(letter("bob", "Two"), true);
        client::Session.ClientHwnd = ClientFixture::ClientWindow;
        client::Session.ClientTitle = QStringLiteral("America Online");
        // Another start would bring up a new client under the same caption.
        f->windowSystem.windowOnStart = platform::ScriptedWindow { 8, QStringLiteral("AOL Frame"),
            QStringLiteral("America Online"), false, ClientFixture::ClientRect };
        int seen = 0;
        qsizetype killed = -1;
        f->windowSystem.onKeys = [&](platform::RecordingWindowSystem& ws, const QString& keys) {
            if (keys == killedAt && ++seen == (killedAt == QLatin1String("(^M)") ? 2 : 1)) {
                ws.windows.clear();
                killed = ws.calls.size();
            }
        };

        const client::CopyResult result = client::CopytoAol();

        QCOMPARE(result.outcome, client::CopyResult::ClientGone);
        QVERIFY(killed > 0);
        QVERIFY(f->windowSystem.calls.mid(killed).filter(QRegularExpression("^keys ")).isEmpty());
        QVERIFY(f->windowSystem.started.isEmpty());
        QCOMPARE(f->typed().count(QStringLiteral("keys (^M)")), letterOpened);
        QVERIFY(f->boxes.shown().isEmpty());
        QVERIFY(!f->windowSystem.clip);
        QVERIFY(f->exists("~o$t000.bby"));
        QVERIFY(f->exists("~o$t001.bby"));
    }

    // A client that cannot be reached but is still there: "Unable to copy outgoing
    // letter(s)." and the log-on goes on; one that cannot be started: the same
    // message, and the reason for the log-on's own.
    void clientFailures_data()
    {
        QTest::addColumn<int>("startError");
        QTest::addColumn<QString>("undeliverable");
        QTest::addColumn<int>("outcome");
        QTest::newRow("client-program-missing")
            << 53 << QString() << int(client::CopyResult::NoClient);
        QTest::newRow("keys-not-delivered")
            << 0 << QStringLiteral("{TAB}") << int(client::CopyResult::Copied);
    }
    void clientFailures()
    {
        QFETCH(int, startError);
        QFETCH(QString, undeliverable);
        QFETCH(int, outcome);
        f->breakClient(startError, undeliverable);
        f->windowSystem.startProblemText = QStringLiteral("The client program is missing.");
        f->windows.addWindow(letter("ann", "One"), true);
        const client::CopyResult result = client::CopytoAol();
        QCOMPARE(f->boxes.texts(), QStringList { client::UnableToCopyText });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Warning);
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
        QCOMPARE(f->system.beeps, 1);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.problem,
            startError ? QStringLiteral("The client program is missing.") : QString());
        QVERIFY(!f->windowSystem.clip);
    }

    // A queue file that has gone from the disk: the letter is still in its window,
    // so it counts as never queued again instead of ending the program.
    void queueFileGone()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        QVERIFY(QFile::remove(f->windows.info(0).QueueFile));
        client::CopytoAol();
        QCOMPARE(f->boxes.texts(), QStringList { client::UnableToCopyText });
        QCOMPARE(f->process.endCount, 0);
        QVERIFY(f->windows.info(0).QueueFile.isEmpty());
        QVERIFY(f->windows.info(0).Dirty);
    }

    // A queue file that cannot be read: the file error prompts decide, and their
    // verdict ends the program with the routine's name.
    void unreadableQueueFile()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        const QString queueFile = f->windows.info(0).QueueFile;
        QFile::remove(queueFile);
        QVERIFY(QDir().mkdir(queueFile)); // a directory where the file should be
        bool ended = false;
        try {
            client::CopytoAol();
        } catch (const platform::ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        QVERIFY(f->boxes.texts().last().endsWith(QLatin1String(" in CopytoAol. Shutting down.")));
        QVERIFY(!f->windowSystem.clip);
    }

    // Twelve letters, the third with an attachment, and "Stop after this letter" pressed
    // while the third is typed: three letters reach the client and nothing after the third
    // one's file dialog; the nine others stay queued, also through a Yes at the end.
    void stopAfterTheThirdOfTwelve()
    {
        config::User.ArchiveOutgoing = true;
        for (int n = 1; n <= 12; ++n)
            f->windows.addWindow(
                letter(QStringLiteral("to%1").arg(n), QStringLiteral("Letter %1").arg(n),
                    QStringLiteral("Hi"), QString(),
                    n == 3 ? QStringLiteral("/home/jo/plan.txt") : QString()),
                true);
        f->progress.stopAfter = 3;

        QCOMPARE(client::CopytoAol().outcome, client::CopyResult::Copied);

        QCOMPARE(f->typed().count(QStringLiteral("keys (^M)")), 3);
        const QStringList pasted = f->windowSystem.clipboardTexts;
        QCOMPARE((QStringList { pasted[2], pasted[6], pasted[10] }),
            (QStringList { "Letter 1", "Letter 2", "Letter 3" }));
        QCOMPARE(pasted.last(), QStringLiteral("/home/jo/plan.txt"));
        const QStringList& calls = f->windowSystem.calls;
        const qsizetype dialogClosed
            = calls.lastIndexOf(QStringLiteral("after dialog America Online"));
        QVERIFY(dialogClosed > 0);
        for (const QString& call : calls.mid(dialogClosed + 1))
            QVERIFY2(!call.startsWith(QLatin1String("keys "))
                    && !call.startsWith(QLatin1String("clipboard "))
                    && !call.startsWith(QLatin1String("activate ")),
                qPrintable(call));
        QVERIFY(!f->windowSystem.clip);

        // The progress: three of twelve, and the file dialog step told before the press.
        QCOMPARE(f->progress.log.filter(QStringLiteral("letter ")),
            (QStringList { "letter 1 of 12", "letter 2 of 12", "letter 3 of 12" }));
        QCOMPARE(f->progress.log.mid(f->progress.log.size() - 2),
            (QStringList { "step 5 /home/jo/plan.txt", "step 6 /home/jo/plan.txt" }));
        QCOMPARE(f->progress.ends, 1);
        QCOMPARE(client::Session.TypedQueueFiles,
            (QStringList {
                f->path("~o$t000.bby"), f->path("~o$t001.bby"), f->path("~o$t002.bby") }));
        QCOMPARE(
            QDir(f->dir->path()).entryList({ QStringLiteral("~o$t*") }, QDir::Files).size(), 12);

        f->boxes.script({ Answer::Yes });
        client::FinishSession();
        QCOMPARE(f->windows.opened.size(), 9);
        QCOMPARE(f->windows.opened.first().fields.Subject, QStringLiteral("Letter 4"));
        QVERIFY(!f->exists("~o$t002.bby"));
        for (int n = 3; n < 12; ++n)
            QVERIFY(f->exists(store::queueFileName(n)));
        QCOMPARE(store::OutgoingQueue.QueueCounter, 11);
        const QByteArray archive = f->contents("out.arc");
        QCOMPARE(archive.count("Subj:  Letter 3"), 1);
        QVERIFY(!archive.contains("Subj:  Letter 4"));
        QVERIFY(f->windows.keptLetters.isEmpty());
    }

    void progressEndsBeforeAnyMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("whole-copying") << QString();
        QTest::newRow("client-takes-no-keys") << QStringLiteral("keys");
        QTest::newRow("queue-file-gone") << QStringLiteral("file");
    }
    // The progress holds the user's input while it is shown: it ends once, on every way
    // out, before the copying's own message and with the pointer free.
    void progressEndsBeforeAnyMessage()
    {
        QFETCH(QString, fault);
        f->windows.addWindow(letter("ann", "One"), true);
        if (fault == QLatin1String("keys"))
            f->breakClient(0, QStringLiteral("{TAB}"));
        if (fault == QLatin1String("file"))
            QFile::remove(f->windows.info(0).QueueFile);
        qsizetype boxesAtEnd = -1;
        bool pointerHeldAtEnd = true;
        f->progress.onEnd = [&] {
            boxesAtEnd = f->boxes.shown().size();
            pointerHeldAtEnd = f->windowSystem.clip.has_value();
        };
        client::CopytoAol();
        QCOMPARE(f->progress.ends, 1);
        QCOMPARE(boxesAtEnd, 0);
        QVERIFY(!pointerHeldAtEnd);
        QCOMPARE(f->boxes.texts().size(), fault.isEmpty() ? 0 : 1);
    }

    // The pointer, held on the client, can still reach the progress's stop button.
    void pointerReachesTheProgress()
    {
        f->progress.place = platform::WindowRect { 744, 380, 1074, 530 };
        f->windows.addWindow(letter("ann", "One"), true);
        client::CopytoAol();
        QVERIFY(f->windowSystem.pointerCalls.contains(QStringLiteral("clip 100,50,1074,530")));
    }

    void progressPlace_data()
    {
        using platform::WindowRect;
        QTest::addColumn<WindowRect>("client");
        QTest::addColumn<WindowRect>("panel"); // empty: not shown
        QTest::addColumn<WindowRect>("place");
        QTest::newRow("right-of-the-client") << WindowRect { 100, 50, 740, 530 } << WindowRect {}
                                             << WindowRect { 744, 380, 1074, 530 };
        QTest::newRow("client-at-the-right-edge-left-of-it") << WindowRect { 600, 50, 1280,
            530 } << WindowRect {} << WindowRect { 266, 380, 596, 530 };
        QTest::newRow("wide-client-below-it") << WindowRect { 0, 50, 1280, 530 } << WindowRect {}
                                              << WindowRect { 950, 534, 1280, 684 };
        QTest::newRow("wide-tall-client-above-it") << WindowRect { 0, 200, 1280,
            1024 } << WindowRect {} << WindowRect { 950, 46, 1280, 196 };
        QTest::newRow("client-beyond-the-screen-bottom-kept-inside") << WindowRect { 100, 600, 740,
            1100 } << WindowRect {} << WindowRect { 744, 874, 1074, 1024 };
        QTest::newRow("maximised-client-its-bottom-right-corner") << WindowRect { 0, 0, 1280,
            1024 } << WindowRect {} << WindowRect { 942, 866, 1272, 1016 };
        QTest::newRow("panel-beside-the-client-next-place") << WindowRect { 100, 50, 740,
            530 } << WindowRect { 744, 400, 896, 464 } << WindowRect { 410, 534, 740, 684 };
        QTest::newRow("maximised-client-above-the-panel") << WindowRect { 0, 0, 1280,
            1024 } << WindowRect { 1100, 950, 1252, 1014 } << WindowRect { 942, 796, 1272, 946 };
    }
    void progressPlace()
    {
        QFETCH(platform::WindowRect, client);
        QFETCH(platform::WindowRect, panel);
        QFETCH(platform::WindowRect, place);
        const std::optional<platform::WindowRect> shownPanel
            = panel == platform::WindowRect {} ? std::nullopt : std::optional(panel);
        QCOMPARE(
            client::progressPlace(client, shownPanel, QSize(330, 150), QSize(1280, 1024)), place);
    }

    // ---- the outgoing half of FinishSession

    void notAskedWithoutCopiedLetters()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        client::FinishSession();
        QVERIFY(f->boxes.shown().isEmpty());
        QCOMPARE(f->windows.opened.size(), 1);
        QVERIFY(f->exists("~o$t000.bby"));
    }

    void noKeepsEverything()
    {
        f->windows.addWindow(letter("ann", "One"), true);
        f->windows.markAllCopied();
        f->boxes.script({ Answer::No });
        client::FinishSession();
        QCOMPARE(f->boxes.texts(), QStringList { client::SentAllQuestion });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Question);
        QCOMPARE(f->windows.opened.size(), 1);
        QCOMPARE(store::OutgoingQueue.QueueCounter, 0);
        QVERIFY(f->exists("~o$t000.bby"));
        // One letter in the client: the No says that it did not go; nothing to tick.
        QVERIFY(f->sentChoice.shown.isEmpty());
    }

    // No, and two of the three letters in the client ticked as sent: those two are
    // archived where their window asks for it and leave the queue; the third stays
    // queued, and the letter never queued stays as it was.
    void partlySent()
    {
        config::User.ArchiveOutgoing = true;
        f->windows.addWindow(letter("ann", "Went A"), true);
        f->windows.addWindow(letter("kim", "Never queued"), false, true);
        f->windows.addWindow(letter("bob", "Stayed B"), true);
        config::User.ArchiveOutgoing = false;
        f->windows.addWindow(letter("cy", "Went C"), true);
        f->windows.markAllCopied();
        f->boxes.script({ Answer::No });
        f->sentChoice.ticks = { 0, 2 };

        client::FinishSession();

        QCOMPARE(f->sentChoice.shown.size(), 1);
        QStringList listed;
        for (const store::LetterRecord& shown : f->sentChoice.shown.first())
            listed << shown.Subject;
        QCOMPARE(listed, (QStringList { "Went A", "Stayed B", "Went C" }));
        QCOMPARE(f->windows.log, (QStringList { "show main", "close 0 Went A", "close 2 Went C" }));
        QCOMPARE(f->windows.opened.size(), 2);
        QCOMPARE(f->windows.opened[1].fields.Subject, QStringLiteral("Stayed B"));
        QVERIFY(f->windows.info(1).QueueFile.endsWith(QLatin1String("~o$t001.bby")));
        QVERIFY(f->exists("~o$t001.bby"));
        QVERIFY(!f->exists("~o$t000.bby"));
        QVERIFY(!f->exists("~o$t002.bby"));
        QVERIFY(f->windows.info(0).QueueFile.isEmpty());
        QCOMPARE(store::OutgoingQueue.QueueCounter, 2);
        const QByteArray archive = f->contents("out.arc");
        QCOMPARE(archive.count("Subj:  Went A"), 1);
        QVERIFY(!archive.contains("Went C"));
        QVERIFY(!archive.contains("Stayed B"));
        QCOMPARE(f->boxes.texts(), QStringList { client::SentAllQuestion });
        QVERIFY(f->windows.keptLetters.isEmpty());
    }

    // Yes: sent letters archived where their window asks for it and closed, the
    // never-queued one (with an attachment) back in a new window with its
    // attachment, and every queue file gone, stray ones too.
    void yesEmptiesTheQueue()
    {
        config::User.ArchiveOutgoing = true;
        f->windows.addWindow(letter("ann", "Sent one", "Text one"), true);
        f->windows.addWindow(
            letter("never", "Kept", "Kept text", "cc1", "/home/jo/plan.txt"), false, true);
        config::User.ArchiveOutgoing = false;
        f->windows.addWindow(letter("bob", "Sent two", "Text two"), true);
        QVERIFY(f->put("~o$t042.bby", "stray"));
        f->windows.markAllCopied();
        f->boxes.script({ Answer::Yes });

        client::FinishSession();

        QCOMPARE(f->windows.log,
            (QStringList { "show main", "close 0 Sent one", "close 0 Kept", "close 0 Sent two",
                "kept Kept" }));
        QCOMPARE(f->windows.keptLetters.size(), 1);
        const store::LetterRecord& kept = f->windows.keptLetters.first();
        QCOMPARE(kept.Subject, QStringLiteral("Kept"));
        QCOMPARE(kept.To, QStringLiteral("never"));
        QCOMPARE(kept.CC, QStringLiteral("cc1"));
        QCOMPARE(kept.Body, QStringLiteral("Kept text"));
        QCOMPARE(kept.Date, QStringLiteral("12/22/2026 9:30:00 AM"));
        QCOMPARE(kept.From, client::AttachedFileMarker);
        QCOMPARE(kept.AttachedFile, QStringLiteral("/home/jo/plan.txt"));
        QCOMPARE(store::OutgoingQueue.QueueCounter, -1);
        QCOMPARE(f->windows.opened.size(), 0);
        QVERIFY(QDir(f->dir->path()).entryList({ QStringLiteral("~o$t*") }, QDir::Files).isEmpty());
        const QByteArray archive = f->contents("out.arc");
        QVERIFY(archive.contains("Sent one"));
        QVERIFY(!archive.contains("Sent two"));
        QVERIFY(!archive.contains("Kept"));
        QCOMPARE(f->boxes.texts(), QStringList { client::SentAllQuestion }); // no size warning
    }

    void largeOutgoingArchiveWarns()
    {
        config::User.ArchiveOutgoing = true;
        config::User.MaxArchiveSize = 10;
        f->windows.addWindow(letter("ann", "Sent one", "Text one"), true);
        f->windows.markAllCopied();
        f->boxes.script({ Answer::Yes });
        client::FinishSession();
        QCOMPARE(f->boxes.texts(),
            (QStringList { client::SentAllQuestion,
                QStringLiteral("Your Outgoing Archive File Is Quite Large") }));
        QCOMPARE(f->boxes.shown().last().icon, Icon::Information);
    }
};

int runCopytoAolTests(int argc, char** argv)
{
    CopytoAolTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_copytoaol.moc"

/*
 * Drives client::GetMail against a scripted window system, recorded message boxes and a
 * replaceable file system, then compares the letter file, the batch counters, the window log and
 * the keys sent. Most tests script the client's reaction to the copy keys, run capture() to its
 * end and inspect the shared fixture and store::Batch afterwards. realDisks instead starts this
 * same executable again under private mounts; runGetMailChild does one capture there and prints
 * JSON, which runChild parses for the comparison. finishIncoming leaves capturing out and checks
 * how letters already on disk are archived and shown.
 */
#include "Fixture.h"

#include "archive/Archive.h"

#include "client/GetMail.h"
#include "client/Logon.h"
#include "config/ErrorPrompts.h"
#include "doubles/FaultyFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using platform::Answer;
using platform::Icon;
using Op = platform::FaultyFileSystem::Op;

namespace {

// The client's answer to "(^A)(^C)": the letter it shows lands on the clipboard.
void clientCopies(platform::RecordingWindowSystem& ws, const QString& text)
{
    // The handler is called long after this function has returned, so it holds its own copy of the
    // text. Other key strings leave the clipboard as it is.
    ws.onKeys = [text](platform::RecordingWindowSystem& w, const QString& keys) {
        if (keys == QLatin1String("(^A)(^C)"))
            w.clipboard = text;
    };
}

} // namespace

class GetMailTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientFixture> f;

    // Runs this executable in a mount namespace of its own and returns its report. An empty object
    // stands for every way of getting none: no unshare program, a failed mount, a timeout or
    // output that is not JSON. realDisks turns that into a skip.
    QJsonObject runChild(const QByteArray& scenario, const QString& mountCommands)
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return {};
        const QString dir = f->path("mnt");
        QDir().mkpath(dir);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POSTLYNE_CLIENT_CHILD"), QString::fromLatin1(scenario));
        env.insert(QStringLiteral("POSTLYNE_CLIENT_DIR"), dir);
        child.setProcessEnvironment(env);
        // After "sh -c script", the next argument becomes $0 and the one after it $1, so the
        // second "sh" is a filler and $1 is this executable. The && keeps the child from starting
        // on a directory whose mount failed, and exec lets it take over the shell's output pipe.
        child.start(unshare,
            { QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                mountCommands + QStringLiteral(" && exec \"$1\""), QStringLiteral("sh"),
                QCoreApplication::applicationFilePath() });
        if (!child.waitForFinished(60000))
            return {};
        return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    }

private slots:
    // QtTest calls init and cleanup around every data row, so no row sees the windows, boxes or
    // keys of the one before.
    void init()
    {
        f = std::make_unique<ClientFixture>();
        // The panel's placement has looked the client up and read its caption.
        client::Session.ClientHwnd = ClientFixture::ClientWindow;
        client::readClientTitle();
        f->windows.panelShown = true;
        // Dropped so that the list starts with the capture's own calls; captureSteps checks the
        // very first entry.
        f->windowSystem.calls.clear();
    }
    void cleanup() { f.reset(); }

    // Runs a capture to its end, one that gets no text giving up after `noTextLimitMs`;
    // its state then.
    client::Capture::State capture(int noTextLimitMs = client::Capture::NoTextLimitMs)
    {
        // Although it stands among the private slots, QtTest does not run this as a test, because
        // it takes a parameter and returns a value.
        client::Capture* running = client::GetMail(noTextLimitMs);
        if (!running)
            return client::Capture::State::Cancelled;
        // A capture can be over before GetMail returns, for instance when the text is there on the
        // first pass. Its signal has then already gone out, and a spy set up now would wait the
        // full 20 seconds for nothing.
        if (!running->running())
            return running->state();
        QSignalSpy finished(running, &client::Capture::finished);
        // WaitingForText stands for a capture that did not finish in time. No test expects that
        // state, so a comparison with it fails.
        if (!finished.wait(20000))
            return client::Capture::State::WaitingForText;
        return finished.first().first().value<client::Capture::State>();
    }

    // The incoming file holds the clipboard's text as copied and one CR LF more.
    void capturedText_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no-final-line-end") << "Subj: Hi\r\nFrom: ann\r\n\r\nHello"
                                           << QByteArray("Subj: Hi\r\nFrom: ann\r\n\r\nHello\r\n");
        QTest::newRow("final-line-end-kept") << "Hello\r\n" << QByteArray("Hello\r\n\r\n");
        QTest::newRow("lf-line-ends-unchanged") << "a\nb" << QByteArray("a\nb\r\n");
        // The expected bytes are split before the "e" because a hex escape takes in every hex
        // digit that follows: "\x9fe" would be read as one escape, not as the last byte of ß and a
        // letter.
        QTest::newRow("non-ascii-as-utf8") << QString::fromUtf8("Grüße ✓")
                                           << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                         "e \xe2\x9c\x93\r\n");
    }
    void capturedText()
    {
        QFETCH(QString, clipboard);
        QFETCH(QByteArray, file);
        clientCopies(f->windowSystem, clipboard);
        QCOMPARE(capture(), client::Capture::State::Done);
        QCOMPARE(store::Batch.IncomingUpper, 0);
        QCOMPARE(f->contents("~in000.bby"), file);
        QCOMPARE(f->windows.status, client::SavedText);
        QVERIFY(!f->windows.capturing);
    }

    // The statuses and buttons a capture goes through, and the pointer held on the
    // panel (not centred) while the client is asked for its text.
    void captureSteps()
    {
        // The new letter takes the number after IncomingUpper: 4 gives ~in005.bby, and the counter
        // then stands at 5.
        store::Batch.IncomingUpper = 4;
        clientCopies(f->windowSystem, QStringLiteral("Letter"));
        QCOMPARE(capture(), client::Capture::State::Done);
        // The whole log is compared, so an extra status or a changed order fails too. "capturing
        // 0" has to come after the saved status.
        QCOMPARE(f->windows.log,
            (QStringList { "status Receiving document...", "capturing 1", "status Copying Mail...",
                "status Document saved to disk!", "capturing 0" }));
        QCOMPARE(
            f->windowSystem.pointerCalls, (QStringList { "clip 300,400,452,464", "release clip" }));
        QCOMPARE(store::Batch.IncomingUpper, 5);
        QVERIFY(f->exists("~in005.bby"));
        // The clipboard has to be emptied before the client is asked, or text left there earlier
        // could pass for the letter.
        QCOMPARE(f->windowSystem.calls.first(), QStringLiteral("clear clipboard"));
    }

    // A client that never puts text on the clipboard: a pass every PassMs, not a
    // loop that hammers the client with keys, until Cancel, or until the capture
    // gives up with its message. Nothing is written either way, and IncomingUpper
    // is what it was.
    void noText_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("cancel-pressed") << true;
        QTest::newRow("gives-up-after-its-bound") << false;
    }
    void noText()
    {
        QFETCH(bool, cancelled);
        store::Batch.IncomingUpper = 1;
        // The timer fires inside the event loop that capture() runs while waiting, so the running
        // capture is looked up then and not now, when there is none. At 600 ms it comes before the
        // 900 ms limit.
        if (cancelled)
            QTimer::singleShot(600, [] { client::runningCapture()->cancel(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(capture(900),
            cancelled ? client::Capture::State::Cancelled : client::Capture::State::NoText);
        const double seconds = double(clock.elapsed()) / 1000;
        const auto presses = f->windowSystem.keys.count(QStringLiteral("(^A)(^C)"));
        // The ceiling follows the measured time, so a slow machine is allowed its extra passes.
        // With a PassMs of 250, 1000 ms would allow 1000 / 250 + 2 = 6 presses. The floor of 2
        // shows that the capture asks again after an empty pass.
        QVERIFY2(presses >= 2 && presses <= seconds * 1000 / client::Capture::PassMs + 2,
            qPrintable(QString::number(presses)));
        QCOMPARE(
            f->boxes.texts(), cancelled ? QStringList() : QStringList { client::NoTextFromClient });
        QCOMPARE(store::Batch.IncomingUpper, 1);
        QVERIFY(!f->exists("~in002.bby"));
        QCOMPARE(f->windows.status, QStringLiteral("Postlyne! - Jo Writer"));
        QVERIFY(!f->windows.capturing);
        QVERIFY(!f->windowSystem.clip);
    }

    // The client goes away before the capture or between its passes (killed, or
    // closed by the user), or is replaced by a new copy under the same caption: the
    // capture ends within a pass, starts no client, sends no key to another window,
    // and the session ends with the message, the panel closed.
    void clientGoesAway_data()
    {
        QTest::addColumn<int>("killAfterPasses");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("gone-before-the-capture") << 0 << false;
        QTest::newRow("killed-between-passes") << 2 << false;
        QTest::newRow("a-new-client-under-the-same-caption") << 2 << true;
    }
    void clientGoesAway()
    {
        QFETCH(int, killAfterPasses);
        QFETCH(bool, restarted);
        store::Batch.IncomingUpper = 3;
        const platform::ScriptedWindow newClient { 8, QStringLiteral("AOL Frame"),
            QStringLiteral("America Online"), false, ClientFixture::ClientRect };
        // If the capture did start a client, this window would appear and look usable. The rows
        // therefore tell a capture that ends from one that quietly restarts the client.
        f->windowSystem.windowOnStart = newClient;
        auto kill = [&](platform::RecordingWindowSystem& ws) {
            ws.windows.clear();
            if (restarted)
                ws.windows << newClient;
        };
        if (killAfterPasses == 0)
            kill(f->windowSystem);
        int passes = 0;
        // The index into the recorded calls from which no key may follow. -1 means that the kill
        // has not happened yet, and the check further down rejects it before it is used with
        // mid().
        qsizetype killedAt = killAfterPasses == 0 ? 0 : -1;
        f->windowSystem.onKeys = [&](platform::RecordingWindowSystem& ws, const QString& keys) {
            // Only copy requests are counted, and the equality makes the kill happen once. With
            // killAfterPasses at 0 it never matches, since the first count is already 1; that row
            // has killed the client beforehand.
            if (keys == QLatin1String("(^A)(^C)") && ++passes == killAfterPasses) {
                kill(ws);
                killedAt = ws.calls.size();
            }
        };
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(capture(), client::Capture::State::ClientGone);
        // One second of slack on top of the passes let through: a killAfterPasses of 2 allows 1000
        // + 2 * PassMs.
        QVERIFY(clock.elapsed() < 1000 + killAfterPasses * client::Capture::PassMs);
        QVERIFY(killedAt >= 0);
        QVERIFY(f->windowSystem.calls.mid(killedAt).filter(QRegularExpression("^keys ")).isEmpty());
        QVERIFY(f->windowSystem.started.isEmpty());
        QCOMPARE(store::Batch.IncomingUpper, 3);
        QCOMPARE(f->boxes.texts(), QStringList { client::ClientClosedText });
        QVERIFY(f->windows.log.contains(QStringLiteral("close panel")));
        QVERIFY(f->windows.log.contains(QStringLiteral("show main")));
        QVERIFY(!f->windowSystem.clip);
    }

    void diskErrors_data()
    {
        // "written" tells whether the letter is on disk in the end, "ended" whether the error ends
        // the program. Rows without answers script no reply to their message box.
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("ended");
        const QString protectedText = client::CaptureWriteProtected;
        const QString notReady = config::InsertArchiveDiskText;
        QTest::newRow("disk-full")
            << 61 << QList<Answer> {} << QStringList { config::DiskFullShutDownText } << false
            << false;
        QTest::newRow("write-protected-cancel") << 70 << QList<Answer> { Answer::Cancel }
                                                << QStringList { protectedText } << false << false;
        QTest::newRow("write-protected-retry") << 70 << QList<Answer> { Answer::Retry }
                                               << QStringList { protectedText } << true << false;
        QTest::newRow("not-ready-cancel")
            << 71 << QList<Answer> { Answer::Cancel } << QStringList { notReady } << false << false;
        QTest::newRow("not-ready-retry")
            << 71 << QList<Answer> { Answer::Retry } << QStringList { notReady } << true << false;
        QTest::newRow("archive-directory-gone-is-a-disk-taken-out")
            << 76 << QList<Answer> { Answer::Cancel } << QStringList { notReady } << false << false;
        QTest::newRow("other-error-ends")
            << 75 << QList<Answer> {}
            << QStringList { "Unexpected Error # 75 in GetMail. Shutting down." } << false << true;
    }
    void diskErrors()
    {
        QFETCH(int, error);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, written);
        QFETCH(bool, ended);
        // The faulty file system works on a reference to the real one, so the real one is declared
        // first and destroyed last.
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        // The retry rows expect the letter to be written, so the fault must be gone by the second
        // attempt.
        faulty.fail(Op::WriteAtomic, error, QString(), 1, false);
        platform::setFiles(&faulty);
        for (Answer a : answers)
            f->boxes.script({ a });
        store::Batch.IncomingUpper = 2;
        clientCopies(f->windowSystem, QStringLiteral("Letter"));
        bool programEnded = false;
        // The end of the program reaches the test as an exception; catching it lets the row check
        // the message shown beforehand.
        try {
            capture();
        } catch (const platform::ProgramEnded&) {
            programEnded = true;
        }
        QCOMPARE(programEnded, ended);
        QCOMPARE(f->boxes.texts(), messages);
        QCOMPARE(f->boxes.shown().first().title, config::ProgramTitle);
        if (ended)
            return;
        QCOMPARE(f->exists("~in003.bby"), written);
        QCOMPARE(store::Batch.IncomingUpper, written ? 3 : 2);
        QCOMPARE(f->windows.status, written ? client::SavedText : client::idleStatusText());
        QVERIFY(!f->windows.capturing);
    }

    // A real full disk and a real read-only disk, in a private mount namespace.
    void realDisks_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("mount");
        QTest::addColumn<QString>("message");
        QTest::newRow("full-tmpfs")
            << QByteArray("full")
            << "mount -t tmpfs -o size=64k,nr_inodes=32 tmpfs \"$POSTLYNE_CLIENT_DIR\""
            << config::DiskFullShutDownText;
        // The directory is first bound onto itself to become a mount of its own. The remount can
        // then make that mount alone read-only, while the tmpfs around it stays writable.
        QTest::newRow("read-only-bind")
            << QByteArray("readonly")
            << "mount -t tmpfs tmpfs \"$POSTLYNE_CLIENT_DIR\" && mkdir \"$POSTLYNE_CLIENT_DIR/a\""
               " && mount --bind \"$POSTLYNE_CLIENT_DIR/a\" \"$POSTLYNE_CLIENT_DIR/a\""
               " && mount -o remount,bind,ro \"$POSTLYNE_CLIENT_DIR/a\""
            << client::CaptureWriteProtected;
    }
    void realDisks()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, mount);
        QFETCH(QString, message);
        const QJsonObject result = runChild(scenario, mount);
        if (result.isEmpty())
            QSKIP("no private mount namespace here (unshare -rm)");
        QCOMPARE(result.value("messages").toArray().toVariantList(), QVariantList { message });
        // -1 means no letter has been counted; the first one saved would make it 0.
        QCOMPARE(result.value("incomingUpper").toInt(), -1);
        QCOMPARE(result.value("letterFiles").toInt(), 0);
        // A write that fails must not leave its temporary file behind either.
        QCOMPARE(result.value("temporaryFiles").toInt(), 0);
        QCOMPARE(result.value("status").toString(), client::idleStatusText());
    }

    // ---- the incoming half of FinishSession

    void finishIncoming_data()
    {
        // "processed" and "upper" are the numbers of the last letter dealt with and the last one
        // captured, so the new letters are processed + 1 to upper: 4 and 7 give 5, 6 and 7.
        // "archived" lists the expected letters' digits in archive order.
        QTest::addColumn<int>("processed");
        QTest::addColumn<int>("upper");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QByteArray>("archived");
        QTest::newRow("three-captures-archived-in-order")
            << 4 << 7 << true << QStringList { "enable next", "show read" } << QByteArray("567");
        QTest::newRow("not-archived-still-processed")
            << 4 << 7 << false << QStringList { "enable next", "show read" } << QByteArray();
        QTest::newRow("one-letter-in-all-no-next")
            << -1 << 0 << true << QStringList { "show read" } << QByteArray("0");
        QTest::newRow("nothing-captured-shows-old-mail")
            << 2 << 2 << true << QStringList { "show read" } << QByteArray();
        QTest::newRow("no-mail-at-all") << -1 << -1 << true << QStringList {} << QByteArray();
    }
    void finishIncoming()
    {
        QFETCH(int, processed);
        QFETCH(int, upper);
        QFETCH(bool, archive);
        QFETCH(QStringList, log);
        QFETCH(QByteArray, archived);
        config::User.ArchiveIncoming = archive;
        store::Batch.IncomingProcessed = processed;
        store::Batch.IncomingUpper = upper;
        store::enlargeIncomingFlags();
        // Each letter carries its own number so that the archive's order can be read back. The
        // checks below read a single digit, so "upper" must stay below 10.
        for (int n = 0; n <= upper; ++n)
            QVERIFY(f->put(store::incomingFileName(n),
                QByteArray("Letter ") + QByteArray::number(n) + "\r\n"));
        store::Batch.IncomingUpper = processed;
        store::enlargeIncomingFlags();
        store::Batch.IncomingUpper = upper;

        client::finishIncomingMail(archive::archiveTime());

        QCOMPARE(f->windows.log, log);
        QCOMPARE(store::Batch.IncomingProcessed, upper);
        QCOMPARE(store::Batch.IncomingArchived.size(), upper + 1);
        QByteArray order;
        const QByteArray contents = f->contents("in.arc");
        // "Letter " is seven characters long, so the digit stands at at + 7. Letters 5, 6 and 7
        // archived in turn give "567"; an archive without letters gives an empty string.
        for (int at = contents.indexOf("Letter "); at >= 0;
             at = contents.indexOf("Letter ", at + 1))
            order += contents.at(at + 7);
        QCOMPARE(order, archived);
        // A flag is set for exactly the letters that went into the archive. In the first row 0 to
        // 4 stay false although their files exist.
        for (int n = 0; n <= upper; ++n)
            QCOMPARE(store::Batch.IncomingArchived[n], archived.contains(char('0' + n)));
    }
};

int runGetMailTests(int argc, char** argv)
{
    GetMailTest test;
    return QTest::qExec(&test, argc, argv);
}

// The child's side of realDisks, inside the private mount: one capture into the
// mounted directory, reported as JSON.
int runGetMailChild(const QByteArray& scenario)
{
    ClientFixture fixture;
    QString dir = QString::fromLocal8Bit(qgetenv("POSTLYNE_CLIENT_DIR"));
    if (scenario == "full") {
        // Fill the disk so that the letter no longer fits.
        QFile filler(dir + QStringLiteral("/filler"));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        // QFile buffers its writes, so without the flush a full disk could go unnoticed. On the 64
        // KiB mount at most 16 blocks fit, and the 20002 bytes of the letter and its line end need
        // five free ones.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
    } else {
        // This is the directory that the mount commands made read-only. Its message box is
        // answered with Cancel, which ends the attempts to write.
        dir += QStringLiteral("/a");
        fixture.boxes.script({ Answer::Cancel });
    }
    config::User.ArchivePath = dir + QLatin1Char('/');
    clientCopies(fixture.windowSystem, QString(20000, QLatin1Char('m')));
    client::Session.ClientHwnd = ClientFixture::ClientWindow;
    client::readClientTitle();
    // No event loop runs after this call, so the report holds what GetMail did before returning.
    // That is enough because the scripted client fills the clipboard as soon as it gets the keys.
    client::GetMail();

    QJsonArray messages;
    for (const QString& text : fixture.boxes.texts())
        messages.append(text);
    const QDir archive(dir);
    QJsonObject result;
    result.insert("messages", messages);
    result.insert("incomingUpper", store::Batch.IncomingUpper);
    result.insert(
        "letterFiles", int(archive.entryList({ QStringLiteral("~in*") }, QDir::Files).size()));
    // Qt leaves names that begin with a dot out of a listing unless QDir::Hidden is given.
    result.insert("temporaryFiles",
        int(archive
                .entryList({ QLatin1String(platform::FileSystem::TempPrefix) + QLatin1Char('*') },
                    QDir::Files | QDir::Hidden)
                .size()));
    result.insert("status", fixture.windows.status);
    // runChild parses everything on standard output, so nothing else may be printed there. The
    // temporary stream writes its buffer out when it is destroyed at the end of the statement.
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact);
    return 0;
}

#include "tst_getmail.moc"

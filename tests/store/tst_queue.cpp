/*
 * Drives the outgoing queue through a fake write window and checks what AddQueue leaves behind:
 * the file, the counter, the window's record and the message boxes. The path under test runs from
 * the field check over the choice of a number and the splitting of a long address list to an
 * atomic write, with questions and retries when the write fails. Failures are first injected by a
 * wrapper around the file system, then produced for real by starting this program again as a child
 * on a full or read-only mount or under strace. The child reports in JSON on its standard output,
 * which must carry nothing else.
 */
#include "FakeWriteWindow.h"
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "config/StartUp.h"

#include "doubles/FaultyFiles.h"
#include "mailtext/ReadLetter.h"
#include "platform/Files.h"
#include "store/LetterFiles.h"
#include "store/Queue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace store;
using platform::Answer;
using platform::FaultyFileSystem;
using platform::Icon;

namespace {

// Ten-character addresses "addr00001," ... as the splitter's example uses them.
QString addresses(int count, int from = 1)
{
    QStringList list;
    // Padded to six digits, 1 gives addr000001, ten characters. With the commas, n addresses take
    // 11n - 1 characters: 28 take 307, 23 take 252 and 5 take 54.
    for (int i = from; i < from + count; ++i)
        list.append(QStringLiteral("addr%1").arg(i, 6, 10, QLatin1Char('0')));
    return list.join(QLatin1Char(','));
}

// A window with a letter that AddQueue accepts.
void fillLetter(FakeWriteWindow& window)
{
    // AddQueue needs a subject and a To text of at least three characters. The body has a bare LF
    // on purpose, so that the file shows the conversion to CRLF.
    window.subjectText = QStringLiteral("Lunch");
    window.toText = QStringLiteral("ann,bob");
    window.ccText = QStringLiteral("cy");
    window.bodyText = QStringLiteral("See you at noon.\nJo");
}

// Runs AddQueue and tells whether it ended the program.
bool addQueueEnds(FakeWriteWindow& window)
{
    // Under test, ending the program arrives as an exception, which lets a test go on and look at
    // the files. Every other exception passes through and fails the test.
    try {
        AddQueue(window);
    } catch (const platform::ProgramEnded&) {
        return true;
    }
    return false;
}

QStringList temporaryFiles(const QString& dir)
{
    // QDir::Hidden is needed for names that begin with a dot, which entryList otherwise leaves out
    // without a word.
    return QDir(dir).entryList(
        { QLatin1String(platform::FileSystem::TempPrefix) + QLatin1Char('*') },
        QDir::Files | QDir::Hidden);
}

} // namespace

// The tests share the global QueueCounter and config::User and rely on the fixture for a fresh
// start: refusals leaves the counter at 4, and firstLetterOfTheRun after it expects its letter to
// get number 0.
class QueueTest : public QObject {
    Q_OBJECT

private:
    // Built anew for each data row. It brings the scratch directory that serves as archive path,
    // the scripted message boxes and the record of program ends.
    std::unique_ptr<StoreFixture> f;

    // Starts this program again in a mount namespace of its own, after mountCommands have run
    // there, and returns the JSON that runQueueChild prints. The mounts vanish with the child. The
    // result is empty when unshare is not installed, when the mounts are not permitted or when the
    // time runs out, and the callers then skip the test.
    QJsonObject runChild(const QByteArray& scenario, const QString& mountCommands)
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            return {};
        const QString dir = f->path("mnt");
        QDir().mkpath(dir);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable carries the scenario name for runQueueChild; the next one tells it which
        // directory to work in.
        env.insert(QStringLiteral("POSTLYNE_STORE_CHILD"), QString::fromLatin1(scenario));
        env.insert(QStringLiteral("POSTLYNE_STORE_DIR"), dir);
        child.setProcessEnvironment(env);
        // With -r the user appears as root inside the namespace, which mounting requires, and -m
        // keeps the mounts private. The last two arguments are the shell's $0 and $1, so exec
        // replaces the shell with this program, but only if the mounts before && succeeded.
        child.start(unshare,
            { QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                mountCommands + QStringLiteral(" && exec \"$1\""), QStringLiteral("sh"),
                QCoreApplication::applicationFilePath() });
        // On a timeout the QProcess leaves scope here, and its destructor kills the child.
        if (!child.waitForFinished(60000))
            return {};
        // Output that is no JSON, or none at all, parses to a null document and so gives an empty
        // object.
        return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    }

private slots:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    // ---- SplitAddresses ----

    void splitAddressText_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("newTo");
        QTest::addColumn<QString>("newCc");
        QTest::addColumn<bool>("tooLong");

        // The cut falls at the last comma within the limit of 256 characters. 23 addresses take
        // 252, and the 24th would bring them to 263, so five move to CC.
        QTest::newRow("28-addresses-of-10")
            << addresses(28) << QString() << addresses(23) << addresses(5, 24) << false;
        QTest::newRow("cc-kept-in-front") << addresses(28) << "boss" << addresses(23)
                                          << QStringLiteral("boss,") + addresses(5, 24) << false;
        // The function does not ask whether a split is needed: even a,b is cut. That decision lies
        // with AddQueue, which writes the short list ann,bob whole in firstLetterOfTheRun.
        QTest::newRow("last-address-always-moves") << "a,b" << QString() << "a"
                                                   << "b" << false;
        // Without a comma there is no place to cut, so both texts stay as they are and only the
        // flag reports the length.
        QTest::newRow("no-comma-left-alone") << QString(300, QLatin1Char('x')) << "cy"
                                             << QString(300, QLatin1Char('x')) << "cy" << true;
        QTest::newRow("no-comma-short") << "ann" << QString() << "ann" << QString() << false;
        // 24 addresses in CC take 263 characters; with a comma and the five that move, 54
        // characters, it comes to 318. The split is carried out all the same, and tooLong reports
        // it.
        QTest::newRow("cc-too-long")
            << addresses(28) << addresses(24, 100) << addresses(23)
            << addresses(24, 100) + QLatin1Char(',') + addresses(5, 24) << true;
        // What follows the last comma is empty here, so the comma goes and CC gets nothing, not
        // even a separator.
        QTest::newRow("trailing-comma") << "a,b," << QString() << "a,b" << QString() << false;
    }
    void splitAddressText()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        const SplitResult split = store::splitAddressText(to, cc);
        QTEST(split.to, "newTo");
        QTEST(split.cc, "newCc");
        QTEST(split.tooLong, "tooLong");
    }

    // The window version writes both fields back even when CC ends up too long, and then tells the
    // user. An address is moved, not dropped.
    void splitAddressesWorksOnTheTarget()
    {
        QCOMPARE(addresses(28).size(), 307);
        QCOMPARE(addresses(23).size(), 252);
        FakeWriteWindow window;
        window.toText = addresses(28);
        window.ccText = addresses(24, 100);
        SplitAddresses(window);
        QCOMPARE(window.toText, addresses(23));
        QCOMPARE(window.ccText, addresses(24, 100) + QLatin1Char(',') + addresses(5, 24));
        QCOMPARE(f->boxes.texts(), QStringList { AddressListTooLong });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Information);
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
    }

    // ---- AddQueue: refusals ----

    void refusals_data()
    {
        // The third column names the field that must get the focus. With both fields empty it is
        // the subject, which shows that it is checked first.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no-subject") << QString() << "ann"
                                    << "txtSubject";
        // Two characters are still too few. The three of ann, used in other tests, are enough.
        QTest::newRow("to-of-two-characters") << "Hi"
                                              << "an"
                                              << "txtTo";
        QTest::newRow("to-of-one-character") << "Hi"
                                             << "a"
                                             << "txtTo";
        QTest::newRow("nothing") << QString() << QString() << "txtSubject";
    }
    void refusals()
    {
        QFETCH(QString, subject);
        QFETCH(QString, to);
        FakeWriteWindow window;
        window.subjectText = subject;
        window.toText = to;
        // Any value that differs from the start value will do: it shows that a refused letter uses
        // up no number.
        QueueCounter = 4;
        QVERIFY(AddQueue(window) == QueueOutcome::Cancelled);
        QTEST(window.focused, "focus");
        QCOMPARE(f->boxes.texts(),
            QStringList { QStringLiteral("America Online requires a Subject and a To address.") });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Information);
        QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::Ok);
        QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
        QCOMPARE(QueueCounter, 4);
        // The window must look as if AddQueue had not been called, so that the user can correct
        // the letter and queue it again.
        QVERIFY(window.info().QueueFile.isEmpty());
        QVERIFY(window.info().Dirty);
        QVERIFY(QDir(f->dir->path()).isEmpty());
    }

    // ---- AddQueue: writing ----

    void firstLetterOfTheRun()
    {
        FakeWriteWindow window;
        fillLetter(window);
        window.info().AttachedFile = QStringLiteral("/home/jo/menu.txt");
        QVERIFY(AddQueue(window) == QueueOutcome::GoOn);
        QVERIFY(f->boxes.shown().isEmpty());
        // The counter starts at -1 and is stepped up before use, so the first letter gets 0 and
        // the name ~o$t000.bby.
        QCOMPARE(QueueCounter, 0);
        // The record keeps the whole path and not just the name. Later calls recognise by it that
        // the letter already has a file.
        QCOMPARE(window.info().QueueFile, config::User.ArchivePath + QStringLiteral("~o$t000.bby"));
        QVERIFY(!window.info().Dirty);
        QVERIFY(!window.minimised); // the callers minimise
        QCOMPARE(f->contents("~o$t000.bby"),
            QByteArray("Subj:  Lunch\r\nDate:  12/22/2026 11:00:00\r\nFrom: Jo Writer\r\nTo: "
                       "ann,bob\r\nCC: cy\r\n"
                       "Attached File: /home/jo/menu.txt\r\n\r\nSee you at noon.\r\nJo\r\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(window.info().QueueFile).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(temporaryFiles(f->dir->path()).isEmpty());
    }

    // The file belongs to the window once it is queued: queueing again overwrites it and takes no
    // new number. Otherwise an edited letter would be sent twice, once in its old form.
    void queueingAgainReusesTheName()
    {
        FakeWriteWindow first;
        fillLetter(first);
        FakeWriteWindow second;
        fillLetter(second);
        AddQueue(first);
        AddQueue(second);
        QCOMPARE(QueueCounter, 1);
        second.bodyText = QStringLiteral("changed");
        // AddQueue cleared the flag, so the change above is marked by hand, as editing would.
        second.info().Dirty = true;
        QVERIFY(AddQueue(second) == QueueOutcome::GoOn);
        QCOMPARE(QueueCounter, 1);
        QCOMPARE(second.info().QueueFile, config::User.ArchivePath + QStringLiteral("~o$t001.bby"));
        QVERIFY(!second.info().Dirty);
        QVERIFY(f->contents("~o$t001.bby").endsWith("\r\n\r\nchanged\r\n"));
        // Hidden files are counted too, so a temporary file left by any of the three writes would
        // show up here.
        QCOMPARE(QDir(f->dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void queuedLetterReadsBack()
    {
        FakeWriteWindow window;
        fillLetter(window);
        window.bodyText.clear(); // a letter without text must survive the queue
        AddQueue(window);
        QCOMPARE(
            mailtext::readLetterFile(window.info().QueueFile, mailtext::LetterSource::OwnQueueFile),
            0);
        QCOMPARE(CurrentLetter.Subject, QStringLiteral("Lunch"));
        QCOMPARE(CurrentLetter.To, QStringLiteral("ann,bob"));
        QCOMPARE(CurrentLetter.From, QStringLiteral("Jo Writer"));
        // The file ends with three CRLFs in a row: the last header line's, the empty line and the
        // one after the empty text. The reader takes what follows the empty line as the body, so
        // that last CRLF comes back.
        QCOMPARE(CurrentLetter.Body, QStringLiteral("\r\n"));
    }

    // AddQueue splits in the window itself before it builds the file, so the window and the file
    // agree afterwards. CC was empty, so the five moved addresses stand there without a leading
    // comma.
    void longToIsSplitBeforeWriting()
    {
        FakeWriteWindow window;
        fillLetter(window);
        window.toText = addresses(28);
        window.ccText.clear();
        AddQueue(window);
        QCOMPARE(window.toText, addresses(23));
        QCOMPARE(window.ccText, addresses(5, 24));
        const QByteArray file = f->contents("~o$t000.bby");
        QVERIFY(file.contains("\r\nTo: " + addresses(23).toLatin1()
            + "\r\nCC: " + addresses(5, 24).toLatin1() + "\r\n"));
    }

    // ---- AddQueue: the numbers ----

    void pastNumber999TheLowestFreeNumberIsTaken()
    {
        FakeWriteWindow held;
        // Number 0 is taken only by this open window and number 1 only by a file on disk. The
        // search has to look at both places to arrive at 2.
        held.info().QueueFile = archiveFile(queueFileName(0)); // queued, its file not written yet
        QVERIFY(f->put(queueFileName(1), "a letter"));
        QueueCounter = 999;
        FakeWriteWindow window;
        fillLetter(window);
        QVERIFY(AddQueue(window) == QueueOutcome::GoOn);
        QCOMPARE(window.info().QueueFile, archiveFile(QStringLiteral("~o$t002.bby")));
        // The counter stays at its limit, so the next letter searches for the lowest free number
        // again.
        QCOMPARE(QueueCounter, 999);
        QCOMPARE(f->contents("~o$t001.bby"), QByteArray("a letter"));
    }

    void the1001stLetterIsRefusedAndNothingIsLost()
    {
        // Each file holds its own number, so an overwritten letter would be noticed by its
        // content.
        for (int n = 0; n <= 999; ++n)
            QVERIFY(f->put(queueFileName(n), QByteArray::number(n)));
        QueueCounter = 999;
        FakeWriteWindow window;
        fillLetter(window);
        // Long enough to be split, which shows that the refusal for want of a number comes before
        // any change to the window.
        window.toText = addresses(28);
        QVERIFY(AddQueue(window) == QueueOutcome::Cancelled);
        QCOMPARE(f->boxes.texts(), QStringList { QueueIsFull });
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
        QVERIFY(window.info().QueueFile.isEmpty());
        QVERIFY(window.info().Dirty);
        QCOMPARE(window.toText, addresses(28)); // not split either
        QCOMPARE(QDir(f->dir->path()).entryList(QDir::Files).size(), 1000);
        QCOMPARE(f->contents("~o$t999.bby"), QByteArray("999"));
    }

    // The reverse of queueFileName, but wider: it ignores case and accepts more than three digits.
    // -1 stands for a name that is no queue file with a number.
    void queueNumberOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::newRow("000") << "~o$t000.bby" << 0;
        QTest::newRow("042") << "~o$t042.bby" << 42;
        QTest::newRow("upper-case") << "~O$T007.BBY" << 7;
        QTest::newRow("four-digits") << "~o$t1234.bby" << 1234;
        QTest::newRow("letters") << "~o$tabc.bby" << -1;
        QTest::newRow("no-digits") << "~o$t.bby" << -1;
        QTest::newRow("incoming") << "~in000.bby" << -1;
        // A number too large for an int is held at the largest int and not refused, so it still
        // counts as a number far beyond 999.
        QTest::newRow("huge") << "~o$t99999999999999.bby" << std::numeric_limits<int>::max();
    }
    void queueNumberOf()
    {
        QFETCH(QString, name);
        // Qualified because this slot has the same name and would hide the function.
        QTEST(store::queueNumberOf(name), "number");
    }

    // Restored files that do not run 000, 001, 002 ... are never named again.
    void numberingContinuesAboveTheRestoredFiles()
    {
        // The files hold the numbers 0, 2 and 5; the name with abc yields -1 and cannot raise the
        // counter.
        for (const char* name : { "~o$t000.bby", "~o$t002.bby", "~o$t005.bby", "~o$tabc.bby" })
            QVERIFY(f->put(QString::fromLatin1(name), "x"));
        FakeWriteWindow restoredA;
        restoredA.info().QueueFile = archiveFile(QStringLiteral("~o$t000.bby"));
        FakeWriteWindow restoredB;
        restoredB.info().QueueFile
            = archiveFile(QStringLiteral("~o$t007.bby")); // its file is gone meanwhile
        QueueCounter = 2; // one step per restored file, as the restore counts
        continueQueueNumbering();
        // The largest of the counter (2), the files (5) and the open windows (7) wins. Counting on
        // from 2 would give the next letters 003, 004 and then 005, which exists.
        QCOMPARE(QueueCounter, 7);
        QCOMPARE(takeQueueNumber(), 8);

        resetMailState();
        continueQueueNumbering();
        // After the reset the counter is -1 and restoredB's 007 no longer counts, although the
        // object still exists, so the highest file on disk, 005, decides.
        QCOMPARE(QueueCounter, 5);
    }

    // What an interrupted atomic write left goes at start-up, however young: the single
    // instance rules out a running copy whose write it could be.
    void temporaryFilesAreCleaned()
    {
        const QString stale
            = QLatin1String(platform::FileSystem::TempPrefix) + QStringLiteral("1a2b");
        const QString fresh
            = QLatin1String(platform::FileSystem::TempPrefix) + QStringLiteral("3c4d");
        QVERIFY(f->put(stale, "half a letter"));
        QVERIFY(f->put(fresh, "being written"));
        QVERIFY(f->put(QStringLiteral("~o$t000.bby"), "letter"));
        // Close to the prefix but not the same, so it has to stay: the cleaning goes by the exact
        // prefix, not by a similar name.
        QVERIFY(f->put(QStringLiteral("postlyne-tmp-notours"), "the user's"));
        // setFileTime works only on an open file, hence the open and close around it. The file
        // becomes an hour old while the other stays new, and both must go.
        QFile old(f->path(stale));
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(
            QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        old.close();
        config::removeTemporaryFiles(config::User.ArchivePath);
        QVERIFY(temporaryFiles(f->dir->path()).isEmpty());
        QCOMPARE(f->contents("~o$t000.bby"), QByteArray("letter"));
        QCOMPARE(f->contents("postlyne-tmp-notours"), QByteArray("the user's"));
        config::removeTemporaryFiles(f->path("missing/")); // a missing directory is no error
    }

    // ---- AddQueue: failures ----

    void failures_data()
    {
        // A row gives the error of the atomic write, whether it stays or passes, the answers to
        // the questions, the boxes expected in order, and whether the program ends. When a row
        // does not end the program, the fault passes, so that the retry can succeed.
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("ends");

        const QString writeProtected = config::WriteProtectedText;
        const QString quitWriteProtected = config::QuitOverWriteProtectionText;
        const QString noDisk = config::InsertArchiveDiskText;
        const QString quitNoDisk = config::QuitOverMissingDiskText;
        const QString shuttingDown = config::ShuttingDown;

        QTest::newRow("write-protected-retry") << 70 << false << QList<Answer> { Answer::Retry }
                                               << QStringList { writeProtected } << false;
        // Cancel leads to the question whether to quit, and No there leads back to another
        // attempt, which succeeds because the fault has passed.
        QTest::newRow("write-protected-cancel-then-no-retries")
            << 70 << false << QList<Answer> { Answer::Cancel, Answer::No }
            << QStringList { writeProtected, quitWriteProtected } << false;
        // Yes to the second question ends the program, after a third box that announces it.
        QTest::newRow("write-protected-quit")
            << 70 << true << QList<Answer> { Answer::Cancel, Answer::Yes }
            << QStringList { writeProtected, quitWriteProtected, shuttingDown } << true;
        QTest::newRow("disk-missing-retry")
            << 71 << false << QList<Answer> { Answer::Retry } << QStringList { noDisk } << false;
        QTest::newRow("disk-missing-quit")
            << 71 << true << QList<Answer> { Answer::Cancel, Answer::Yes }
            << QStringList { noDisk, quitNoDisk, shuttingDown } << true;
        // A full disk is not put to the user as a question: one box, no answer, and the program
        // ends.
        QTest::newRow("disk-full") << 61 << true << QList<Answer> {}
                                   << QStringList { config::DiskFullShutDownText } << true;
        // An error number without a case of its own gets the general text with the number and the
        // routine's name in it.
        QTest::newRow("unlisted-error")
            << 75 << true << QList<Answer> {}
            << QStringList { QStringLiteral("Unexpected Error # 75 in AddQueue. Shutting down.") }
            << true;
    }
    void failures()
    {
        QFETCH(int, error);
        QFETCH(bool, persistent);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, messages);
        QFETCH(bool, ends);

        std::unique_ptr<platform::FileSystem> real = platform::createPosixFileSystem();
        FaultyFileSystem faulty(*real);
        // From here on the store's file calls go through the wrapper, which hands them to the real
        // file system until a fault is set.
        platform::setFiles(&faulty);
        // A letter queued before: a failed new write must leave it whole.
        FakeWriteWindow window;
        fillLetter(window);
        // No fault is set yet, so this write succeeds and gives the window its file, the one the
        // failing write below has to replace.
        AddQueue(window);
        const QByteArray before = f->contents("~o$t000.bby");
        window.bodyText = QStringLiteral("the new text");
        window.info().Dirty = true;

        faulty.fail(FaultyFileSystem::Op::WriteAtomic, error, QString(), 1, persistent);
        // Each answer is scripted on its own, one for each box that asks. The closing boxes need
        // none.
        for (Answer a : answers)
            f->boxes.script({ a });
        QCOMPARE(addQueueEnds(window), ends);
        QCOMPARE(f->boxes.texts(), messages);
        QCOMPARE(f->process.endCount, ends ? 1 : 0);
        for (const platform::MessageBox& box : f->boxes.shown()) {
            QCOMPARE(box.title, config::MsgTitle);
            if (box.text == config::DiskFullShutDownText || box.text.contains(config::ShuttingDown))
                QCOMPARE(box.icon, Icon::Stop);
        }
        // When the program ends, the old file must be unchanged and the letter still marked as
        // changed. Otherwise the retry must have written the new text and cleared the mark.
        if (ends) {
            QCOMPARE(f->contents("~o$t000.bby"), before);
            QVERIFY(window.info().Dirty);
        } else {
            QVERIFY(f->contents("~o$t000.bby").endsWith("the new text\r\n"));
            QVERIFY(!window.info().Dirty);
        }
    }

    void missingArchiveDirectory()
    {
        // A path whose directory was never created gives 76 and not the missing-disk error 71, so
        // there is no question about a disk and the program ends at once.
        config::User.ArchivePath = f->path("gone/");
        FakeWriteWindow window;
        fillLetter(window);
        QVERIFY(addQueueEnds(window));
        QCOMPARE(f->boxes.texts(),
            QStringList { QStringLiteral("Unexpected Error # 76 in AddQueue. Shutting down.") });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Stop);
    }

    // A real full disk: a tmpfs of 64 KB in a private mount namespace, filled up.
    void realFullDisk()
    {
        // The child fills the small file system until nothing more fits and then tries to replace
        // a letter by one of 20000 characters.
        const QJsonObject result = runChild("fulldisk",
            QStringLiteral(
                "mount -t tmpfs -o size=64k,nr_inodes=32 tmpfs \"$POSTLYNE_STORE_DIR\""));
        if (result.isEmpty())
            QSKIP("no private mount namespace here (unshare -rm)");
        QCOMPARE(result.value("ended").toBool(), true);
        QCOMPARE(result.value("messages").toArray().toVariantList(),
            QVariantList { config::DiskFullShutDownText });
        // The new text goes to a temporary file first, so when the space runs out the old letter
        // has not been touched. The half-written temporary file must be removed as well.
        QCOMPARE(result.value("oldLetterWhole").toBool(), true);
        QCOMPARE(result.value("temporaryFiles").toInt(), 0);
    }

    // The program killed at each step of replacing a queue file (before the data is
    // flushed, before the rename, after it): the file holds the old letter or the
    // new one, never a part, and what is left over is no letter file.
    void killedWhileReplacingAQueueFile_data()
    {
        // Each row is a strace rule that kills the child as it enters the given call. The rows
        // rely on the order fsync of the data, rename, second fsync. One more fsync before the
        // rename, in the write or in the child's preparation, would shift the count and make
        // after-rename strike too early.
        QTest::addColumn<QString>("injection");
        QTest::addColumn<bool>("newLetter");
        QTest::newRow("before-flush") << "fsync:signal=SIGKILL:when=1" << false;
        // All three calls are listed because it depends on the C library and the platform which of
        // them carries out a rename.
        QTest::newRow("before-rename")
            << "rename,renameat,renameat2:signal=SIGKILL:when=1" << false;
        // At the second fsync the new name is already in place, so a reader finds the new letter.
        QTest::newRow("after-rename") << "fsync:signal=SIGKILL:when=2" << true;
    }
    void killedWhileReplacingAQueueFile()
    {
        QFETCH(QString, injection);
        QFETCH(bool, newLetter);
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POSTLYNE_STORE_CHILD"), QStringLiteral("crash"));
        env.insert(QStringLiteral("POSTLYNE_STORE_DIR"), f->dir->path());
        child.setProcessEnvironment(env);
        // -f follows the threads and child processes too, and the trace itself goes to /dev/null
        // because only the injected kill matters.
        child.start(strace,
            { QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-e"), QStringLiteral("trace=fsync,rename,renameat,renameat2"),
                QStringLiteral("-e"), QStringLiteral("inject=") + injection,
                QCoreApplication::applicationFilePath() });
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() != 0 && child.readAllStandardError().contains("ptrace"))
            QSKIP("strace cannot trace here");
        // The child prints its JSON as its last step, so any output means that the kill never
        // struck and the row would prove nothing.
        QVERIFY2(child.readAllStandardOutput().isEmpty(), "the child was not killed");

        QCOMPARE(
            mailtext::readLetterFile(f->path("~o$t000.bby"), mailtext::LetterSource::OwnQueueFile),
            0);
        // The old letter has the subject old and the new one Lunch, so subject and body together
        // tell which of the two is whole.
        QCOMPARE(
            CurrentLetter.Subject, newLetter ? QStringLiteral("Lunch") : QStringLiteral("old"));
        QCOMPARE(CurrentLetter.Body,
            newLetter ? QString(20000, QLatin1Char('n')) + QStringLiteral("\r\n")
                      : QStringLiteral("old text\r\n"));
        // A killed child cannot clean up, so a temporary file may stay behind. Its name must match
        // none of the letter patterns, or the next start would take half a letter for a real one.
        for (const QString& name : QDir(f->dir->path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name != QLatin1String("~o$t000.bby")) {
                QVERIFY(name.startsWith(QLatin1String(platform::FileSystem::TempPrefix)));
                for (const QString& pattern :
                    { QueuePattern, IncomingPattern, NextSessionPattern, RecoveryPattern })
                    QVERIFY(!platform::matchesDosPattern(name, pattern));
            }
        }
    }

    // A real write-protected disk: a read-only bind mount.
    void realReadOnlyDisk()
    {
        // The directory is bound onto itself because only a mount point can be remounted
        // read-only. Removing write permission would not do, since the child runs as root in its
        // namespace. The backslash before $t000 stops the shell from replacing it as a variable
        // inside the double quotes.
        const QJsonObject result = runChild("readonly",
            QStringLiteral(
                "mount -t tmpfs tmpfs \"$POSTLYNE_STORE_DIR\" && mkdir \"$POSTLYNE_STORE_DIR/a\""
                " && printf old > \"$POSTLYNE_STORE_DIR/a/~o\\$t000.bby\""
                " && mount --bind \"$POSTLYNE_STORE_DIR/a\" \"$POSTLYNE_STORE_DIR/a\""
                " && mount -o remount,bind,ro \"$POSTLYNE_STORE_DIR/a\""));
        if (result.isEmpty())
            QSKIP("no private mount namespace here (unshare -rm)");
        QCOMPARE(result.value("ended").toBool(), true);
        // The answers are Retry, Cancel and Yes: the first box comes twice because the retry fails
        // as well, then the question about quitting, then the closing box.
        QCOMPARE(result.value("messages").toArray().toVariantList(),
            (QVariantList { config::WriteProtectedText, config::WriteProtectedText,
                config::QuitOverWriteProtectionText, config::ShuttingDown }));
        QCOMPARE(result.value("oldLetterWhole").toBool(), true);
    }
};

// The child's side of realFullDisk and realReadOnlyDisk, inside the private mount.
int runQueueChild(const QByteArray& scenario)
{
    // The child needs the message boxes and the other doubles too, but not the fixture's
    // directory: ArchivePath is pointed at the parent's directory below.
    StoreFixture fixture;
    const QString dir = QString::fromLocal8Bit(qgetenv("POSTLYNE_STORE_DIR"));
    // A complete letter, so that the parent can read it with readLetterFile after the kill and
    // recognise it by its subject.
    const QByteArray old = "Subj:  old\r\nFrom: Jo Writer\r\nTo: ann\r\n\r\nold text\r\n";
    FakeWriteWindow window;
    fillLetter(window);
    // Much longer than the old letter, so it cannot fit into space the filler left over, and a
    // half-written file would be easy to tell from a whole one.
    window.bodyText = QString(20000, QLatin1Char('n'));
    if (scenario == "crash") {
        config::User.ArchivePath = dir + QLatin1Char('/');
        QFile letter(dir + QStringLiteral("/~o$t000.bby"));
        letter.open(QIODevice::WriteOnly);
        letter.write(old);
        letter.close();
    } else if (scenario == "fulldisk") {
        config::User.ArchivePath = dir + QLatin1Char('/');
        QFile letter(dir + QStringLiteral("/~o$t000.bby"));
        letter.open(QIODevice::WriteOnly);
        letter.write(old);
        letter.close();
        QFile filler(dir + QStringLiteral("/filler"));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'f');
        // flush hands each block to the file system at once. Without it QFile could keep a block
        // in its buffer and the loop would not notice in time that the disk is full.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // No answers, because the box for a full disk asks nothing.
        fixture.boxes.script({});
    } else {
        config::User.ArchivePath = dir + QStringLiteral("/a/");
        // The mount commands have already put the old file into this directory, since nothing can
        // be written there any more.
        fixture.boxes.script({ Answer::Retry, Answer::Cancel, Answer::Yes });
    }
    // With QueueFile set, AddQueue takes the letter for one already queued and replaces this file
    // instead of taking a new number.
    window.info().QueueFile = config::User.ArchivePath + QStringLiteral("~o$t000.bby");
    QFile queued(window.info().QueueFile);
    queued.open(QIODevice::ReadOnly);
    const QByteArray before = queued.readAll();
    queued.close();

    QJsonObject result;
    // In the crash scenario the process dies inside this call, and nothing below it runs.
    result.insert("ended", addQueueEnds(window));
    result.insert("messages", QJsonArray::fromStringList(fixture.boxes.texts()));
    QFile after(config::User.ArchivePath + QStringLiteral("~o$t000.bby"));
    after.open(QIODevice::ReadOnly);
    const QByteArray now = after.readAll();
    // An unreadable file gives empty bytes both before and after, which would compare as equal, so
    // an empty start does not count as whole.
    result.insert("oldLetterWhole", !before.isEmpty() && now == before);

    result.insert("temporaryFiles", int(temporaryFiles(config::User.ArchivePath).size()));
    // The parent parses all of standard output as one JSON object, so any other text printed there
    // would make its result empty and the test would be skipped.
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

// Called by a program with its own main, which can also start runQueueChild instead. That is how
// the child processes above use the same executable.
int runQueueTests(int argc, char** argv)
{
    QueueTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_queue.moc"

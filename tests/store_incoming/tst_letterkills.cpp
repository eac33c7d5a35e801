// The program killed between any two file operations of keeping mail for the
// next session or of the start-up recovery: after the next start every letter is
// there exactly once.
#include "Fixture.h"

#include "StraceKills.h"

#include "store/Incoming.h"
#include "store/Recovery.h"

#include "config/StartUp.h"
#include "doubles/KillingFiles.h"
#include "doubles/PowerLossFiles.h"
#include "store/LetterFiles.h"

#include <QRandomGenerator>

using platform::Answer;

namespace {

using platform::KillingFileSystem;
using Killed = KillingFileSystem::Killed;

// The letters of the directory: the contents of every letter file, sorted.
QStringList letters(const ArchiveDirFixture& fx)
{
    QStringList out;
    for (const QString& entry : fx.listing()) {
        if (entry.startsWith(QLatin1String("~in")))
            out << entry.section(QLatin1Char('='), 1);
    }
    out.sort();
    return out;
}

// A fresh start: the mail state from scratch, Yes to the recovery question.
void restart(ArchiveDirFixture& fx)
{
    store::resetMailState();
    fx.boxes.script({ Answer::Yes });
    config::lookForLeftoverMail({ [] {}, store::RecoverMail, store::OldInMail });
}

// After a start every letter is an incoming file, numbered 000 to IncomingUpper.
void verifyBatch(const ArchiveDirFixture& fx, int count)
{
    QStringList names;
    for (const QString& entry : fx.listing())
        names << entry.section(QLatin1Char('='), 0, 0);
    QStringList expected;
    for (int n = 0; n < count; ++n)
        expected << QStringLiteral("~in%1.bby").arg(n, 3, 10, QLatin1Char('0'));
    QCOMPARE(names, expected);
    QCOMPARE(store::Batch.IncomingUpper, count - 1);
}

} // namespace

class TestLetterKills : public QObject {
    Q_OBJECT

private slots:
    // Quitting with "Save this incoming mail for next session?" answered Yes:
    // the renames, then the deletion of the incoming files left.
    void killWhileKeepingMail()
    {
        for (int killAt = 1;; ++killAt) {
            ArchiveDirFixture fx;
            KillingFileSystem killing(*fx.posix);
            platform::setFiles(&killing);
            for (int n = 0; n < 4; ++n)
                fx.write(QStringLiteral("~in%1.bby").arg(n, 3, 10, QLatin1Char('0')),
                    "L" + QByteArray::number(n));
            store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 3;
            store::enlargeIncomingFlags();
            store::Batch.IncomingDeleted[1] = true;
            store::Batch.IncomingArchived[2] = true;
            killing.killAt = killAt;
            bool killed = false;
            try {
                store::SaveIncomingForNextSession();
                config::deleteSessionIncomingFiles();
            } catch (const Killed&) {
                killed = true;
            }
            killing.killAt = 0;
            restart(fx);
            const QStringList got = letters(fx);
            // The letter marked for deletion may survive a kill before its deletion; no other
            // change.
            if (got.contains(QStringLiteral("L1")))
                QCOMPARE(got, QStringList({ "L0", "L1", "L2", "L3" }));
            else
                QCOMPARE(got, QStringList({ "L0", "L2", "L3" }));
            verifyBatch(fx, int(got.size()));
            if (!killed) {
                QCOMPARE(got, QStringList({ "L0", "L2", "L3" }));
                QVERIFY(killAt > 4);
                break;
            }
        }
    }

    // The start-up of the Part's example, killed at every step, then started again.
    void killWhileRecovering_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::newRow("kept-and-crashed") << QStringList { "~in$n000.bby=K0", "~in$a001.bby=K1",
            "~in$n002.bby=K2", "~in004.bby=C4", "~in007.bby=C7" };
        QTest::newRow("with-a-stale-recovery-name")
            << QStringList { "~in000.byy=S", "~in001.bby=C1", "~in$n000.bby=K0" };
        QTest::newRow("crashed-under-their-own-numbers")
            << QStringList { "~in000.bby=C0", "~in001.bby=C1", "~in002.bby=C2" };
        QTest::newRow("crashed-shifted-by-one")
            << QStringList { "~in001.bby=C1", "~in002.bby=C2", "~in003.bby=C3" };
        // Long enough that some letters step aside to cut the chain of renames.
        QStringList chain;
        for (int n = 1; n <= 11; ++n)
            chain << QStringLiteral("~in%1.bby=C%2").arg(n, 3, 10, QLatin1Char('0')).arg(n);
        QTest::newRow("a-chain-longer-than-the-rounds") << chain;
        // The leftover under the stale letter's number steps aside to a recovery name first.
        QTest::newRow("stale-name-under-a-leftover's-number")
            << QStringList { "~in000.byy=S", "~in000.bby=C0", "~in001.bby=C1", "~in$n000.bby=K0" };
    }
    void killWhileRecovering()
    {
        QFETCH(QStringList, before);
        QStringList all;
        for (const QString& entry : before)
            all << entry.section(QLatin1Char('='), 1);
        all.sort();
        for (int killAt = 1;; ++killAt) {
            ArchiveDirFixture fx;
            KillingFileSystem killing(*fx.posix);
            platform::setFiles(&killing);
            for (const QString& entry : before)
                fx.write(entry.section(QLatin1Char('='), 0, 0),
                    entry.section(QLatin1Char('='), 1).toLatin1());
            killing.killAt = killAt;
            bool killed = false;
            try {
                restart(fx);
            } catch (const Killed&) {
                killed = true;
            }
            killing.killAt = 0;
            if (killed)
                restart(fx);
            QCOMPARE(letters(fx), all);
            verifyBatch(fx, int(all.size()));
            if (!killed)
                break;
        }
    }
};

// A power loss at any point of the start-up's recovery, on a file system that keeps no
// order of directory changes, and again at any point of the start that follows: after
// one more start every letter is there exactly once, numbered without gaps.
class TestLetterPowerLoss : public QObject {
    Q_OBJECT

    using Image = platform::PowerLossFileSystem::Image;

    static QStringList lettersOf(const Image& image)
    {
        QStringList out;
        for (auto it = image.cbegin(); it != image.cend(); ++it) {
            if (it.key().startsWith(QLatin1String("~in")))
                out << QString::fromLatin1(it.value());
        }
        out.sort();
        return out;
    }

    // The states a power loss during a start on `image` can leave.
    static QVector<Image> statesOfAStart(const Image& image)
    {
        ArchiveDirFixture fx;
        for (auto it = image.cbegin(); it != image.cend(); ++it)
            fx.write(it.key(), it.value());
        platform::PowerLossFileSystem powerLoss(*fx.posix, fx.dir.path());
        platform::setFiles(&powerLoss);
        restart(fx);
        return powerLoss.crashStates();
    }

private slots:
    void powerLossWhileRecovering_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::newRow("kept-and-crashed") << QStringList { "~in$n000.bby=K0", "~in$a001.bby=K1",
            "~in$n002.bby=K2", "~in004.bby=C4", "~in007.bby=C7" };
        QTest::newRow("every-letter-shifted-by-one") << QStringList { "~in001.bby=C1",
            "~in002.bby=C2", "~in003.bby=C3", "~in004.bby=C4", "~in005.bby=C5", "~in006.bby=C6" };
        QStringList chain;
        for (int n = 1; n <= 11; ++n)
            chain << QStringLiteral("~in%1.bby=C%2").arg(n, 3, 10, QLatin1Char('0')).arg(n);
        QTest::newRow("a-chain-longer-than-the-rounds") << chain;
        QTest::newRow("shifted-then-kept")
            << QStringList { "~in001.bby=C1", "~in002.bby=C2", "~in$n000.bby=K0" };
        QTest::newRow("stale-name-under-a-leftover's-number")
            << QStringList { "~in000.byy=S", "~in000.bby=C0", "~in001.bby=C1", "~in$n000.bby=K0" };
    }
    void powerLossWhileRecovering()
    {
        QFETCH(QStringList, before);
        Image first;
        for (const QString& entry : before)
            first.insert(entry.section(QLatin1Char('='), 0, 0),
                entry.section(QLatin1Char('='), 1).toLatin1());
        const QStringList all = lettersOf(first);
        int states = 0;
        for (const Image& afterFirst : statesOfAStart(first)) {
            for (const Image& afterSecond : statesOfAStart(afterFirst)) {
                ++states;
                ArchiveDirFixture fx;
                for (auto it = afterSecond.cbegin(); it != afterSecond.cend(); ++it)
                    fx.write(it.key(), it.value());
                restart(fx);
                QVERIFY2(letters(fx) == all,
                    qPrintable(QStringLiteral("after %1, then %2: %3")
                                   .arg(QStringList(afterFirst.keys()).join(' '),
                                       QStringList(afterSecond.keys()).join(' '),
                                       fx.listing().join(' '))));
                verifyBatch(fx, int(all.size()));
            }
        }
        qInfo("%d states", states);
    }

    // Odd mixes of leftovers, recovery names and kept letters, each with a power loss at
    // every point of its start: a fixed series of random layouts.
    void powerLossOnRandomLayouts()
    {
        QRandomGenerator random(26);
        int states = 0;
        for (int layout = 0; layout < 40; ++layout) {
            Image before;
            const int count = 2 + int(random.bounded(7));
            for (int i = 0; i < count; ++i) {
                const int number = int(random.bounded(12));
                const quint32 kind = random.bounded(4);
                const QString name = kind == 0 ? store::recoveryFileName(number)
                    : kind == 1 ? QStringLiteral("~in$n%1.bby").arg(number, 3, 10, QLatin1Char('0'))
                                : store::incomingFileName(number);
                before.insert(name, "L" + QByteArray::number(i));
            }
            const QStringList all = lettersOf(before);
            for (const Image& state : statesOfAStart(before)) {
                ++states;
                ArchiveDirFixture fx;
                for (auto it = state.cbegin(); it != state.cend(); ++it)
                    fx.write(it.key(), it.value());
                restart(fx);
                QVERIFY2(letters(fx) == all,
                    qPrintable(
                        QStringLiteral("%1, power lost at %2: %3")
                            .arg(QStringList(before.keys()).join(' '),
                                QStringList(state.keys()).join(' '), fx.listing().join(' '))));
                verifyBatch(fx, int(all.size()));
            }
        }
        qInfo("%d states", states);
    }
};

// The same on the real file layer: a child process runs the step and is killed
// with SIGKILL by strace just before its Nth call of one file system call.
class TestLetterKillsOnDisk : public QObject {
    Q_OBJECT

    QString m_strace;

    static void writeLetters(const QString& dir, const QStringList& entries)
    {
        for (const QString& entry : entries) {
            QFile f(dir + QLatin1Char('/') + entry.section(QLatin1Char('='), 0, 0));
            if (!f.open(QIODevice::WriteOnly)
                || f.write(entry.section(QLatin1Char('='), 1).toLatin1()) < 0)
                qFatal("cannot write the fixture file");
        }
    }
    static QStringList lettersIn(const QString& dir, QStringList* names = nullptr)
    {
        QStringList out;
        const QStringList files
            = QDir(dir).entryList({ QStringLiteral("~in*") }, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            QFile f(dir + QLatin1Char('/') + name);
            if (f.open(QIODevice::ReadOnly))
                out << QString::fromLatin1(f.readAll());
        }
        if (names)
            *names = files;
        out.sort();
        return out;
    }
private slots:
    void initTestCase()
    {
        m_strace = stracekills::usableStrace();
        if (m_strace.isEmpty())
            QSKIP("strace is not installed or cannot trace here");
    }

    void killAtEveryCall_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("kept"); // the letters that may not be lost
        QTest::addColumn<QStringList>("spare"); // the letter that may go (marked for deletion)
        const QStringList keep { "~in000.bby=L0", "~in001.bby=L1", "~in002.bby=L2",
            "~in003.bby=L3" };
        const QStringList start { "~in$n000.bby=K0", "~in$a001.bby=K1", "~in$n002.bby=K2",
            "~in004.bby=C4", "~in007.bby=C7" };
        for (const char* call : { "renameat2", "rename", "link", "unlink" }) {
            QTest::addRow("keep-%s", call)
                << "--child-keep" << keep << call << QStringList { "L0", "L2", "L3" }
                << QStringList { "L1" };
            QTest::addRow("start-%s", call)
                << "--child-start" << start << call << QStringList { "C4", "C7", "K0", "K1", "K2" }
                << QStringList {};
        }
        QStringList chain;
        QStringList chainLetters;
        for (int n = 1; n <= 11; ++n) {
            chain << QStringLiteral("~in%1.bby=C%2")
                         .arg(n, 3, 10, QLatin1Char('0'))
                         .arg(n, 2, 10, QLatin1Char('0'));
            chainLetters << QStringLiteral("C%1").arg(n, 2, 10, QLatin1Char('0'));
        }
        for (const char* call : { "renameat2", "fsync" })
            QTest::addRow("start-long-chain-%s", call)
                << "--child-start" << chain << call << chainLetters << QStringList {};
        QTest::addRow("start-stepping-aside-renameat2")
            << "--child-start"
            << QStringList { "~in000.byy=S", "~in000.bby=C0", "~in001.bby=C1", "~in$n000.bby=K0" }
            << "renameat2" << QStringList { "C0", "C1", "K0", "S" } << QStringList {};
    }
    void killAtEveryCall()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, before);
        QFETCH(QString, call);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, spare);
        const QString self = QCoreApplication::applicationFilePath();
        for (int n = 1;; ++n) {
            QTemporaryDir dir;
            writeLetters(dir.path(), before);
            const int rc = stracekills::runKilledAt(m_strace, call, n, self, { step, dir.path() });
            // The next start, not killed.
            QCOMPARE(
                stracekills::runToEnd(self, { QStringLiteral("--child-start"), dir.path() }), 0);
            QStringList names;
            QStringList got = lettersIn(dir.path(), &names);
            for (const QString& letter : spare)
                got.removeOne(letter);
            QVERIFY2(got == kept,
                qPrintable(QStringLiteral("killed before %1 #%2: %3")
                               .arg(call)
                               .arg(n)
                               .arg(names.join(' '))));
            QStringList expectedNames;
            for (int i = 0; i < names.size(); ++i)
                expectedNames << QStringLiteral("~in%1.bby").arg(i, 3, 10, QLatin1Char('0'));
            QCOMPARE(names, expectedNames);
            if (rc != 137 || n > 50)
                break; // the step ran to its end: every call has been tried
        }
    }
};

int runLetterKillTests(int argc, char** argv)
{
    TestLetterKills t;
    TestLetterPowerLoss powerLoss;
    TestLetterKillsOnDisk onDisk;
    return QTest::qExec(&t, argc, argv) + QTest::qExec(&powerLoss, argc, argv)
        + QTest::qExec(&onDisk, argc, argv);
}

#include "tst_letterkills.moc"

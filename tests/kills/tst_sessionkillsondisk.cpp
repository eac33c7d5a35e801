// The sweep on the real file layer: a child process runs a sequence and strace kills it
// with SIGKILL just before its Nth call of one system call; a second child is the next
// start. The disk then shows the sequence not done or done, as in the sweep in-process.
#include "Sequences.h"

#include "StraceKills.h"

#include <QtTest>

using namespace stracekills;

class TestKillsOnDisk : public QObject {
    Q_OBJECT

    QString m_strace;
    int m_totalPoints = 0;
    // The disk after each sequence not run and run whole, both followed by a start.
    QHash<QString, std::pair<Disk, Disk>> m_ends;

    static QString self() { return QCoreApplication::applicationFilePath(); }

    // The disk after the sequence (killed at the nth `call`, whole when `call` is empty,
    // not run at all when n is 0) and a start; `killed` tells whether strace did kill it.
    Disk outcome(const QString& sequence, const QString& call, int n, bool& killed)
    {
        QTemporaryDir dir;
        if (runToEnd(self(), { QStringLiteral("--child-prepare"), sequence, dir.path() }) != 0)
            qWarning("the preparing child failed");
        int rc = 0;
        if (n == 0 && !call.isEmpty()) {
            rc = 137;
        } else if (call.isEmpty()) {
            rc = runToEnd(self(), { QStringLiteral("--child-run"), sequence, dir.path() });
        } else {
            rc = runKilledAt(
                m_strace, call, n, self(), { QStringLiteral("--child-run"), sequence, dir.path() });
        }
        killed = rc == 137;
        if (!killed && rc != 0)
            qWarning("the sequence's child ended with %d", rc);
        if (runToEnd(self(), { QStringLiteral("--child-start"), dir.path() }) != 0)
            qWarning("the start's child failed");
        return diskOf(dir.path());
    }

private slots:
    void initTestCase()
    {
        m_strace = usableStrace();
        if (m_strace.isEmpty())
            QSKIP("strace is not installed or cannot trace here");
    }

    void killAtEveryCall_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("call");
        const QVector<Sequence> sequences = fileSequences();
        for (int i = 0; i < sequences.size(); ++i) {
            if (!sequences[i].name.startsWith(QLatin1String("end-a-session"))
                && !sequences[i].onDiskOnly
                && sequences[i].name != QLatin1String("capture-a-letter")
                && !sequences[i].name.endsWith(QLatin1String("being-written")))
                continue;
            for (const char* call : { "write", "fsync", "rename", "renameat2", "link", "unlink" })
                QTest::addRow("%s-%s", qPrintable(sequences[i].name), call)
                    << i << QString::fromLatin1(call);
        }
    }
    void killAtEveryCall()
    {
        QFETCH(int, index);
        QFETCH(QString, call);
        const Sequence sequence = fileSequences()[index];
        bool killed = false;
        if (!m_ends.contains(sequence.name))
            m_ends.insert(sequence.name,
                { outcome(sequence.name, call, 0, killed),
                    outcome(sequence.name, QString(), 0, killed) });
        const auto& [notDone, done] = m_ends[sequence.name];
        QVERIFY(done != notDone);
        int n = 1;
        for (;; ++n) {
            const Disk got = outcome(sequence.name, call, n, killed);
            QVERIFY2(acceptable(got, notDone, done, sequence.tornAppends),
                qPrintable(QStringLiteral("killed before %1 #%2: %3")
                               .arg(call)
                               .arg(n)
                               .arg(describe(got))));
            if (!killed)
                break;
            QVERIFY2(n < 200, "the sweep does not end");
        }
        m_totalPoints += n - 1;
    }

    // The start that finds a record in a folder that has moved, killed before each of its
    // system calls of one kind: the next start finishes the end where the record lies.
    void movedFolderRecord_data()
    {
        QTest::addColumn<bool>("keepOld");
        QTest::addColumn<QString>("call");
        for (const char* call : { "write", "fsync", "renameat2", "unlink" }) {
            QTest::addRow("old-folder-gone-%s", call) << false << QString::fromLatin1(call);
            QTest::addRow("old-folder-still-there-%s", call) << true << QString::fromLatin1(call);
        }
    }
    void movedFolderRecord()
    {
        QFETCH(bool, keepOld);
        QFETCH(QString, call);
        Disk done;
        {
            QTemporaryDir dir;
            World world(dir.path());
            const Sequence sequence = sessionEnd();
            sequence.prepare(world);
            sequence.run(world);
            world.startAgain();
            done = world.disk();
        }
        for (int n = 1;; ++n) {
            QTemporaryDir root;
            const Disk left = endCutShortThenMoved(root.path(), keepOld);
            const QString here = root.filePath(QStringLiteral("new"));
            const int rc
                = runKilledAt(m_strace, call, n, self(), { QStringLiteral("--child-start"), here });
            QCOMPARE(runToEnd(self(), { QStringLiteral("--child-start"), here }), 0);
            QVERIFY2(diskOf(here) == done,
                qPrintable(QStringLiteral("killed before %1 #%2: %3")
                               .arg(call)
                               .arg(n)
                               .arg(describe(diskOf(here)))));
            if (keepOld)
                QVERIFY(diskOf(root.filePath(QStringLiteral("old"))) == left);
            if (rc != 137)
                break;
            m_totalPoints += 1;
            QVERIFY2(n < 100, "the sweep does not end");
        }
    }

    void cleanupTestCase() { qInfo("system calls killed at in all: %d", m_totalPoints); }
};

int runSessionKillsOnDiskTests(int argc, char** argv)
{
    TestKillsOnDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionkillsondisk.moc"

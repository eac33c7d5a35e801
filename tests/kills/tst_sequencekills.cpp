// The program killed at every kill point of each file sequence, and again at every kill
// point of the start that follows, then started once more: the disk shows the sequence
// either not done at all or done wholly. No letter is lost or doubled, no queue file of
// a sent letter comes back, and no temporary file is left.
#include "Sequences.h"

#include "doubles/PowerLossFiles.h"

#include <QtTest>

using platform::KillingFileSystem;

namespace {

// The state the next start finds after the sequence ran to `killAt` (0: to its end) and
// the start itself was killed at `startKilledAt` (0: never); `points` learns how many
// kill points the killed part had.
struct Outcome {
    Disk disk;
    bool sequenceKilled = false;
    bool startKilled = false;
    QString killedCall;
};

Outcome runKilled(const Sequence& sequence, int killAt, int startKilledAt, int* points = nullptr,
    int* startPoints = nullptr)
{
    QTemporaryDir dir;
    World world(dir.path());
    sequence.prepare(world);
    Outcome outcome;
    world.killing.killAt = killAt;
    try {
        sequence.run(world);
    } catch (const KillingFileSystem::Killed&) {
        outcome.sequenceKilled = true;
        outcome.killedCall = world.killing.calls.value(killAt - 1);
    }
    if (points)
        *points = world.killing.points;
    world.killing.points = 0;
    world.killing.calls.clear();
    world.killing.killAt = startKilledAt;
    try {
        world.startAgain();
    } catch (const KillingFileSystem::Killed&) {
        outcome.startKilled = true;
    }
    if (startPoints)
        *startPoints = world.killing.points;
    world.killing.killAt = 0;
    if (outcome.startKilled)
        world.startAgain();
    outcome.disk = world.disk();
    return outcome;
}

using Image = platform::PowerLossFileSystem::Image;

// The states a power loss while `run` works in `world`'s folder can leave, on a file
// system that keeps no order of directory changes.
QVector<Image> powerLossStates(World& world, const std::function<void(World&)>& run)
{
    platform::PowerLossFileSystem powerLoss(world.killing, world.dir);
    platform::setFiles(&powerLoss);
    run(world);
    platform::setFiles(&world.killing);
    return powerLoss.crashStates();
}

// A new start on a disk that holds `image`.
struct StartOn {
    QTemporaryDir dir;
    World world { dir.path() };
    explicit StartOn(const Image& image)
    {
        for (auto it = image.cbegin(); it != image.cend(); ++it)
            world.put(it.key(), it.value());
    }
};

// The record as the program wrote it before it named files relative to its folder.
QByteArray recordWithFullPaths(const QString& folder)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x504c5345) << quint32(1) << quint32(1);
    out << folder + QStringLiteral("/outmail.txt") << qint64(0) << QByteArray("sent letter entry");
    out << QStringList { folder + QStringLiteral("/~o$t000.bby") };
    return bytes;
}

} // namespace

class TestSequenceKills : public QObject {
    Q_OBJECT

    int m_totalPoints = 0;

private slots:
    void killAtEveryPoint_data()
    {
        QTest::addColumn<int>("index");
        const QVector<Sequence> sequences = fileSequences();
        for (int i = 0; i < sequences.size(); ++i) {
            if (!sequences[i].onDiskOnly)
                QTest::newRow(qPrintable(sequences[i].name)) << i;
        }
    }
    void killAtEveryPoint()
    {
        QFETCH(int, index);
        const Sequence sequence = fileSequences()[index];
        // Killed before its first change, the sequence has not happened; not killed, it has.
        int points = 0;
        const Outcome done = runKilled(sequence, 0, 0, &points);
        const Outcome notDone = runKilled(sequence, 1, 0);
        QVERIFY(!done.sequenceKilled);
        QVERIFY(notDone.sequenceKilled);
        QVERIFY(done.disk != notDone.disk);
        QVERIFY(points > 0);

        int runs = 0;
        for (int killAt = 1; killAt <= points; ++killAt) {
            for (int startKilledAt = 0;; ++startKilledAt) {
                int startPoints = 0;
                const Outcome got
                    = runKilled(sequence, killAt, startKilledAt, nullptr, &startPoints);
                ++runs;
                QVERIFY(got.sequenceKilled);
                QVERIFY2(acceptable(got.disk, notDone.disk, done.disk, sequence.tornAppends),
                    qPrintable(QStringLiteral("killed at point %1 (%2), the start at %3: %4")
                                   .arg(killAt)
                                   .arg(got.killedCall)
                                   .arg(startKilledAt)
                                   .arg(describe(got.disk))));
                if (startKilledAt > 0 && !got.startKilled)
                    break;
                if (startKilledAt == 0 && startPoints == 0)
                    break; // a start with nothing to do
            }
        }
        m_totalPoints += points;
        qInfo("%s: %d kill points, %d runs", qPrintable(sequence.name), points, runs);
    }

    // What a whole session's end leaves, as the next start sees it: each sent letter
    // that asks for it archived once, the captured letters archived once, no queue file,
    // no record, no temporary file.
    void sessionEndDoneWholly()
    {
        const Sequence sequence = sessionEnd();
        const Disk disk = runKilled(sequence, 0, 0).disk;
        QCOMPARE(
            disk.keys(), (QStringList { "inmail.txt", "outmail.txt", "~in000.bby", "~in001.bby" }));
        const QByteArray out = disk["outmail.txt"];
        QCOMPARE(out.count("Subj:  Sent A"), 1);
        QCOMPARE(out.count("Subj:  Sent B"), 1);
        QCOMPARE(out.count("Sent C"), 0);
        QCOMPARE(out.count("Never queued"), 0);
        QVERIFY(out.startsWith("\r\nPostlyne! OUTGOING MAIL\r\nan older letter\r\n"));
        const QByteArray in = disk["inmail.txt"];
        QCOMPARE(in.count("First captured letter"), 1);
        QCOMPARE(in.count("Second captured letter"), 1);
    }

    // A session's end after the No with two of the three copied letters ticked as sent:
    // the ticked letter that asks for it archived once, both ticked queue files gone, the
    // letter not ticked still queued, the captured letters archived once.
    void partlySentDoneWholly()
    {
        const Disk disk = runKilled(sequenceNamed("end-a-session-partly-sent"), 0, 0).disk;
        QCOMPARE(disk.keys(),
            (QStringList {
                "inmail.txt", "outmail.txt", "~in000.bby", "~in001.bby", "~o$t001.bby" }));
        const QByteArray out = disk["outmail.txt"];
        QCOMPARE(out.count("Subj:  Sent A"), 1);
        QCOMPARE(out.count("Sent B"), 0);
        QCOMPARE(out.count("Sent C"), 0);
        QVERIFY(disk["~o$t001.bby"].startsWith("Subj:  Sent B\r\n"));
        QCOMPARE(disk["inmail.txt"].count("Second captured letter"), 1);
    }

    // A kill just after the record is on the disk: the next start does the whole end.
    void recordCarriedOutAtTheNextStart()
    {
        const Sequence sequence = sessionEnd();
        QTemporaryDir dir;
        World world(dir.path());
        sequence.prepare(world);
        // The first kill point after the record's rename is the first archive append.
        world.killing.killAt = 3;
        QVERIFY_THROWS_EXCEPTION(KillingFileSystem::Killed, sequence.run(world));
        QVERIFY2(world.killing.calls.last().startsWith(QLatin1String("open "))
                && world.killing.calls.last().endsWith(QLatin1String("outmail.txt")),
            qPrintable(world.killing.calls.join(' ')));
        QVERIFY(world.disk().contains(QStringLiteral("~session.end")));
        QVERIFY(world.disk().contains(QStringLiteral("~o$t000.bby")));
        world.killing.killAt = 0;
        world.startAgain();
        const Disk disk = world.disk();
        QVERIFY(!disk.contains(QStringLiteral("~session.end")));
        QVERIFY(!disk.contains(QStringLiteral("~o$t000.bby")));
        QCOMPARE(disk["outmail.txt"].count("Subj:  Sent A"), 1);
        QCOMPARE(disk["inmail.txt"].count("Second captured letter"), 1);
    }

    // A record that cannot be read carries nothing out: the queue stays, with a message.
    void damagedRecordKeepsTheQueue()
    {
        QTemporaryDir dir;
        World world(dir.path());
        world.put(QStringLiteral("~o$t000.bby"), "Subj:  A\r\nTo: ann\r\n\r\ntext\r\n");
        const QByteArray whole = store::sessionEndBytes(
            { { { config::User.ArchivePath + QStringLiteral("outmail.txt"), 0, "entry" } },
                { config::User.ArchivePath + QStringLiteral("~o$t000.bby") } });
        world.put(QStringLiteral("~session.end"), whole.left(whole.size() - 3));
        world.startAgain();
        QCOMPARE(world.boxes.texts(), QStringList { store::UnreadableSessionEnd });
        QCOMPARE(world.disk().keys(), QStringList { "~o$t000.bby" });
    }

    // A record left in a folder that has moved since, with the old place gone or still
    // holding a copy: every start, killed at each of its file calls and started again,
    // finishes the end in the folder where the record lies, as if nothing had moved, and
    // leaves the old place as it was.
    void movedFolderRecordCarriedOutWhereFound_data()
    {
        QTest::addColumn<bool>("keepOld");
        QTest::newRow("old-folder-gone") << false;
        QTest::newRow("old-folder-still-there") << true;
    }
    void movedFolderRecordCarriedOutWhereFound()
    {
        QFETCH(bool, keepOld);
        const Disk done = runKilled(sessionEnd(), 0, 0).disk;
        int points = 0;
        for (int killAt = 1;; ++killAt) {
            QTemporaryDir root;
            const Disk left = endCutShortThenMoved(root.path(), keepOld);
            const QString old = root.filePath(QStringLiteral("old"));
            World world(root.filePath(QStringLiteral("new")));
            world.killing.killAt = killAt;
            bool killed = false;
            try {
                world.startAgain();
            } catch (const KillingFileSystem::Killed&) {
                killed = true;
            }
            const QString call = world.killing.calls.value(killAt - 1);
            points = world.killing.points;
            world.killing.killAt = 0;
            world.startAgain();
            QVERIFY2(world.disk() == done,
                qPrintable(QStringLiteral("killed at %1 (%2): %3")
                               .arg(killAt)
                               .arg(call, describe(world.disk()))));
            QCOMPARE(
                world.boxes.texts().filter(QStringLiteral("could not be finished")), QStringList());
            if (keepOld)
                QVERIFY(diskOf(old) == left);
            else
                QVERIFY(!QDir(old).exists());
            if (!killed)
                break;
        }
        QVERIFY(points > 5);
    }

    // A record of the older kind names its files by full paths. Where they are in the folder
    // it lies in, it is carried out; where they name another folder, gone or not, it is
    // reported once and kept aside, and nothing is changed here or there.
    void olderRecordWithFullPaths_data()
    {
        QTest::addColumn<QString>("named"); // the folder the record names
        QTest::addColumn<bool>("carriedOut");
        QTest::newRow("its-own-folder") << "new" << true;
        QTest::newRow("another-folder-gone") << "gone" << false;
        QTest::newRow("another-folder-still-there") << "old" << false;
    }
    void olderRecordWithFullPaths()
    {
        QFETCH(QString, named);
        QFETCH(bool, carriedOut);
        QTemporaryDir root;
        const QString here = root.filePath(QStringLiteral("new"));
        const QString old = root.filePath(QStringLiteral("old"));
        QDir().mkpath(here);
        QDir().mkpath(old);
        World world(here);
        const QByteArray letter = "Subj:  A\r\nTo: ann\r\n\r\ntext\r\n";
        world.put(QStringLiteral("~o$t000.bby"), letter);
        world.put(QStringLiteral("outmail.txt"), "older\r\n");
        world.put(QStringLiteral("~session.end"), recordWithFullPaths(root.filePath(named)));
        copyFolder(here, old);
        const Disk before = world.disk();

        world.startAgain();
        const Disk after = world.disk();
        if (carriedOut) {
            QCOMPARE(after.keys(), QStringList { "outmail.txt" });
            QCOMPARE(after["outmail.txt"], QByteArray("older\r\nsent letter entry"));
            QVERIFY(world.boxes.texts().isEmpty());
        } else {
            QCOMPARE(world.boxes.texts(),
                QStringList { store::UnfinishedSessionEnd.arg(
                    root.filePath(named) + QLatin1Char('/'), store::keptSessionEndPath()) });
            QCOMPARE(after.keys(), (QStringList { "outmail.txt", "~o$t000.bby", "~session.kept" }));
            QCOMPARE(after["outmail.txt"], before["outmail.txt"]);
            QCOMPARE(after["~o$t000.bby"], letter);
            world.startAgain();
            QVERIFY(world.boxes.texts().isEmpty());
            QCOMPARE(world.disk(), after);
        }
        QCOMPARE(diskOf(old), before);
    }

    // A power loss at any point of a session's end, and again at any point of the start that
    // carries it out, on a file system that keeps no order of directory changes: the start
    // after that finds the end not done or done wholly.
    void powerLossAtEveryPoint_data()
    {
        QTest::addColumn<int>("index");
        const QVector<Sequence> sequences = fileSequences();
        for (int i = 0; i < sequences.size(); ++i) {
            if (sequences[i].name.startsWith(QLatin1String("end-a-session")))
                QTest::newRow(qPrintable(sequences[i].name)) << i;
        }
    }
    void powerLossAtEveryPoint()
    {
        QFETCH(int, index);
        const Sequence sequence = fileSequences()[index];
        const Disk done = runKilled(sequence, 0, 0).disk;
        const Disk notDone = runKilled(sequence, 1, 0).disk;
        QTemporaryDir dir;
        World world(dir.path());
        sequence.prepare(world);
        int states = 0;
        for (const Image& afterEnd : powerLossStates(world, sequence.run)) {
            StartOn start(afterEnd);
            for (const Image& afterStart :
                powerLossStates(start.world, [](World& w) { w.startAgain(); })) {
                StartOn again(afterStart);
                again.world.startAgain();
                ++states;
                QVERIFY2(acceptable(again.world.disk(), notDone, done, sequence.tornAppends),
                    qPrintable(QStringLiteral("power lost at %1, then at %2: %3")
                                   .arg(describe(afterEnd), describe(afterStart),
                                       describe(again.world.disk()))));
            }
        }
        qInfo("%s: %d power-loss states", qPrintable(sequence.name), states);
    }

    void cleanupTestCase() { qInfo("kill points in all: %d", m_totalPoints); }
};

int runSequenceKillTests(int argc, char** argv)
{
    TestSequenceKills test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sequencekills.moc"

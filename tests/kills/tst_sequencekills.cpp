// The program killed at every kill point of each file sequence, and again at every kill
// point of the start that follows, then started once more: the disk shows the sequence
// either not done at all or done wholly. No letter is lost or doubled, no queue file of
// a sent letter comes back, and no temporary file is left.
#include "Sequences.h"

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

Sequence sequenceNamed(const char* name)
{
    for (const Sequence& sequence : fileSequences()) {
        if (sequence.name == QLatin1String(name))
            return sequence;
    }
    qFatal("no sequence %s", name);
}

Sequence sessionEnd() { return sequenceNamed("end-a-session"); }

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
            { { { config::ArchivePath + QStringLiteral("outmail.txt"), 0, "entry" } },
                { config::ArchivePath + QStringLiteral("~o$t000.bby") } });
        world.put(QStringLiteral("~session.end"), whole.left(whole.size() - 3));
        world.startAgain();
        QCOMPARE(world.boxes.texts(), QStringList { store::UnreadableSessionEnd });
        QCOMPARE(world.disk().keys(), QStringList { "~o$t000.bby" });
    }

    void cleanupTestCase() { qInfo("kill points in all: %d", m_totalPoints); }
};

int runSequenceKillTests(int argc, char** argv)
{
    TestSequenceKills test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sequencekills.moc"

// The model of a file system that keeps no order of directory changes, which the store's
// power-loss tests stand on: it must give the states that lose or double a file where the
// changes were not flushed in between, and only there.
#include "doubles/PowerLossFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using platform::PowerLossFileSystem;
using Image = PowerLossFileSystem::Image;

namespace {

// Runs `changes` on a folder holding `before` ("name=content") and gives the states a power
// loss can leave.
QVector<Image> statesOf(const QStringList& before,
    const std::function<void(PowerLossFileSystem&, const QString&)>& changes)
{
    QTemporaryDir dir;
    const std::unique_ptr<platform::FileSystem> posix = platform::createPosixFileSystem();
    for (const QString& entry : before)
        posix->writeAtomic(dir.filePath(entry.section(QLatin1Char('='), 0, 0)),
            entry.section(QLatin1Char('='), 1).toLatin1());
    PowerLossFileSystem model(*posix, dir.path());
    changes(model, dir.path() + QLatin1Char('/'));
    return model.crashStates();
}

// The contents of a state, sorted: a lost file is missing, a doubled one is there twice.
QStringList contents(const Image& image)
{
    QStringList out;
    for (const QByteArray& bytes : image)
        out << QString::fromLatin1(bytes);
    out.sort();
    return out;
}

bool everyStateHolds(const QVector<Image>& states, const QStringList& expected)
{
    return std::all_of(states.cbegin(), states.cend(),
        [&](const Image& state) { return contents(state) == expected; });
}

} // namespace

class TestPowerLoss : public QObject {
    Q_OBJECT

private slots:
    // "~in002" onto the name "~in001" has just left: unflushed, the second rename can reach
    // the disk alone, and the first letter has no name.
    void renameOntoANameJustLeft_data()
    {
        QTest::addColumn<bool>("flushBetween");
        QTest::newRow("unflushed") << false;
        QTest::newRow("flushed-between") << true;
    }
    void renameOntoANameJustLeft()
    {
        QFETCH(bool, flushBetween);
        const QVector<Image> states
            = statesOf({ "a1=L1", "a2=L2" }, [&](PowerLossFileSystem& fs, const QString& dir) {
                  fs.renameInBatch(dir + "a1", dir + "a0");
                  if (flushBetween)
                      fs.syncDirectory(dir);
                  fs.renameInBatch(dir + "a2", dir + "a1");
              });
        QCOMPARE(everyStateHolds(states, { "L1", "L2" }), flushBetween);
        QVERIFY(std::any_of(states.cbegin(), states.cend(), [](const Image& s) {
            return s == Image { { "a0", "L1" }, { "a1", "L2" } };
        }));
    }

    // A name that a rename gave, renamed again: unflushed, the file can be under its first
    // and its last name.
    void renameOfANameJustGiven()
    {
        const QVector<Image> states
            = statesOf({ "a=L" }, [](PowerLossFileSystem& fs, const QString& dir) {
                  fs.renameInBatch(dir + "a", dir + "b");
                  fs.renameInBatch(dir + "b", dir + "c");
              });
        QVERIFY(!everyStateHolds(states, { "L" }));
        QVERIFY(states.contains(Image { { "a", "L" }, { "c", "L" } }));
    }

    // Removals unflushed reach the disk in any order; an atomic write and a plain rename
    // flush the folder, so that nothing before them is undone by a later power loss.
    void removalsAndFlushingCalls()
    {
        const QVector<Image> states
            = statesOf({ "q=Q", "r=R" }, [](PowerLossFileSystem& fs, const QString& dir) {
                  fs.remove(dir + "q");
                  fs.remove(dir + "r");
                  fs.writeAtomic(dir + "s", "S");
                  fs.rename(dir + "s", dir + "t");
              });
        QVERIFY(states.contains(Image { { "q", "Q" } }));
        QVERIFY(states.contains(Image { { "r", "R" } }));
        QVERIFY(states.contains(Image { { "s", "S" } }));
        QCOMPARE(states.last(), (Image { { "t", "S" } }));
        for (const Image& state : states)
            QVERIFY(!state.contains("s") || (!state.contains("q") && !state.contains("r")));
    }
};

int runPowerLossTests(int argc, char** argv)
{
    TestPowerLoss t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_powerloss.moc"

#include "Sequences.h"

#include <QCoreApplication>

int runSequenceKillTests(int argc, char** argv);
int runSessionKillsOnDiskTests(int argc, char** argv);

namespace {

// The children of the sweep on the real disk: "--child-prepare SEQUENCE DIR" puts the
// sequence's files in place, "--child-run SEQUENCE DIR" gives the program its state and
// runs the sequence (strace kills it at some call), "--child-start DIR" is the next start.
int runChild(const QByteArray& mode, const QString& arg, const QString& dir)
{
    World world(dir);
    if (mode == "--child-start") {
        world.startAgain();
        return 0;
    }
    for (const Sequence& sequence : fileSequences()) {
        if (sequence.name == arg) {
            if (mode == "--child-prepare") {
                sequence.prepareDisk(world);
            } else {
                sequence.prepareState(world);
                sequence.run(world);
            }
            return 0;
        }
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--child-start" && argc == 3)
        return runChild(mode, QString(), QString::fromLocal8Bit(argv[2]));
    if ((mode == "--child-run" || mode == "--child-prepare") && argc == 4)
        return runChild(mode, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    int failures = 0;
    failures += runSequenceKillTests(argc, argv);
    failures += runSessionKillsOnDiskTests(argc, argv);
    return failures;
}

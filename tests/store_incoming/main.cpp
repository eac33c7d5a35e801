#include "config/Settings.h"
#include "config/StartUp.h"
#include "doubles/TestEnvironment.h"
#include "store/Incoming.h"
#include "store/Recovery.h"

#include <QCoreApplication>
#include <QTest>

int runIncomingTests(int argc, char** argv);
int runRecoveryTests(int argc, char** argv);
int runLetterKillTests(int argc, char** argv);

namespace {

// The child process of the kill tests: one step of a letter's life on the real
// file layer, in the archive directory given, killed from outside at some call.
int runChildStep(const QByteArray& step, const QString& archiveDir)
{
    platform::TestEnvironment environment;
    config::resetSettingsState();
    store::resetMailState();
    config::User.ArchivePath = archiveDir + QLatin1Char('/');
    if (step == "--child-keep") {
        // Quitting with letters 000 to 003, 001 marked and 002 archived, kept for the next session.
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 3;
        store::enlargeIncomingFlags();
        store::Batch.IncomingDeleted[1] = true;
        store::Batch.IncomingArchived[2] = true;
        store::SaveIncomingForNextSession();
        config::deleteSessionIncomingFiles();
    } else {
        environment.boxes.script({ platform::Answer::Yes });
        config::lookForLeftoverMail({ [] {}, store::RecoverMail, store::OldInMail });
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]).startsWith("--child-"))
        return runChildStep(argv[1], QString::fromLocal8Bit(argv[2]));
    int failures = 0;
    failures += runIncomingTests(argc, argv);
    failures += runRecoveryTests(argc, argv);
    failures += runLetterKillTests(argc, argv);
    return failures;
}

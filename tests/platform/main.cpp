/*
 * Runs the platform test classes one after another in a single process and returns the sum of
 * their results, so zero means that all passed.
 */
#include "../common/ChildRun.h"

#include <QApplication>
#include <QTest>

int runFilesTests(int argc, char** argv);
int runProfileTests(int argc, char** argv);
int runMessageBoxesTests(int argc, char** argv);
int runProgramFilesTests(int argc, char** argv);
int runInstanceClaimTests(int argc, char** argv);
int runPowerLossTests(int argc, char** argv);
int runNotificationsTests(int argc, char** argv);
int runProgramRunTests(int argc, char** argv);
// File calls under strace's fault injection, when the tests start this program again
// (see tst_files.cpp).
int runFilesChild(const QByteArray& scenario);

int main(int argc, char** argv)
{
    // Created once, ahead of all the tests, since Qt allows one application object per process.
    QApplication app(argc, argv);
    const QByteArray child = testsupport::childScenario();
    // A process started as a child must do its scenario and nothing else; running the tests here
    // would start children again.
    if (!child.isEmpty())
        return runFilesChild(child);
    int failures = 0;
    failures += runFilesTests(argc, argv);
    failures += runProfileTests(argc, argv);
    failures += runMessageBoxesTests(argc, argv);
    failures += runNotificationsTests(argc, argv);
    failures += runProgramFilesTests(argc, argv);
    failures += runProgramRunTests(argc, argv);
    failures += runInstanceClaimTests(argc, argv);
    failures += runPowerLossTests(argc, argv);
    return failures;
}

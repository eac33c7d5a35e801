#include "../common/ChildRun.h"

#include <QApplication>
#include <QTest>

int runFileDialogTests(int argc, char** argv);
int runWriteWindowTests(int argc, char** argv);
int runSettlingTests(int argc, char** argv);
int runAltKeysTests(int argc, char** argv);
int runOutboxTests(int argc, char** argv);
int runAutosaveTests(int argc, char** argv);
// A save on a real full or read-only disk, when the tests start this program again
// inside a private mount namespace (see tst_filedialog.cpp).
int runFileDialogChild(const QByteArray& scenario);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QByteArray child = testsupport::childScenario();
    if (!child.isEmpty())
        return runFileDialogChild(child);
    int failures = 0;
    failures += runFileDialogTests(argc, argv);
    failures += runWriteWindowTests(argc, argv);
    failures += runSettlingTests(argc, argv);
    failures += runAltKeysTests(argc, argv);
    failures += runOutboxTests(argc, argv);
    failures += runAutosaveTests(argc, argv);
    return failures;
}

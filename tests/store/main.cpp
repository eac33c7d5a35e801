#include <QCoreApplication>

int runLetterFilesTests(int argc, char** argv);
int runQueueTests(int argc, char** argv);
int runDraftsTests(int argc, char** argv);
// Runs a scenario inside a private mount namespace when the tests start this
// program again with POSTLYNE_STORE_CHILD set (see tst_queue.cpp).
int runQueueChild(const QByteArray& scenario);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray child = qgetenv("POSTLYNE_STORE_CHILD");
    if (!child.isEmpty())
        return runQueueChild(child);
    int failures = 0;
    failures += runLetterFilesTests(argc, argv);
    failures += runQueueTests(argc, argv);
    failures += runDraftsTests(argc, argv);
    return failures;
}

#include <QApplication>
#include <QTest>

#include <memory>

QObject* makeTestSetupDialog();
QObject* makeTestPreferencesDialog();
QObject* makeTestFirstRun();
QObject* makeTestVolumes();
// Copies the first-run letter onto a full disk when the tests start this program again
// with POSTLYNE_SETUP_CHILD set (see tst_firstrun.cpp).
int runFirstRunChild(const QString& dir);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString child = qEnvironmentVariable("POSTLYNE_SETUP_CHILD");
    if (!child.isEmpty())
        return runFirstRunChild(child);
    int failures = 0;
    for (auto make :
        { makeTestSetupDialog, makeTestPreferencesDialog, makeTestFirstRun, makeTestVolumes }) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}

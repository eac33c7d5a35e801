#include <QApplication>
#include <QTest>

#include <memory>

QObject* makeTestSetupDialog();
QObject* makeTestPreferencesDialog();
QObject* makeTestFirstRun();
QObject* makeTestVolumes();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto make :
        { makeTestSetupDialog, makeTestPreferencesDialog, makeTestFirstRun, makeTestVolumes }) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}

#include <QApplication>
#include <QTest>

#include <memory>

QObject* makeTestSetupDialog();
QObject* makeTestPreferencesDialog();
QObject* makeTestFirstRun();

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto make : { makeTestSetupDialog, makeTestPreferencesDialog, makeTestFirstRun }) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures;
}

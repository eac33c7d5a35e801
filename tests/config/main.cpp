#include <QCoreApplication>

int runRulesTests(int argc, char** argv);
int runPromptsTests(int argc, char** argv);
int runVerifyTests(int argc, char** argv);
int runStartUpTests(int argc, char** argv);
int runGeometryTests(int argc, char** argv);
int runUnreadableTests(int argc, char** argv);
// Reads and writes an unreadable settings file when the tests start this program
// again with POSTLYNE_CONFIG_CHILD set (see tst_unreadable.cpp).
int runUnreadableChild(const QString& settingsPath);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString child = qEnvironmentVariable("POSTLYNE_CONFIG_CHILD");
    if (!child.isEmpty())
        return runUnreadableChild(child);
    int failures = 0;
    failures += runRulesTests(argc, argv);
    failures += runPromptsTests(argc, argv);
    failures += runVerifyTests(argc, argv);
    failures += runStartUpTests(argc, argv);
    failures += runGeometryTests(argc, argv);
    failures += runUnreadableTests(argc, argv);
    return failures;
}

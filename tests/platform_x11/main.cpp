#include "UserInput.h"
#include "tst_x11driver.h"

#include <QCoreApplication>
#include <QTest>

int runX11FailuresTests(int argc, char** argv);
int runX11WindowManagerKeysTests(int argc, char** argv);
int runX11RefusalsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--refusing-window-manager")
        return userinput::runRefusingWindowManager();
    QCoreApplication app(argc, argv);
    int failures = 0;
    {
        X11WithoutWindowManager t;
        failures += QTest::qExec(&t, argc, argv);
    }
    {
        X11WithOpenbox t;
        failures += QTest::qExec(&t, argc, argv);
    }
    failures += runX11WindowManagerKeysTests(argc, argv);
    failures += runX11FailuresTests(argc, argv);
    failures += runX11RefusalsTests(argc, argv);
    return failures;
}

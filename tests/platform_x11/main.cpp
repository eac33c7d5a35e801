#include "UserInput.h"
#include "XServer.h"
#include "tst_x11driver.h"

#include <QCoreApplication>
#include <QTest>

#include <cstdio>

int runX11FailuresTests(int argc, char** argv);
int runX11WindowManagerKeysTests(int argc, char** argv);
int runX11RefusalsTests(int argc, char** argv);

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--refusing-window-manager")
        return userinput::runRefusingWindowManager();
    QCoreApplication app(argc, argv);
    int failures = 0;
    // A class whose initTestCase skips leaves QtTest skipping every class after it in the
    // same run, so a class that cannot run here is left out (on a display given by
    // POSTLYNE_TEST_DISPLAY, which has a window manager of its own).
    if (XServer::available(XServer::WindowManager::None)) {
        X11WithoutWindowManager t;
        failures += QTest::qExec(&t, argc, argv);
    } else {
        std::printf("SKIP   : X11WithoutWindowManager: needs a display without a window manager\n");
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

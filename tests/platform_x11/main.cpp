/*
 * Runs the X11 suites in turn under one application object and returns their summed failure
 * counts. Each driver suite is destroyed, with its X server, before the next starts.
 */
#include "tst_x11driver.h"

#include <QCoreApplication>
#include <QTest>

int runX11FailuresTests(int argc, char** argv);
int runX11WindowManagerKeysTests(int argc, char** argv);

int main(int argc, char** argv)
{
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
    return failures;
}

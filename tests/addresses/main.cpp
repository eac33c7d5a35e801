/*
 * Runs both address test suites under one QApplication and returns the sum of their results.
 */
#include <QApplication>
#include <QTest>

int runAddressListTests(int argc, char** argv);
int runAddressEditorTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runAddressListTests(argc, argv);
    failures += runAddressEditorTests(argc, argv);
    return failures;
}

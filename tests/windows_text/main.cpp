/*
 * Runs the two text test suites under one QApplication and returns their added failure counts as
 * exit code.
 */
#include <QApplication>
#include <QTest>

int runTextContentTests(int argc, char** argv);
int runTextWindowTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runTextContentTests(argc, argv);
    failures += runTextWindowTests(argc, argv);
    return failures;
}

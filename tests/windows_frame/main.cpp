/*
 * Runs three groups of window tests in turn under one QApplication and returns their summed
 * results, zero when all pass.
 */
#include <QApplication>

int runFrameTests(int argc, char** argv);
int runEnterScreenNameTests(int argc, char** argv);
int runProgramTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runFrameTests(argc, argv);
    failures += runEnterScreenNameTests(argc, argv);
    failures += runProgramTests(argc, argv);
    return failures;
}

#include <QApplication>
#include <QTest>

int runFilesTests(int argc, char** argv);
int runProfileTests(int argc, char** argv);
int runMessageBoxesTests(int argc, char** argv);
int runProgramFilesTests(int argc, char** argv);
int runInstanceClaimTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runFilesTests(argc, argv);
    failures += runProfileTests(argc, argv);
    failures += runMessageBoxesTests(argc, argv);
    failures += runProgramFilesTests(argc, argv);
    failures += runInstanceClaimTests(argc, argv);
    return failures;
}

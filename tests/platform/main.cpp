#include <QCoreApplication>
#include <QTest>

int runFilesTests(int argc, char** argv);
int runProfileTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runFilesTests(argc, argv);
    failures += runProfileTests(argc, argv);
    return failures;
}

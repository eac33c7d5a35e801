#include <QCoreApplication>
#include <QTest>

int runIncomingTests(int argc, char** argv);
int runRecoveryTests(int argc, char** argv);
int runLetterKillTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runIncomingTests(argc, argv);
    failures += runRecoveryTests(argc, argv);
    failures += runLetterKillTests(argc, argv);
    return failures;
}

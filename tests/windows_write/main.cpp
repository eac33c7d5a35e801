#include <QApplication>
#include <QTest>

int runFileDialogTests(int argc, char** argv);
int runWriteWindowTests(int argc, char** argv);
int runSettlingTests(int argc, char** argv);
int runAltKeysTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runFileDialogTests(argc, argv);
    failures += runWriteWindowTests(argc, argv);
    failures += runSettlingTests(argc, argv);
    failures += runAltKeysTests(argc, argv);
    return failures;
}

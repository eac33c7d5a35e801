#include <QCoreApplication>

int runReadLetterTests(int argc, char** argv);
int runLetterToolTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runReadLetterTests(argc, argv);
    failures += runLetterToolTests(argc, argv);
    return failures;
}

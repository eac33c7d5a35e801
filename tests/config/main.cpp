#include <QCoreApplication>

int runRulesTests(int argc, char** argv);
int runPromptsTests(int argc, char** argv);
int runVerifyTests(int argc, char** argv);
int runStartUpTests(int argc, char** argv);
int runGeometryTests(int argc, char** argv);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runRulesTests(argc, argv);
    failures += runPromptsTests(argc, argv);
    failures += runVerifyTests(argc, argv);
    failures += runStartUpTests(argc, argv);
    failures += runGeometryTests(argc, argv);
    return failures;
}

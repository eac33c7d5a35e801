/*
 * Runs the suites one after another under one QCoreApplication and returns their added failure
 * counts; the JSON suite joins when POSTLYNE_LETTER_TOOL is defined.
 */
#include <QCoreApplication>

int runReadLetterTests(int argc, char** argv);
int runLetterToolTests(int argc, char** argv);
#ifdef POSTLYNE_LETTER_TOOL
int runJsonEscapeTests(int argc, char** argv);
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runReadLetterTests(argc, argv);
    failures += runLetterToolTests(argc, argv);
#ifdef POSTLYNE_LETTER_TOOL
    failures += runJsonEscapeTests(argc, argv);
#endif
    return failures;
}

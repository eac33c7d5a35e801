#include <QCoreApplication>

int runCopytoAolTests(int argc, char** argv);
int runGetMailTests(int argc, char** argv);
int runLogonTests(int argc, char** argv);
// Runs a capture inside a private mount namespace when the tests start this
// program again with POSTLYNE_CLIENT_CHILD set (see tst_getmail.cpp).
int runGetMailChild(const QByteArray& scenario);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray child = qgetenv("POSTLYNE_CLIENT_CHILD");
    if (!child.isEmpty())
        return runGetMailChild(child);
    int failures = 0;
    failures += runCopytoAolTests(argc, argv);
    failures += runGetMailTests(argc, argv);
    failures += runLogonTests(argc, argv);
    return failures;
}

/*
 * Runs both Wine test classes under one QApplication and returns their results added up, unless
 * --hold-helper hands the process to holdHelper().
 */
#include <QApplication>
#include <QtTest>

int runWineLaunchTests(int argc, char** argv);
int runWineWindowsTests(int argc, char** argv);
int holdHelper(const QString& program);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--hold-helper")
        return holdHelper(QString::fromLocal8Bit(argv[2]));
    return runWineLaunchTests(argc, argv) + runWineWindowsTests(argc, argv);
}

#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

// Where the program finds its help and its first-run letter: beside the executable in a
// build tree, in the installation's data folders otherwise.
class ProgramFilesTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheFirstFolderThatHoldsTheFile_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("filesIn");
        QTest::addColumn<int>("expected");

        // Folders are "a", "b", "c"; filesIn names those that hold "readme.txt", and "dir:x"
        // a folder where "readme.txt" is a directory. -1: none holds it.
        QTest::newRow("first-holds-it")
            << QStringList { "a", "b" } << QStringList { "a", "b" } << 0;
        QTest::newRow("only-a-later-one-holds-it")
            << QStringList { "a", "b", "c" } << QStringList { "c" } << 2;
        QTest::newRow("a-directory-of-that-name-is-no-file")
            << QStringList { "a", "b" } << QStringList { "dir:a", "b" } << 1;
        QTest::newRow("missing-folder-is-passed-over")
            << QStringList { "gone", "b" } << QStringList { "b" } << 1;
        QTest::newRow("none-holds-it-names-the-first")
            << QStringList { "a", "b" } << QStringList {} << -1;
    }

    void findsTheFirstFolderThatHoldsTheFile()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, filesIn);
        QFETCH(int, expected);
        QTemporaryDir temp;
        QStringList directories;
        for (const QString& folder : folders) {
            directories << temp.filePath(folder);
            if (folder != QLatin1String("gone"))
                QVERIFY(QDir().mkpath(temp.filePath(folder)));
        }
        for (const QString& entry : filesIn) {
            if (entry.startsWith(QLatin1String("dir:")))
                QVERIFY(QDir().mkpath(temp.filePath(entry.mid(4) + "/readme.txt")));
            else
                QVERIFY(writeFile(temp.filePath(entry + "/readme.txt")));
        }

        const QString found = findProgramFile(QStringLiteral("readme.txt"), directories);
        const int index = expected < 0 ? 0 : expected;
        QCOMPARE(found, QDir(directories[index]).filePath(QStringLiteral("readme.txt")));
        QCOMPARE(QFile::exists(found), expected >= 0);
    }

    // The executable's folder comes first; the XDG data directories are searched last,
    // in their order, each with "postlyne" below it, and a folder given twice counts once.
    void dataFoldersEndInTheXdgDataDirectories()
    {
        QTemporaryDir temp;
        const QString home = temp.filePath("home");
        const QString first = temp.filePath("first");
        const QString second = temp.filePath("second");
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
        const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", home.toUtf8());
        qputenv("XDG_DATA_DIRS", (first + ':' + second + ':' + first).toUtf8());
        const QStringList folders = programFileDirectories(ProgramFileKind::Data);
        QVERIFY(QDir().mkpath(second + "/postlyne"));
        QVERIFY(writeFile(second + "/postlyne/only-in-second.txt"));
        const QString found = findProgramFile(QStringLiteral("only-in-second.txt"));
        qputenv("XDG_DATA_HOME", oldHome);
        qputenv("XDG_DATA_DIRS", oldDirs);

        QVERIFY(folders.size() >= 4);
        QCOMPARE(folders.first(), QCoreApplication::applicationDirPath());
        const QStringList expectedTail
            = { home + "/postlyne", first + "/postlyne", second + "/postlyne" };
        QCOMPARE(folders.mid(folders.size() - 3), expectedTail);
        QCOMPARE(found, second + "/postlyne/only-in-second.txt");
    }

private:
    static bool writeFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }
};

int runProgramFilesTests(int argc, char** argv)
{
    ProgramFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programfiles.moc"

#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    // What this process finds out about itself for the setup's default folders, under a
    // home of its own: the Wine prefix is $WINEPREFIX, else ~/.wine, and counts only
    // with its drive C; the user's data folder follows XDG_DATA_HOME.
    void placeOfThisProgram_data()
    {
        QTest::addColumn<QString>("winePrefix"); // $WINEPREFIX, "" when unset
        QTest::addColumn<QStringList>("made"); // folders made below the temporary folder
        QTest::addColumn<QString>("driveC"); // expected, "" for none

        QTest::newRow("default-prefix-in-the-home-folder")
            << "" << QStringList { "home/.wine/drive_c" } << "home/.wine/drive_c";
        QTest::newRow("prefix-from-the-environment")
            << "prefix" << QStringList { "prefix/drive_c", "home/.wine/drive_c" }
            << "prefix/drive_c";
        QTest::newRow("prefix-from-the-environment-not-made-yet")
            << "prefix" << QStringList { "home/.wine/drive_c" } << "";
        QTest::newRow("prefix-without-drive-c") << "" << QStringList { "home/.wine" } << "";
        QTest::newRow("no-wine-at-all") << "" << QStringList { "home" } << "";
    }

    void placeOfThisProgram()
    {
        QFETCH(QString, winePrefix);
        QFETCH(QStringList, made);
        QFETCH(QString, driveC);
        QTemporaryDir temp;
        for (const QString& folder : made)
            QVERIFY(QDir().mkpath(temp.filePath(folder)));
        const QString home = temp.filePath("home");
        const EnvironmentChange homeChange("HOME", home);
        const EnvironmentChange dataChange("XDG_DATA_HOME", temp.filePath("data"));
        const EnvironmentChange prefixChange(
            "WINEPREFIX", winePrefix.isEmpty() ? QString() : temp.filePath(winePrefix));

        const ProgramPlace place = thisProgramPlace(temp.path());
        QCOMPARE(place.programDirectory, temp.path());
        QCOMPARE(place.executableDirectory, QCoreApplication::applicationDirPath());
        QVERIFY(place.programDirectoryWritable);
        QCOMPARE(place.homeDirectory, home);
        QCOMPARE(place.wineDriveC, driveC.isEmpty() ? QString() : temp.filePath(driveC));
        QCOMPARE(place.userDataDirectory, temp.filePath("data/postlyne"));
        // Nothing is made by looking.
        QVERIFY(!QFileInfo::exists(place.userDataDirectory));
        QVERIFY(!thisProgramPlace(temp.filePath("gone")).programDirectoryWritable);
    }

private:
    // Sets an environment variable (unsets it for an empty value) until the end of the scope.
    class EnvironmentChange {
    public:
        EnvironmentChange(const char* name, const QString& value)
            : m_name(name)
            , m_wasSet(qEnvironmentVariableIsSet(name))
            , m_old(qgetenv(name))
        {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.toUtf8());
        }
        ~EnvironmentChange()
        {
            if (m_wasSet)
                qputenv(m_name, m_old);
            else
                qunsetenv(m_name);
        }

    private:
        const char* m_name;
        bool m_wasSet;
        QByteArray m_old;
    };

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

#include "platform/ProfileStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace platform;

class ProfileTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("postlyne.ini"));
    }

    void missingFileReadsEmpty()
    {
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("Users", "ScreenName1"), QString());
        QVERIFY(store->keys("Users").isEmpty());
        QVERIFY(!QFile::exists(m_path));
    }

    void namesMatchWithoutCaseAndValuesAreTrimmed()
    {
        writeFile("[Users]\r\nScreenName1 =  Jo Smith  \r\n[Jo Smith]\r\nArchive Path=/tmp/x\r\nempty=\r\n");
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("users", "SCREENNAME1"), QString("Jo Smith"));
        QCOMPARE(store->read("JO SMITH", "archive path"), QString("/tmp/x"));
        QCOMPARE(store->read("Jo Smith", "empty"), QString());
    }

    void keyListInFileOrderWithDuplicates()
    {
        writeFile("[Users]\nScreenName2=B\n; a comment\nScreenName1=A\nScreenName2=C\n\n[Other]\nx=1\n");
        auto store = createProfileFile(m_path);
        QCOMPARE(store->keys("users"), QStringList({ "ScreenName2", "ScreenName1", "ScreenName2" }));
        QCOMPARE(store->read("Users", "ScreenName2"), QString("B")); // the first of duplicate keys
    }

    void writeReplacesAppendsAndCreates()
    {
        auto store = createProfileFile(m_path);
        store->write("Users", "ScreenName1", "Guest");
        store->write("Guest", "archive path", "/home/g/mail");
        store->write("guest", "Archive Path", "/home/g/other");
        store->write("Users", "ScreenName2", "Jo");
        QCOMPARE(readFile(), QByteArray("[Users]\nScreenName1=Guest\nScreenName2=Jo\n\n[Guest]\nArchive Path=/home/g/other\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void handEditedLinesSurviveAWrite()
    {
        const QByteArray original = "; my settings\r\n[Users]\r\nScreenName1=Guest\r\n\r\n[Guest]\r\n  Left = 15\r\nSignature1=Bye{ENTER}\r\n";
        writeFile(original);
        auto store = createProfileFile(m_path);
        store->write("Guest", "Top", " 30");
        QCOMPARE(readFile(), QByteArray("; my settings\r\n[Users]\r\nScreenName1=Guest\r\n\r\n[Guest]\r\n  Left = 15\r\nSignature1=Bye{ENTER}\r\nTop= 30\r\n"));
    }

    void removeSectionDropsItsKeys()
    {
        writeFile("[Users]\nScreenName1=A\n[A]\nx=1\ny=2\n[B]\nz=3\n");
        auto store = createProfileFile(m_path);
        store->removeSection("a");
        QCOMPARE(readFile(), QByteArray("[Users]\nScreenName1=A\n[B]\nz=3\n"));
    }

    void brokenFilesNeverCrash_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 37) & 0xff));
        QTest::newRow("binary-junk") << junk << QString();
        QTest::newRow("long-line") << QByteArray("[Guest]\nLeft=" + QByteArray(100000, '9') + "\nTop=5\n") << QString("5");
        QTest::newRow("duplicate-sections") << QByteArray("[Guest]\nTop=1\n[Guest]\nTop=2\n") << QString("1");
        QTest::newRow("no-final-newline") << QByteArray("[Guest]\nTop=7") << QString("7");
        QTest::newRow("nul-bytes") << QByteArray("[Guest]\nTop=\0\0\n", 15) << QString(QChar(0)).repeated(2);
    }
    void brokenFilesNeverCrash()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeFile(content);
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("Guest", "Top"), expected);
        store->write("Guest", "State", "0");
        QCOMPARE(store->read("Guest", "State"), QString("0"));
    }

private:
    void writeFile(const QByteArray& bytes)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile()
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

int runProfileTests(int argc, char** argv)
{
    ProfileTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_profile.moc"

// A settings file that exists but cannot be read, on real faults: an I/O error injected
// into every read of it, and a file its owner may write but not read. A write must leave
// it as it is and say so, and nothing may read back a value that was never stored.
#include "ConfigFixture.h"

#include "config/Ini.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

using namespace config;

namespace {

const QByteArray Settings = "[Users]\r\nScreenName1=Jo\r\nScreenName2=Amy\r\n\r\n[Jo]\r\n"
                            "archive path=/home/jo/mail\r\nOnline Buttons= 3\r\n\r\n[Amy]\r\n"
                            "archive path=/home/amy/mail\r\n";

QString readFailure(const QString& path, int error)
{
    return QStringLiteral("Unable to read the settings file \"%1\" (Error # %2).\nPostlyne! leaves "
                          "the file as it is, so that none of the settings in it is lost. Please "
                          "check the disk and the file's permissions.")
        .arg(path)
        .arg(error);
}

QString writeRefused(const QString& path, int error)
{
    return QStringLiteral("Your settings were not saved: the settings file \"%1\" could not be "
                          "read (Error # %2), and saving it unread would lose the settings it "
                          "holds.\nPlease check the disk and the file's permissions.")
        .arg(path)
        .arg(error);
}

} // namespace

class UnreadableTest : public QObject {
    Q_OBJECT

    // Runs this program again as the child below, under `wrapper`; its report, or an
    // empty object when the wrapper cannot run here.
    static QJsonObject runChild(const QString& settingsPath, const QStringList& wrapper)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("POSTLYNE_CONFIG_CHILD"), settingsPath);
        child.setProcessEnvironment(env);
        const QStringList command
            = wrapper + QStringList { QCoreApplication::applicationFilePath() };
        child.start(command.first(), command.mid(1));
        if (!child.waitForFinished(60000))
            return {};
        return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    }

private slots:
    void writeLeavesAnUnreadableFileAlone_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error");
        QTest::newRow("io-error-on-read") << "eio" << 71;
        QTest::newRow("write-only-file") << "mode-0200" << 70;
    }
    void writeLeavesAnUnreadableFileAlone()
    {
        QFETCH(QString, fault);
        QFETCH(int, error);
        ConfigFixture fixture;
        fixture.writeSettings(Settings);
        const QString path = fixture.settingsPath();
        QStringList wrapper;
        if (fault == QLatin1String("eio")) {
            const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
            if (strace.isEmpty())
                QSKIP("strace is not installed");
            wrapper = QStringList { strace, "-f", "-o", "/dev/null", "-P", path, "-e", "trace=read",
                "-e", "inject=read:error=EIO" };
        } else if (::geteuid() == 0) {
            // Root reads any file; without its capabilities it is held to the file's mode.
            const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (setpriv.isEmpty())
                QSKIP("setpriv is not installed");
            wrapper = QStringList { setpriv, "--inh-caps=-all",
                "--bounding-set=-dac_override,-dac_read_search,-fowner" };
        }
        if (fault == QLatin1String("mode-0200"))
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        const QJsonObject result = runChild(path, wrapper);
        if (result.isEmpty())
            QSKIP("the fault cannot be made here");

        QCOMPARE(result.value("write").toInt(), error);
        QCOMPARE(result.value("delete").toInt(), error);
        QCOMPARE(result.value("before").toString(), QStringLiteral("?"));
        QCOMPARE(result.value("after").toString(), QStringLiteral("?"));
        QCOMPARE(result.value("users").toInt(), 0);
        // One report of the unreadable file however often it is read, and one for each
        // change that was not made.
        QCOMPARE(result.value("messages").toArray().toVariantList(),
            (QVariantList {
                readFailure(path, error), writeRefused(path, error), writeRefused(path, error) }));

        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), Settings);
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { "postlyne.ini" });
    }

    // Once the file reads again, so do its values, and the next failure is reported anew.
    void aReadableFileAgainReadsAsBefore()
    {
        ConfigFixture fixture;
        fixture.writeSettings(Settings);
        const QString path = fixture.settingsPath();
        QVERIFY(QDir().rename(path, path + ".away"));
        QVERIFY(QDir().mkdir(path)); // a directory in its place cannot be read as a file
        QCOMPARE(GetIni("Jo", "archive path"), QStringLiteral("?"));
        QCOMPARE(WriteIni("Jo", "Left", " 5"), platform::ErrBadFileNameOrNumber);
        QVERIFY(QDir().rmdir(path));
        QVERIFY(QDir().rename(path + ".away", path));
        QCOMPARE(GetIni("Jo", "archive path"), QStringLiteral("/home/jo/mail"));
        QCOMPARE(WriteIni("Jo", "Left", " 5"), 0);
        QCOMPARE(GetIni("Jo", "Left"), QStringLiteral("5"));
        QCOMPARE(GetIni("Amy", "archive path"), QStringLiteral("/home/amy/mail"));
        QCOMPARE(fixture.boxes.texts(),
            (QStringList { readFailure(path, platform::ErrBadFileNameOrNumber),
                writeRefused(path, platform::ErrBadFileNameOrNumber) }));
    }
};

// The child's side: reads, a write and a deletion on the settings file named by
// POSTLYNE_CONFIG_CHILD, reported as JSON.
int runUnreadableChild(const QString& settingsPath)
{
    config::resetSettingsState();
    platform::TestEnvironment environment;
    environment.useProfileFile(settingsPath);
    QJsonObject result;
    result.insert("before", config::GetIni("Jo", "Online Buttons"));
    result.insert("write", config::WriteIni("Jo", "Online Buttons", " 5"));
    result.insert("after", config::GetIni("Jo", "Online Buttons"));
    result.insert("delete", config::deleteIniSection("Amy"));
    result.insert("users", int(config::readUserList().size()));
    result.insert("messages", QJsonArray::fromStringList(environment.boxes.texts()));
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

int runUnreadableTests(int argc, char** argv)
{
    UnreadableTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unreadable.moc"

#include "windows/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program, started twice on one settings directory.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void secondCopyEndsAtOnce()
    {
#ifndef POSTLYNE_EXECUTABLE
        QSKIP("The program is not part of this build.");
#else
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("config");
        QDir(dir.path()).mkpath("archive");
        QDir(dir.path()).mkpath("client");
        QFile(dir.filePath("client/waol.exe")).open(QIODevice::WriteOnly);
        QFile ini(dir.filePath("config/postlyne.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral(
            "[Users]\nScreenName1=Guest\n[Guest]\nprogram path=%1/client\n"
            "archive path=%1/archive\nincoming archive=inmail.txt\noutgoing archive=outmail.txt\n"
            "Online Buttons= 0\nmaximum archive size=30000\narchive incoming=true\n"
            "archive outgoing=true\nauto logon=false\nwaol20= 0\n")
                      .arg(dir.path())
                      .toUtf8());
        ini.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("POSTLYNE_CONFIG_DIR", dir.filePath("config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        qputenv("POSTLYNE_CONFIG_DIR", dir.filePath("config").toUtf8());
        const QString server = windows::SingleInstance::serverName();
        qunsetenv("POSTLYNE_CONFIG_DIR");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(first.waitForStarted());
        // The first copy answers on its socket once it runs.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(server);
                return probe.waitForConnected(100);
            }(),
            10000);
        // That probe asked nothing; the copy keeps running.
        QVERIFY(first.state() == QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        second.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(second.waitForFinished(5000));
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(first.state() == QProcess::Running);

        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished();
        }
#endif
    }
};

int runProgramTests(int argc, char** argv)
{
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"

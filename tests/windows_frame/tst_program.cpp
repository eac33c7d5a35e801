#include "windows/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A settings directory with the screen name "Guest", its archive directory and a
// client directory that holds "waol.exe".
bool writeSettings(const QTemporaryDir& dir)
{
    for (const char* sub : { "config", "archive", "client" })
        QDir(dir.path()).mkpath(QLatin1String(sub));
    QFile(dir.filePath("client/waol.exe")).open(QIODevice::WriteOnly);
    QFile ini(dir.filePath("config/postlyne.ini"));
    return ini.open(QIODevice::WriteOnly)
        && ini.write(QStringLiteral(
               "[Users]\nScreenName1=Guest\n[Guest]\nprogram path=%1/client\n"
               "archive path=%1/archive\nincoming archive=inmail.txt\noutgoing "
               "archive=outmail.txt\n"
               "Online Buttons= 0\nmaximum archive size=30000\narchive incoming=true\n"
               "archive outgoing=true\nauto logon=false\nwaol20= 0\n")
                         .arg(dir.path())
                         .toUtf8())
        > 0;
}

QProcessEnvironment programEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("POSTLYNE_CONFIG_DIR", dir.filePath("config"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

// The real program: started twice on one settings directory, and started to its idle
// main window by the hook that benchmarks use.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void quitsWhenTheStartUpIsOver();

    void secondCopyEndsAtOnce()
    {
#ifndef POSTLYNE_EXECUTABLE
        QSKIP("The program is not part of this build.");
#else
        QTemporaryDir dir;
        QVERIFY(writeSettings(dir));
        const QProcessEnvironment env = programEnvironment(dir);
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

// POSTLYNE_QUIT_WHEN_IDLE: the boxes of the start-up take their default button and are
// reported, and the program says when its main window is idle and ends.
void ProgramTest::quitsWhenTheStartUpIsOver()
{
#ifndef POSTLYNE_EXECUTABLE
    QSKIP("The program is not part of this build.");
#else
    QTemporaryDir dir;
    QVERIFY(writeSettings(dir));
    const QString letter = QStringLiteral("Subj:  S\r\nTo: someone\r\n\r\nT\r\n");
    for (const char* name : { "~o$t000.bby", "~in004.bby" }) {
        QFile file(dir.filePath(QStringLiteral("archive/") + QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(letter.toLatin1()) > 0);
    }
    QProcessEnvironment env = programEnvironment(dir);
    env.insert("POSTLYNE_QUIT_WHEN_IDLE", "1");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(POSTLYNE_EXECUTABLE, { "Guest" });
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("postlyne: idle main window\n"));
    QVERIFY(program.readAllStandardError().contains(
        "postlyne: box: Old incoming mail detected! Attempt to recover it?\n"));
    // The default button, Yes, recovered the letter.
    QVERIFY(QFile::exists(dir.filePath("archive/~in000.bby")));

    // Without a screen name the name-entry dialog waits: the program says so and ends.
    program.start(POSTLYNE_EXECUTABLE, {});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("postlyne: idle without main window\n"));
#endif
}

int runProgramTests(int argc, char** argv)
{
    ProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program.moc"

#include "platform/InstanceClaim.h"
#include "windows/frame/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A settings directory `config` (or another name) with the screen name "Guest", whose archive
// directory is `archive` (as spelled) and whose client directory holds "waol.exe".
bool writeSettings(const QTemporaryDir& dir, const QString& config = QStringLiteral("config"),
    const QString& archive = QString())
{
    for (const QString& sub : { config, QStringLiteral("archive"), QStringLiteral("client") })
        QDir(dir.path()).mkpath(sub);
    QFile(dir.filePath("client/waol.exe")).open(QIODevice::WriteOnly);
    QFile ini(dir.filePath(config + QStringLiteral("/postlyne.ini")));
    return ini.open(QIODevice::WriteOnly)
        && ini.write(QStringLiteral(
               "[Users]\nScreenName1=Guest\n[Guest]\nprogram path=%1/client\n"
               "archive path=%2\nincoming archive=inmail.txt\noutgoing "
               "archive=outmail.txt\n"
               "Online Buttons= 0\nmaximum archive size=30000\narchive incoming=true\n"
               "archive outgoing=true\nauto logon=false\nwaol20= 0\n")
                         .arg(dir.path(), archive.isEmpty() ? dir.filePath("archive") : archive)
                         .toUtf8())
        > 0;
}

QProcessEnvironment programEnvironment(const QString& configDirectory)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("POSTLYNE_CONFIG_DIR", configDirectory);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

QProcessEnvironment programEnvironment(const QTemporaryDir& dir)
{
    return programEnvironment(dir.filePath("config"));
}

// A run that takes every box's default button and ends once its start-up is over.
QProcessEnvironment idleRunEnvironment(const QString& configDirectory)
{
    QProcessEnvironment env = programEnvironment(configDirectory);
    env.insert("POSTLYNE_QUIT_WHEN_IDLE", "1");
    return env;
}

bool writeLetter(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write("Subj:  S\r\nTo: someone\r\n\r\nT\r\n") > 0;
}

// Whether a running copy listens for the claim on `key`.
bool holderAnswers(const QString& key)
{
    QLocalSocket probe;
    probe.connectToServer(platform::InstanceClaim::serverName(key));
    return probe.waitForConnected(100);
}

QString settingsKeyOf(const QString& configDirectory)
{
    qputenv("POSTLYNE_CONFIG_DIR", configDirectory.toUtf8());
    const QString key = windows::SingleInstance::settingsKey();
    qunsetenv("POSTLYNE_CONFIG_DIR");
    return key;
}

void stop(QProcess& program)
{
    program.kill();
    program.waitForFinished(5000);
}

} // namespace

// The real program: started twice on one settings file or one archive directory, and
// started to its idle main window by the hook that benchmarks use.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void quitsWhenTheStartUpIsOver();

    // The second copy names the first one's settings directory in another way; the working
    // directory is the temporary directory, which holds "link" -> "config".
    void secondCopyOnTheSameSettingsEndsAtOnce_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same-absolute-path") << "%1/config";
        QTest::newRow("relative") << "config";
        QTest::newRow("relative-with-dot") << "./config";
        QTest::newRow("dot-dot") << "%1/archive/../config";
        QTest::newRow("trailing-slash") << "%1/config/";
        QTest::newRow("doubled-slashes") << "%1//config//";
        QTest::newRow("symbolic-link") << "link";
        QTest::newRow("symbolic-link-to-the-settings-file-directory-above") << "%1/up/config";
    }
    void secondCopyOnTheSameSettingsEndsAtOnce()
    {
#ifndef POSTLYNE_EXECUTABLE
        QSKIP("The program is not part of this build.");
#else
        QFETCH(QString, spelling);
        QTemporaryDir dir;
        QVERIFY(writeSettings(dir));
        QVERIFY(QFile::link(dir.filePath("config"), dir.filePath("link")));
        QVERIFY(QFile::link(dir.path(), dir.filePath("up")));
        const QString key = settingsKeyOf(dir.filePath("config"));

        QProcess first;
        first.setProcessEnvironment(programEnvironment(dir));
        first.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(holderAnswers(key), 10000);
        // That probe asked nothing; the copy keeps running.
        QVERIFY(first.state() == QProcess::Running);

        QProcess second;
        second.setWorkingDirectory(dir.path());
        second.setProcessEnvironment(
            programEnvironment(QString(spelling).replace(QStringLiteral("%1"), dir.path())));
        QElapsedTimer timer;
        timer.start();
        second.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(second.waitForFinished(5000));
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(first.state() == QProcess::Running);
        stop(first);
#endif
    }

    // A copy that was killed leaves nothing behind that keeps the next one from starting.
    void aKilledCopyLeavesTheSettingsFree()
    {
#ifndef POSTLYNE_EXECUTABLE
        QSKIP("The program is not part of this build.");
#else
        QTemporaryDir dir;
        QVERIFY(writeSettings(dir));
        QProcess first;
        first.setProcessEnvironment(programEnvironment(dir));
        first.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QTRY_VERIFY_WITH_TIMEOUT(holderAnswers(settingsKeyOf(dir.filePath("config"))), 10000);
        stop(first);

        QProcess next;
        next.setProcessEnvironment(idleRunEnvironment(dir.filePath("config")));
        next.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(next.waitForFinished(20000));
        QCOMPARE(next.readAllStandardOutput(), QByteArray("postlyne: idle main window\n"));
#endif
    }

    // Two settings files whose "Guest" works on one archive directory (the second names it
    // through a symbolic link): while the first copy asks about the leftover incoming letter,
    // the second neither asks nor touches it, and ends.
    void secondCopyOnTheSameArchiveLeavesItsLettersAlone()
    {
#ifndef POSTLYNE_EXECUTABLE
        QSKIP("The program is not part of this build.");
#else
        QTemporaryDir dir;
        QVERIFY(writeSettings(dir));
        QVERIFY(QFile::link(dir.filePath("archive"), dir.filePath("letters")));
        QVERIFY(writeSettings(dir, QStringLiteral("other"), dir.filePath("letters/")));
        QVERIFY(writeLetter(dir.filePath("archive/~in004.bby")));

        QProcess first;
        first.setProcessEnvironment(programEnvironment(dir));
        first.start(POSTLYNE_EXECUTABLE, { "Guest" });
        // The first copy holds the archive before it asks "Old incoming mail detected!".
        QTRY_VERIFY_WITH_TIMEOUT(
            holderAnswers(windows::SingleInstance::archiveKey(dir.filePath("archive"))), 10000);

        QProcess second;
        second.setProcessEnvironment(idleRunEnvironment(dir.filePath("other")));
        second.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        const QByteArray boxes = second.readAllStandardError();
        QVERIFY2(boxes.contains("postlyne: box: Another copy of Postlyne! is working on the "
                                "letters in"),
            boxes.constData());
        QVERIFY2(!boxes.contains("Old incoming mail detected!"), boxes.constData());
        QVERIFY(second.readAllStandardOutput().isEmpty());
        QVERIFY(first.state() == QProcess::Running);
        QVERIFY(QFile::exists(dir.filePath("archive/~in004.bby")));
        QVERIFY(!QFile::exists(dir.filePath("archive/~in000.bby")));
        stop(first);
#endif
    }

    // Postlyne needs an X display for its windows beside the client's: without one it ends at
    // once with the reason, instead of Qt's abort.
    void endsClearlyWithoutAnXDisplay_data()
    {
        QTest::addColumn<QString>("display"); // empty: not set
        QTest::addColumn<QString>("wayland"); // empty: not set
        QTest::addColumn<QString>("told");
        QTest::newRow("no-display") << QString() << QString() << "DISPLAY is not set";
        QTest::newRow("wayland-without-xwayland") << QString() << "postlyne-test-no-such-wayland"
                                                  << "runs no Xwayland";
        QTest::newRow("display-unreachable")
            << ":59999" << QString() << "cannot reach the X display \":59999\"";
    }
    void endsClearlyWithoutAnXDisplay()
    {
#ifndef POSTLYNE_EXECUTABLE
        QSKIP("The program is not part of this build.");
#else
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, told);
        QTemporaryDir dir;
        QVERIFY(writeSettings(dir));
        QProcessEnvironment env = programEnvironment(dir);
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (!display.isEmpty())
            env.insert("DISPLAY", display);
        if (!wayland.isEmpty())
            env.insert("WAYLAND_DISPLAY", wayland);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(POSTLYNE_EXECUTABLE, { "Guest" });
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray error = program.readAllStandardError();
        QVERIFY2(error.startsWith("postlyne: Postlyne ") && error.contains(told.toUtf8()),
            error.constData());
        QVERIFY(program.readAllStandardOutput().isEmpty());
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

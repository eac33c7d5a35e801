#include "platform/ErrorNumbers.h"
#include "platform/ProgramRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using platform::ProgramRun;

// A program started for the user, watched to its end: how it ended and its last
// words on standard error, or why it could not be started at all.
class ProgramRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString script(const QString& name, const QByteArray& body, bool executable = true)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    void ends_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("howEnded");
        QTest::addColumn<QStringList>("errorLines");
        QTest::newRow("exit-code-and-error-lines")
            << QByteArray("echo 'fixme: one' >&2; echo 'err:module:import_dll two' >&2; exit 3")
            << "ended with exit code 3"
            << QStringList { "fixme: one", "err:module:import_dll two" };
        QTest::newRow("killed") << QByteArray("kill -9 $$") << "was ended by signal 9 (Killed)"
                                << QStringList {};
        QTest::newRow("only-the-last-lines")
            << QByteArray("for i in 1 2 3 4 5 6 7 8 9 10; do echo line $i >&2; done")
            << "ended with exit code 0"
            << QStringList { "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9",
                   "line 10" };
    }
    void ends()
    {
        QFETCH(QByteArray, body);
        const QString program = script(QStringLiteral("client"), body);
        ProgramRun::Failure failure;
        std::unique_ptr<ProgramRun> run = ProgramRun::start(
            program, {}, m_dir.path(), QProcessEnvironment::systemEnvironment(), program, failure);
        QVERIFY(run);
        QCOMPARE(failure.error, 0);
        QTRY_VERIFY(!run->running());
        const platform::StartedProgram state = platform::stateOf(run.get());
        QCOMPARE(state.state, platform::StartedProgram::State::Ended);
        QTEST(state.howEnded, "howEnded");
        QTEST(state.lastErrorLines, "errorLines");
    }

    // A program that keeps running is left running when it is no longer watched.
    void leftRunning()
    {
        const QString program = script(QStringLiteral("stays"), "sleep 30");
        ProgramRun::Failure failure;
        std::unique_ptr<ProgramRun> run = ProgramRun::start(
            program, {}, m_dir.path(), QProcessEnvironment::systemEnvironment(), program, failure);
        QVERIFY(run);
        QVERIFY(run->running());
        const qint64 pid = run->pid();
        run.reset();
        QVERIFY(QFile::exists(QStringLiteral("/proc/%1").arg(pid)));
        ::kill(pid_t(pid), SIGKILL);
    }

    void cannotStart_data()
    {
        QTest::addColumn<int>("kind"); // 0 missing, 1 not executable, 2 folder
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << 0 << int(platform::ErrFileNotFound) << "does not exist.";
        QTest::newRow("not-executable")
            << 1 << int(platform::ErrPermissionDenied) << "it is not executable";
        QTest::newRow("a-folder") << 2 << int(platform::ErrPermissionDenied) << "is a folder";
    }
    void cannotStart()
    {
        QFETCH(int, kind);
        QString path = m_dir.filePath(QStringLiteral("nothing/waol.exe"));
        if (kind == 1)
            path = script(QStringLiteral("waol.exe"), "exit 0", false);
        if (kind == 2)
            path = m_dir.path();
        const ProgramRun::Failure failure = ProgramRun::checkProgramFile(path);
        QTEST(failure.error, "error");
        QVERIFY2(failure.problem.contains(QStringLiteral("\"") + path + QStringLiteral("\"")),
            qPrintable(failure.problem));
        QFETCH(QString, problem);
        QVERIFY2(failure.problem.contains(problem), qPrintable(failure.problem));
    }
};

int runProgramRunTests(int argc, char** argv)
{
    ProgramRunTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programrun.moc"

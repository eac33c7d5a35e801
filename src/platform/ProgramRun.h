#pragma once

#include "WindowSystem.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// A program started for the user (the client), watched while it runs: whether it
// still runs, how it ended, and its last lines on standard error, which are kept
// in a file of their own so that the program never writes into a closed pipe,
// whether Postlyne still runs or not. It runs in a session of its own and is left
// running when this object goes.
namespace platform {

class ProgramRun {
public:
    struct Failure {
        int error = 0; // a classic error number: 53 no such file, 70 not executable, 75 other
        QString problem; // for the user, naming `shownAs`
    };

    // Starts `program` with `arguments` in `directory`, standard input from
    // /dev/null. Returns null and fills `failure` when it could not be started;
    // `shownAs` is the program the user knows (under Wine, the client, not wine).
    static std::unique_ptr<ProgramRun> start(const QString& program, const QStringList& arguments,
        const QString& directory, const QProcessEnvironment& environment, const QString& shownAs,
        Failure& failure);

    // Why the program file cannot be started at all, or empty: missing, a folder,
    // not executable.
    static Failure checkProgramFile(const QString& path);

    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    qint64 pid() const { return m_pid; }
    // False once the program has ended; it is reaped then.
    bool running();
    // How it ended, in words ("ended with exit code 3", "was ended by signal 9
    // (Killed)"); empty while it runs.
    QString howEnded() const { return m_howEnded; }
    // Its last lines on standard error, the newest last.
    QStringList lastErrorLines(int count) const;

private:
    ProgramRun(qint64 pid, int errorFile);

    qint64 m_pid;
    int m_errorFile;
    QString m_howEnded;
};

// The state of the run for the window system's answer; None for no run.
StartedProgram stateOf(ProgramRun* run);

} // namespace platform

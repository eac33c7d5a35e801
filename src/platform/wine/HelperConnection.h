#pragma once

#include "HelperProtocol.h"
#include "WineLaunch.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

// The running helper inside a Wine prefix (helper/WineHelper.cpp), asked one
// line at a time over its standard input and output. It is started on the first
// question and runs until this object goes; it ends by itself when Postlyne ends
// in any way, as its input then closes.
namespace platform::wine {

struct Reply {
    enum Status { Ok, None, Failed };
    Status status = Failed;
    QStringList values;

    bool ok() const { return status == Ok; }
    QString value(int i = 0) const { return values.value(i); }
};

// The helper program built for an architecture ("x86_64", "i686"); empty when
// it is not there. Looked for in $POSTLYNE_WINE_HELPERS/<arch>, beside the
// program in wine/<arch>, and in the build tree.
QString helperExecutable(const QString& arch);

class HelperConnection {
public:
    explicit HelperConnection(const WineSetup& setup);
    ~HelperConnection();

    // Starts the helper when it does not run; true once it has said it is ready.
    // A prefix that does not exist yet is made by Wine first, which takes a while.
    // A helper that has been up and has gone is started again whenever a question
    // needs it, at most MaxStartsPerMinute times within a minute; past that,
    // questions fail at once until the minute is over. A helper that never came
    // up, or whose start hung, is a fault of the set-up: questions fail at once
    // until retryStart().
    bool ensureRunning();
    // Starts the helper in the background when it has not been started; true
    // while it is coming up, false once it is ready (or cannot start: then
    // ensureRunning() says why). ensureRunning() waits for the rest of a start.
    bool stillStarting();
    // The next question may start the helper again, whatever happened before (a
    // new log-on).
    void retryStart();
    // True once each time the restarts went past their bound, so that the user is
    // told once (problem() says what happened).
    bool takeRestartsStoppedNotice();

    // One question. A helper that has gone or does not answer in time is started
    // again and asked once more; after that the answer is Failed.
    Reply ask(protocol::Command command, const QStringList& arguments = {});

    // Why the helper could not be started, for the user; empty when it runs.
    QString problem() const { return m_problem; }

    // How long a question may take (a long text on the clipboard included).
    static constexpr int AnswerTimeoutMs = 5000;
    // How long Wine may take to start the helper in an existing prefix, and to
    // make a new prefix first.
    static constexpr int StartTimeoutMs = 15000;
    static constexpr int NewPrefixTimeoutMs = 180000;
    // The bound on starts: something that keeps ending the helper must not keep
    // Postlyne starting Wine programs.
    static constexpr int MaxStartsPerMinute = 5;

private:
    enum class StartResult { Ready, Ended, TimedOut, NotStartable };
    StartResult start();
    void launch();
    StartResult awaitReady(int timeoutMs);
    void stop();
    bool writeAll();
    bool readLine(QByteArray& line, int timeoutMs);

    WineSetup m_setup;
    std::unique_ptr<QProcess> m_process;
    QString m_problem;
    bool m_startFailed = false;
    bool m_ready = false;
    bool m_wasReady = false; // the helper has said it is ready since the last retryStart()
    QElapsedTimer m_clock;
    std::deque<qint64> m_startTimes; // on m_clock, of the starts within the last minute
    bool m_restartsStopped = false;
    bool m_restartsStoppedNotice = false;
};

} // namespace platform::wine

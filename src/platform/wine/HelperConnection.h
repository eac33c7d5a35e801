#pragma once

#include "WineLaunch.h"

#include <QProcess>
#include <QString>
#include <QStringList>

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
    // After a start that failed, questions fail at once until retryStart().
    bool ensureRunning();
    // Starts the helper in the background when it has not been started; true
    // while it is coming up, false once it is ready (or cannot start: then
    // ensureRunning() says why). ensureRunning() waits for the rest of a start.
    bool stillStarting();
    // The next question may try to start the helper again (a new log-on).
    void retryStart() { m_startFailed = false; }

    // One question. A helper that has gone or does not answer in time is started
    // again and asked once more; after that the answer is Failed.
    Reply ask(const QStringList& request);

    // Why the helper could not be started, for the user; empty when it runs.
    QString problem() const { return m_problem; }

    // How long a question may take (a long text on the clipboard included).
    static constexpr int AnswerTimeoutMs = 5000;
    // How long Wine may take to start the helper in an existing prefix, and to
    // make a new prefix first.
    static constexpr int StartTimeoutMs = 15000;
    static constexpr int NewPrefixTimeoutMs = 180000;

private:
    bool start();
    void launch();
    bool awaitReady(int timeoutMs);
    void stop();
    bool writeAll();
    bool readLine(QByteArray& line, int timeoutMs);

    WineSetup m_setup;
    std::unique_ptr<QProcess> m_process;
    QString m_problem;
    bool m_startFailed = false;
    bool m_ready = false;
};

// The line protocol's escapes: backslash, tab, CR and LF as \\, \t, \r, \n.
QByteArray escapeField(const QString& text);
QString unescapeField(const QByteArray& field);

} // namespace platform::wine

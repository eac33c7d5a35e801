#pragma once

// The kill sweeps on the real disk: a child process runs one file sequence and strace
// kills it with SIGKILL just before its Nth call of one system call.
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace stracekills {

// Runs a program to its end: its exit code, 137 when it was killed, -1 when it hung.
inline int runToEnd(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::CrashExit ? 137 : p.exitCode();
}

// The path of strace when it is installed and may trace here; empty otherwise.
inline QString usableStrace()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()
        || runToEnd(strace,
               { QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true") })
            != 0)
        return {};
    return strace;
}

// Runs `program` with `args` under `strace`, killed just before its nth `call`.
inline int runKilledAt(const QString& strace, const QString& call, int n, const QString& program,
    const QStringList& args)
{
    return runToEnd(strace,
        QStringList { QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            QStringLiteral("-e"), QStringLiteral("trace=") + call, QStringLiteral("-e"),
            QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(call).arg(n), program }
            + args);
}

} // namespace stracekills

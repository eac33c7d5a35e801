#pragma once

// Real disk faults for tests: the test program starts itself again as a child, inside
// a private user and mount namespace (where a small tmpfs or a read-only bind mount
// needs no privileges) or under strace's fault injection. The child finds its scenario
// and its directory in the environment and answers with one JSON object on its
// standard output.

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace testsupport {

inline constexpr char ChildScenario[] = "POSTLYNE_TEST_CHILD";
inline constexpr char ChildDirectory[] = "POSTLYNE_TEST_DIR";

// The scenario this program was started for, empty in the parent.
inline QByteArray childScenario() { return qgetenv(ChildScenario); }
inline QString childDirectory() { return QString::fromLocal8Bit(qgetenv(ChildDirectory)); }

// Writes the child's answer, out at once: what stdio still holds at exit is lost when
// something ends the program there first (LeakSanitizer does, under strace).
inline int answerParent(const QJsonObject& result)
{
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    return 0;
}

namespace detail {
    inline bool runs(const QString& program, const QStringList& arguments, const QString& dir)
    {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(ChildDirectory), dir);
        probe.setProcessEnvironment(env);
        probe.start(program, arguments);
        return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0;
    }

    // The child's answer; an empty object when it gave none, so that the caller's
    // checks fail on a child that crashed.
    inline QJsonObject runChild(const QString& program, const QStringList& arguments,
        const QByteArray& scenario, const QString& dir)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(ChildScenario), QString::fromLatin1(scenario));
        env.insert(QLatin1String(ChildDirectory), dir);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, arguments);
        if (!child.waitForFinished(60000))
            child.kill();
        return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    }
} // namespace detail

// Runs the scenario after the shell commands `mounts` (which find the directory in
// $POSTLYNE_TEST_DIR) in a private user and mount namespace. Nothing when there is no
// such namespace here, or the mounts cannot be made in it: the caller skips.
inline std::optional<QJsonObject> runInPrivateMount(
    const QByteArray& scenario, const QString& dir, const QString& mounts)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()
        || !detail::runs(unshare,
            { QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), mounts }, dir))
        return std::nullopt;
    return detail::runChild(unshare,
        { QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
            mounts + QStringLiteral(" && exec \"$1\""), QStringLiteral("sh"),
            QCoreApplication::applicationFilePath() },
        scenario, dir);
}

// Runs the scenario under strace with `injection` ("fsync:error=EIO:when=1") on the
// calls that concern `path` only, or on every such call when `path` is empty (for a
// file whose name is not known beforehand). Nothing when strace is missing or cannot
// trace here.
inline std::optional<QJsonObject> runUnderStrace(const QByteArray& scenario, const QString& dir,
    const QString& path, const QString& calls, const QString& injection)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()
        || !detail::runs(strace,
            { QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true") }, dir))
        return std::nullopt;
    QStringList arguments { QStringLiteral("-f"), QStringLiteral("-o"),
        QStringLiteral("/dev/null") };
    if (!path.isEmpty())
        arguments << QStringLiteral("-P") << path;
    arguments << QStringLiteral("-e") << QStringLiteral("trace=") + calls << QStringLiteral("-e")
              << QStringLiteral("inject=") + injection << QCoreApplication::applicationFilePath();
    return detail::runChild(strace, arguments, scenario, dir);
}

} // namespace testsupport

#include "WinePrefix.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace winetest {

QString wineProgram() { return QStandardPaths::findExecutable(QStringLiteral("wine")); }

namespace {

    QProcessEnvironment prefixEnvironment(const QString& prefix, const QString& arch)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), prefix);
        env.insert(QStringLiteral("WINEARCH"), arch);
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // No Mono or Gecko installer dialogs while the prefix is made.
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        return env;
    }

} // namespace

QString preparedPrefix(const QString& arch, QString* why)
{
    const QString prefix = QStringLiteral(POSTLYNE_TEST_WINE_PREFIXES "/") + arch;
    if (QFileInfo::exists(prefix + QStringLiteral("/system.reg")))
        return prefix;
    if (wineProgram().isEmpty()) {
        *why = QStringLiteral("Wine is not installed");
        return {};
    }
    QDir().mkpath(QFileInfo(prefix).absolutePath());
    QProcess boot;
    boot.setProcessEnvironment(prefixEnvironment(prefix, arch));
    boot.setProcessChannelMode(QProcess::MergedChannels);
    boot.start(
        QStandardPaths::findExecutable(QStringLiteral("wineboot")), { QStringLiteral("-i") });
    if (!boot.waitForFinished(180000) || boot.exitCode() != 0) {
        *why = QStringLiteral("wineboot -i failed for ") + prefix + QStringLiteral(": ")
            + QString::fromLocal8Bit(boot.readAll().right(2000));
        boot.kill();
        return {};
    }
    QProcess wait;
    wait.setProcessEnvironment(prefixEnvironment(prefix, arch));
    wait.start(
        QStandardPaths::findExecutable(QStringLiteral("wineserver")), { QStringLiteral("-w") });
    wait.waitForFinished(60000);
    if (!QFileInfo::exists(prefix + QStringLiteral("/system.reg"))) {
        *why = QStringLiteral("wineboot made no prefix in ") + prefix;
        return {};
    }
    return prefix;
}

void endPrefix(const QString& prefix)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    QProcess kill;
    kill.setProcessEnvironment(env);
    kill.start(
        QStandardPaths::findExecutable(QStringLiteral("wineserver")), { QStringLiteral("-k") });
    kill.waitForFinished(10000);
}

} // namespace winetest

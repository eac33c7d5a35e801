#include "WinePrefix.h"

#include <QDir>
#include <QFile>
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

    // One try at making the prefix with wineboot; false (and `why` says why) when
    // it failed.
    bool bootPrefix(const QString& prefix, const QString& arch, QString* why)
    {
        QDir(prefix).removeRecursively();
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
            boot.waitForFinished(5000);
            endPrefix(prefix);
            return false;
        }
        QProcess wait;
        wait.setProcessEnvironment(prefixEnvironment(prefix, arch));
        wait.start(
            QStandardPaths::findExecutable(QStringLiteral("wineserver")), { QStringLiteral("-w") });
        wait.waitForFinished(60000);
        if (!QFileInfo::exists(prefix + QStringLiteral("/system.reg"))) {
            *why = QStringLiteral("wineboot made no prefix in ") + prefix;
            return false;
        }
        return true;
    }

} // namespace

QString preparedPrefix(const QString& arch, QString* why)
{
    const QString prefix = QStringLiteral(POSTLYNE_TEST_WINE_PREFIXES "/") + arch;
    // Written once wineboot has made the whole prefix: one that it left half made
    // (its X server went away, say) has a registry but cannot run programs.
    const QString ready = prefix + QStringLiteral("/postlyne-tests-ready");
    if (QFileInfo::exists(ready))
        return prefix;
    if (wineProgram().isEmpty()) {
        *why = QStringLiteral("Wine is not installed");
        return {};
    }
    // Debian's Wine has no preloader to hold the fixed addresses its loader needs
    // before the kernel places the heap at random; now and then a process cannot
    // map them ("failed to map the shared user data") and wineboot fails at once
    // with "could not load kernel32.dll" (about one new prefix in forty here).
    // Another try is placed afresh.
    constexpr int Tries = 3;
    bool booted = false;
    for (int i = 0; i < Tries && !booted; ++i)
        booted = bootPrefix(prefix, arch, why);
    QFile marker(ready);
    if (!booted || !marker.open(QIODevice::WriteOnly)) {
        if (booted)
            *why = QStringLiteral("cannot write ") + ready;
        return {};
    }
    return prefix;
}

QString installedStandIn(const QString& prefix, const QString& buildDir, QString* why)
{
    endPrefix(prefix);
    const QString dir = prefix + QStringLiteral("/drive_c/WAOL");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const QString& name : { QStringLiteral("waol.exe"), QStringLiteral("waol.ini") }) {
        if (!QFile::copy(buildDir + QLatin1Char('/') + name, dir + QLatin1Char('/') + name)) {
            *why = QStringLiteral("no Win32 stand-in in ") + buildDir;
            return {};
        }
    }
    return dir + QLatin1Char('/');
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

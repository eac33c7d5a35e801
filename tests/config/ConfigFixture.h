/*
 * Gives each test that constructs it a new profile file and freshly reset settings state, with
 * helpers that write files and make directories under its own temporary path.
 */
#pragma once

#include "config/Settings.h"
#include "doubles/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A settings file and an archive directory in a temporary directory, and the
// platform's doubles.
struct ConfigFixture : platform::TestEnvironment {
    QTemporaryDir dir;
    // Declared after dir because its initialiser takes the file's path from there.
    platform::ProfileStore* profile = &useProfileFile(dir.filePath(QStringLiteral("postlyne.ini")));

    ConfigFixture() { config::resetSettingsState(); }
    ~ConfigFixture() { config::resetSettingsState(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString settingsPath() const { return path(QStringLiteral("postlyne.ini")); }

    void writeSettings(const QByteArray& content) const { writeFile(settingsPath(), content); }

    static void writeFile(const QString& file, const QByteArray& content)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    QString makeDirectory(const QString& name) const
    {
        // mkpath also creates missing parents, so "data/zed" makes "data" as well.
        QDir(dir.path()).mkpath(name);
        return path(name);
    }
};

#pragma once

#include "config/Settings.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A settings file and an archive directory in a temporary directory, scripted message
// boxes and a process whose end the test can catch.
struct ConfigFixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::ProfileStore> profile;
    platform::ScriptedMessageBoxes boxes;
    platform::RecordingProcess process;

    ConfigFixture()
    {
        config::ResetSettingsState();
        profile = platform::createProfileFile(dir.filePath(QStringLiteral("postlyne.ini")));
        platform::setProfile(profile.get());
        platform::setMessageBoxes(&boxes);
        platform::setProcess(&process);
    }
    ~ConfigFixture()
    {
        platform::setProfile(nullptr);
        platform::setMessageBoxes(nullptr);
        platform::setProcess(nullptr);
        config::ResetSettingsState();
    }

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
        QDir(dir.path()).mkpath(name);
        return path(name);
    }
};

/*
 * Gives each test a fresh temporary archive directory and resets the global settings and mail
 * state, so nothing carries over between tests. Code under test reaches files through the
 * fault-injecting layer, which wraps the real one. The helpers inspect the same directory from
 * outside that layer.
 */
#pragma once

// An archive directory of real files with the platform's doubles installed.
#include "config/Settings.h"
#include "doubles/FaultyFiles.h"
#include "doubles/TestEnvironment.h"
#include "platform/ErrorNumbers.h"
#include "store/MailState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct ArchiveDirFixture : platform::TestEnvironment {
    QTemporaryDir dir;
    std::unique_ptr<platform::FileSystem> posix = platform::createPosixFileSystem();
    // Holds a reference to `*posix`, so it must stay declared after it: members are built in order
    // and destroyed in reverse.
    platform::FaultyFileSystem faulty { *posix };

    ArchiveDirFixture()
    {
        config::resetSettingsState();
        store::resetMailState();
        config::User.ArchivePath = dir.path() + QLatin1Char('/');
        config::CurrentScreenName = QStringLiteral("JoeUser");
        platform::setFiles(&faulty);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Goes through QFile directly, so injected faults can't hit the set-up.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // The marker keeps an absent file distinct from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The directory as "name=content" lines, sorted by name.
    QStringList listing() const
    {
        QStringList out;
        const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        for (const QString& name : names)
            out << name + QLatin1Char('=') + QString::fromLatin1(read(name));
        return out;
    }
    // Runs `step`, true when it ended the program.
    template <typename F> bool ends(F step)
    {
        try {
            step();
        } catch (const platform::ProgramEnded&) {
            return true;
        }
        return false;
    }
};

#pragma once

#include "config/Settings.h"
#include "doubles/TestEnvironment.h"
#include "store/MailState.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A fresh archive directory, fresh program state and the platform's doubles.
struct StoreFixture : platform::TestEnvironment {
    std::unique_ptr<QTemporaryDir> dir;

    StoreFixture()
        : dir(std::make_unique<QTemporaryDir>())
    {
        store::resetMailState();
        config::resetSettingsState();
        config::User.ArchivePath = dir->path() + QLatin1Char('/');
        config::CurrentScreenName = QStringLiteral("Jo Writer");
    }

    QString path(const QString& name) const { return dir->filePath(name); }

    QByteArray contents(const QString& name) const
    {
        QFile f(path(name));
        // The marker keeps an unreadable file distinct from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    bool put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

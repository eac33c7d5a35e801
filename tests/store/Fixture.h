#pragma once

#include "config/Settings.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/Process.h"
#include "store/MailState.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A fresh archive directory, fresh program state and the recording doubles for the
// message boxes and the end of the program.
struct StoreFixture {
    std::unique_ptr<QTemporaryDir> dir;
    platform::ScriptedMessageBoxes boxes;
    platform::RecordingProcess process;

    StoreFixture()
        : dir(std::make_unique<QTemporaryDir>())
    {
        store::ResetMailState();
        config::ResetSettingsState();
        config::ArchivePath = dir->path() + QLatin1Char('/');
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        platform::setMessageBoxes(&boxes);
        platform::setProcess(&process);
    }
    ~StoreFixture()
    {
        platform::setMessageBoxes(nullptr);
        platform::setProcess(nullptr);
        platform::setFiles(nullptr);
    }

    QString path(const QString& name) const { return dir->filePath(name); }

    QByteArray contents(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    bool put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
};

/*
 * Gives each address test a temporary archive directory, freshly reset settings and mail state,
 * and a file layer that can be told to fail.
 */
#pragma once

#include "addresses/AddressLists.h"
#include "config/Settings.h"
#include "doubles/FaultyFiles.h"
#include "doubles/TestEnvironment.h"
#include "store/MailState.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every test runs on its own archive directory with the platform's doubles and a file
// layer that can fail on demand.
struct AddressFixture : platform::TestEnvironment {
    AddressFixture()
        : real(platform::createPosixFileSystem())
        , faulty(*real)
    {
        config::resetSettingsState();
        store::resetMailState();
        config::User.ArchivePath = platform::withTrailingSeparator(dir.path());
        platform::setFiles(&faulty);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Goes through the real layer, as do the two readers below, so that a fault set on the faulty
    // one does not disturb preparing or checking files.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QCOMPARE(real->writeAtomic(path(name), bytes), 0);
    }
    QByteArray readFile(const QString& name)
    {
        QByteArray bytes;
        real->readAll(path(name), bytes);
        return bytes;
    }
    bool fileExists(const QString& name)
    {
        bool found = false;
        real->exists(path(name), found);
        return found;
    }

    QTemporaryDir dir;
    // Declared before faulty, which is built on *real: members are constructed in this order.
    std::unique_ptr<platform::FileSystem> real;
    platform::FaultyFileSystem faulty;
};

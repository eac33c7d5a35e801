#pragma once

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/frame/MdiChild.h"
#include "windows/kit/DesignKit.h"
#include "windows/write/REPLY.h"

#include "config/Settings.h"
#include "doubles/TestEnvironment.h"
#include "platform/Platform.h"
#include "store/MailState.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// A fresh archive directory and settings file, fresh program state, and the
// platform's doubles. The main frame is shown so that write windows can live in it.
struct WriteFixture : platform::TestEnvironment {
    std::unique_ptr<QTemporaryDir> dir;
    QString startDirectory;
    // Where the tests' own file dialogs start: as the first ones of a run.
    windows::FileDialogStart fileDialogStart;

    WriteFixture()
        : dir(std::make_unique<QTemporaryDir>())
    {
        store::resetMailState();
        config::resetSettingsState();
        windows::resetWindowsState();
        config::Screen.TwipsPerPixelX = 15;
        config::Screen.TwipsPerPixelY = 15;
        config::Screen.ScreenPixelsX = 1024;
        config::Screen.ScreenPixelsY = 768;
        config::User.ArchivePath = dir->path() + QLatin1Char('/');
        config::User.ProgramPath = dir->path() + QLatin1Char('/');
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        useProfileFile(dir->filePath(QStringLiteral("postlyne.ini")));
        startDirectory = platform::files().currentDirectory();
        windows::mainFrame()->resize(800, 600);
        windows::mainFrame()->show();
        windows::mainFrame()->activateWindow();
        // A constructor cannot fail a test; the focus checks that need the frame active will.
        if (!QTest::qWaitForWindowActive(windows::mainFrame()))
            qWarning("The main frame did not become active.");
    }
    ~WriteFixture()
    {
        windows::setModalDriver(nullptr);
        closeAllChildren();
        platform::files().setCurrentDirectory(startDirectory);
    }

    static void closeAllChildren()
    {
        for (windows::MdiChild* child : windows::mainFrame()->childWindows())
            child->closeDecided();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QString path(const QString& name) const { return dir->filePath(name); }

    QByteArray contents(const QString& name) const
    {
        QFile f(name.startsWith(QLatin1Char('/')) ? name : path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    bool put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(name.startsWith(QLatin1Char('/')) ? name : path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    bool exists(const QString& name) const { return QFile::exists(path(name)); }
};

// A driver that answers the modal dialogs in turn, by the dialog's object name.
// Each step gets the dialog as it opens; a step may act several times on one
// dialog (a step for "FileOpenSave" may press OK, look, and press Cancel).
struct DialogScript {
    struct Step {
        QString objectName;
        std::function<void(QDialog&)> act;
    };
    QVector<Step> steps;
    QStringList seen; // object names of the dialogs in the order they opened
    QStringList unexpected;

    DialogScript& on(const QString& name, std::function<void(QDialog&)> act)
    {
        steps.append(Step { name, std::move(act) });
        return *this;
    }
    void install()
    {
        windows::setModalDriver([this](QDialog& dialog) {
            seen.append(dialog.objectName());
            if (steps.isEmpty() || steps.first().objectName != dialog.objectName()) {
                unexpected.append(dialog.objectName());
                return;
            }
            Step step = steps.takeFirst();
            step.act(dialog);
        });
    }
};

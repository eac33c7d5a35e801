#include "windows/frame/SingleInstance.h"

#include "windows/frame/MDIWAOLM.h"

#include "config/Settings.h"
#include "platform/InstanceClaim.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QWidget>

namespace windows {

namespace {

    void restoreAndRaise(QWidget* window)
    {
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    }

    std::unique_ptr<platform::InstanceClaim> claimFor(const QString& key)
    {
        std::unique_ptr<platform::InstanceClaim> claim = platform::InstanceClaim::claim(key);
        if (claim)
            QObject::connect(claim.get(), &platform::InstanceClaim::forwardRequested, qApp,
                &bringProgramForward);
        else
            platform::InstanceClaim::askHolderForward(key);
        return claim;
    }

    QString archiveInUseText()
    {
        return QStringLiteral("Another copy of %1 is working on the letters in %2")
            .arg(config::ProgramTitle, config::User.ArchivePath);
    }

} // namespace

SingleInstance::SingleInstance()
    : QObject(qApp)
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance* programInstance()
{
    return qApp ? qApp->findChild<SingleInstance*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString SingleInstance::settingsKey()
{
    return QStringLiteral("settings:")
        + platform::canonicalLocation(platform::configDirectory() + platform::settingsFileName());
}

QString SingleInstance::archiveKey(const QString& archivePath)
{
    return QStringLiteral("archive:") + platform::canonicalLocation(archivePath);
}

bool SingleInstance::anotherCopyIsRunning()
{
    m_settings = claimFor(settingsKey());
    return !m_settings;
}

bool SingleInstance::claimArchive(const QString& archivePath)
{
    const QString key = archiveKey(archivePath);
    if (m_archive && m_archive->key() == key)
        return true;
    std::unique_ptr<platform::InstanceClaim> claim = claimFor(key);
    if (!claim)
        return false;
    m_archive = std::move(claim);
    return true;
}

void claimArchiveOrEnd()
{
    SingleInstance* instance = programInstance();
    if (!instance || instance->claimArchive(config::User.ArchivePath))
        return;
    // Nothing of this copy's has been written yet; the letters stay with the other copy.
    platform::message(archiveInUseText() + QStringLiteral(". It has been brought to the front; ")
            + QStringLiteral("this copy ends."),
        config::MsgTitle, platform::Icon::Information);
    platform::process().endAtOnce(0);
}

void claimChangedArchive()
{
    SingleInstance* instance = programInstance();
    if (!instance || config::User.ArchivePath.isEmpty()
        || instance->claimArchive(config::User.ArchivePath))
        return;
    platform::message(archiveInUseText()
            + QStringLiteral(". Please choose another archive directory in the setup before you "
                             "write or log on."),
        config::MsgTitle, platform::Icon::Warning);
}

void bringProgramForward()
{
    MDIWaolMail* frame = existingMainFrame();
    if (frame && frame->isVisible()) {
        restoreAndRaise(frame);
        // A modal dialog of the program stays in front of its frame.
        if (QWidget* modal = QApplication::activeModalWidget())
            restoreAndRaise(modal);
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow() && !window->inherits("QMenu")) {
            restoreAndRaise(window);
            return;
        }
    }
}

} // namespace windows

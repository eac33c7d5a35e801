#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace platform {
class InstanceClaim;
}

namespace windows {

// One running copy per settings file, and one per archive directory, however their paths are
// spelled. A second copy on the same settings tells the first to come forward (restored when
// minimised) and ends without a message; a copy whose archive directory another copy is
// working on hands over to that one before it looks at any letter file.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Becomes the program's instance (programInstance()) for its lifetime: a child of the
    // application, which finds it again.
    SingleInstance();
    ~SingleInstance() override;

    // What the claims are taken on: the settings file in use, and an archive directory.
    static QString settingsKey();
    static QString archiveKey(const QString& archivePath);

    // True when another copy runs on the settings file and has been asked to come forward:
    // this copy ends. Otherwise this copy holds the settings and listens for later ones.
    bool anotherCopyIsRunning();

    // Claims the archive directory for this copy (giving up the one it held before). False
    // when another copy works on it; that copy has been asked to come forward.
    bool claimArchive(const QString& archivePath);

private:
    std::unique_ptr<platform::InstanceClaim> m_settings;
    std::unique_ptr<platform::InstanceClaim> m_archive;
};

// The program's instance; null where none was made (the tests of single windows).
SingleInstance* programInstance();

// The main window's look at the leftover mail begins here: the archive directory is claimed,
// and when another copy works on it this copy says so and ends before it touches a letter file.
void claimArchiveOrEnd();

// After the setup dialogs: the archive directory now chosen is claimed; when another copy
// works on it, a warning says so.
void claimChangedArchive();

// Brings the running program forward: the main window restored from its icon and raised,
// or the window that is open when there is no main window yet.
void bringProgramForward();

} // namespace windows

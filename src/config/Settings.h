#pragma once

#include <QString>
#include <QStringList>

// The settings of the screen name in use, held program-wide while the program runs.
// Loaded at start-up (VerifyIniInfo) and when the setup dialogs close; read by everyone.
namespace config {

inline const QString ProgramTitle = QStringLiteral("Postlyne!");
inline const QString MsgTitle = QStringLiteral("Postlyne! Message");

// The service's screen names have at most 10 characters.
inline constexpr int MaxScreenNameLength = 10;

inline QString CurrentScreenName;
inline QString SettingsFileName; // base name of the executable + ".ini"
// The settings of one screen name, as its section of the settings file gives them.
struct UserSettings {
    QString ProgramPath; // ends with '/'
    QString ArchivePath; // ends with '/'
    QString InArchiveName;
    QString OutArchiveName;
    qint32 MaxArchiveSize = 0;
    qint16 OnlineButtons = 0;
    bool ArchiveIncoming = false;
    bool ArchiveOutgoing = false;
    bool AutoLogon = false;
    bool Waol20 = false;
};

// The settings of the screen name in use.
inline UserSettings User;

inline QStringList UserList; // filled by LoadUserList, emptied by its caller
inline int UserCount = 0;
inline bool NameIsValid = true;

// Start-up and setup flags.
inline bool FirstRun = false;
inline bool SetupCancelled = false;
inline bool DialogCancelled = false;
// The user has been told that the settings file cannot be read; cleared by a good read.
inline bool SettingsReadFailureReported = false;

// The screen's measures, recorded by the main window's load.
struct ScreenMeasures {
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;
    int FrameWidth = 4;
    int FrameHeight = 4;
    int CaptionHeight = 20;
    int ScreenPixelsX = 1024;
    int ScreenPixelsY = 768;
};
inline ScreenMeasures Screen;

// Gives every value above its start value; the program's start calls it before the
// name-entry dialog, and so do the tests.
void resetSettingsState();

} // namespace config

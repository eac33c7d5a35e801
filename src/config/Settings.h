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
inline QString ProgramPath; // ends with '/'
inline QString ArchivePath; // ends with '/'
inline QString InArchiveName;
inline QString OutArchiveName;
inline qint32 MaxArchiveSize = 0;
inline qint16 OnlineButtons = 0;
inline bool ArchiveIncoming = false;
inline bool ArchiveOutgoing = false;
inline bool AutoLogon = false;
inline bool Waol20 = false;

inline QStringList UserList; // filled by LoadUserList, emptied by its caller
inline int UserCount = 0;
inline bool NameIsValid = true;

// Start-up and setup flags.
inline bool FirstRun = false;
inline bool SetupCancelled = false;
inline bool DialogCancelled = false;
// The user has been told that the settings file cannot be read; cleared by a good read.
inline bool SettingsReadFailureReported = false;

// Screen measures recorded by the main window's load.
inline int TwipsPerPixelX = 15;
inline int TwipsPerPixelY = 15;
inline int FrameWidth = 4;
inline int FrameHeight = 4;
inline int CaptionHeight = 20;
inline int ScreenPixelsX = 1024;
inline int ScreenPixelsY = 768;

// Gives every value above its start value; the program's start calls it before the
// name-entry dialog, and so do the tests.
void resetSettingsState();

} // namespace config

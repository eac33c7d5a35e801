#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// The settings of the screen name in use and the other facts the whole program reads, each
// kept in one named holder with the one routine that writes it.
namespace config {

inline const QString ProgramTitle = QStringLiteral("Postlyne!");
inline const QString MsgTitle = QStringLiteral("Postlyne! Message");

// The service's screen names have at most 10 characters.
inline constexpr int MaxScreenNameLength = 10;

// The service's Internet mail domain, an at-sign and the domain in lower case, when a
// screen name's section names no other.
inline const QString DefaultServiceMailSuffix = QStringLiteral("@aol.com");

// The settings of one screen name, as readUserSettings reads its section of the settings file.
struct UserSettings {
    QString ProgramPath; // ends with '/'
    QString ArchivePath; // ends with '/'
    QString InArchiveName;
    QString OutArchiveName;
    qint32 MaxArchiveSize = 0;
    qint16 OnlineButtons = 0; // 0 to 7
    bool ArchiveIncoming = false;
    bool ArchiveOutgoing = false;
    bool AutoLogon = false;
    bool Waol20 = false;
    // What the reply rules cut out of addresses; lower case.
    QString ServiceMailSuffix = DefaultServiceMailSuffix;
};

// What readUserSettings found wrong in a section, in the order it looks.
enum class SettingsProblem {
    ArchivePathUnknown,
    ArchivePathInvalid, // not a directory
    ArchivePathUnreachable, // the look-up failed and the user gave it up
    IncomingArchiveName,
    OutgoingArchiveName,
    OnlineButtonsMissing,
    OnlineButtonsInvalid,
    MaxArchiveSize,
    ArchiveIncoming,
    ArchiveOutgoing,
    AutoLogon,
};

struct SettingsReport {
    SettingsProblem kind;
    QString text; // the start-up's words for it
    QString stored; // the key's value as stored, "?" when it is missing
};

// A section as read: the values (a value with a problem is given the start-up's fallback) and
// the problems found.
struct UserSettingsRead {
    UserSettings settings;
    QList<SettingsReport> problems;
    bool programPathStored = false;

    bool has(SettingsProblem kind) const
    {
        return std::any_of(problems.cbegin(), problems.cend(),
            [kind](const SettingsReport& report) { return report.kind == kind; });
    }
};

// The settings of the screen name in use.
// Written by useUserSettings (VerifyIniInfo at the start, the setup dialog's closing), by the
// log-in (the client's directory it checks) and by the log-on's panel move (OnlineButtons, the
// panel's place for the rest of the run).
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline UserSettings User;

// The screen name in use, in its stored spelling.
// Written by the log-in and by useUserSettings.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline QString CurrentScreenName;

// What the run has learnt once and keeps.
struct RunFacts {
    // There was no settings file at the log-in: the first-run letter is due, until it is shown.
    bool FirstRun = false;
    // The user has been told that the settings file cannot be read; cleared by a good read.
    bool SettingsReadFailureReported = false;
};
// Written by the log-in (FirstRun), the first-run letter's copy and display (clearing it), and
// the settings file's reads (SettingsReadFailureReported).
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline RunFacts Run;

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
// Written by the main window's load.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
inline ScreenMeasures Screen;

// Gives every value above its start value; the program's start calls it before the
// name-entry dialog, and so do the tests.
void resetSettingsState();

} // namespace config

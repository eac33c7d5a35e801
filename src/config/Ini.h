#pragma once

#include "Settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Access to the settings file of the screen names.
namespace config {

// The most characters of a value that GetIni sees: the old profile functions read through a
// buffer of 255 characters, one of them the NUL.
inline constexpr int MaxSettingLength = 254;

// The value, or "?" when the key is missing or empty. At most 254 characters are seen.
// A settings file that cannot be read reads as missing keys; the user is told once,
// until it can be read again.
QString GetIni(const QString& section, const QString& key);
// Writes one value. A failure, and a file that cannot be read (which is then left as it
// is), is reported to the user and returned as its error number, so that a caller
// writing several values stops at the first.
int WriteIni(const QString& section, const QString& key, const QString& value);
// Deletes a whole section (the key name omitted); failures as for WriteIni.
int deleteIniSection(const QString& section);

// The values of the keys of "Users", in file order; "?" for a key without a value.
QStringList readUserList();

// True for the reserved device names that no file may be called ("con", "lpt1" and so on),
// in any letter case.
bool isReservedDeviceName(const QString& name);
// Whether the name is a valid 8.3 name and no device name.
bool ValidDosName(const QString& name);
// The archive-name rule: each character allowed, then ValidDosName.
bool archiveNameIsValid(const QString& name);

// Whether `path` names an existing directory; a path that leads nowhere is simply not
// found. Disk errors of the look-up go to DriveErrorAction, and while it answers Retry the
// look-up runs again; any other answer gives back nullopt.
std::optional<bool> directoryFound(const QString& path);

// The boolean rule: 1 true, 0 false, -1 invalid.
int booleanValue(const QString& text);
// Numbers the program writes: a blank before a non-negative value.
QString signedDecimal(qint64 value);

// Every space removed; screen names are compared lower-cased without spaces.
QString RemoveSpaces(const QString& text);

// The name of a screen name's own archive folder: the name as the service compares it
// (lower-cased, without blanks), with every character that does not belong in a folder's name
// made "_" ("jo smith" and "Jo Smith" both give "josmith").
QString screenNameFolder(const QString& screenName);
// The screen name other than `exceptName` whose stored archive path is the directory `folder`,
// however either is spelt; empty when there is none.
QString archiveFolderOwner(const QString& folder, const QString& exceptName);
// A folder of its own in `base` for a screen name that has none yet: named after the name, and
// numbered ("-2", "-3" ...) when another name holds that folder already.
QString newArchiveFolder(const QString& base, const QString& screenName);

// The numeric value of a settings text as the old conversions read it: blanks around it,
// a sign, a decimal fraction rounded half to even. nullopt when the text is not a number or
// the value lies outside [min, max] (both are conversion errors the callers ignore).
std::optional<qint64> numericValue(const QString& text, qint64 min, qint64 max);
// Whether the text has the form of a number, whatever its size.
bool isNumberText(const QString& text);

// The full path of the settings file (the existence test of the start-up uses it).
QString settingsFilePath();

// Whether readUserSettings looks the archive directory up.
enum class ArchiveFolderCheck { Look, Skip };

// Reads the section of `screenName` by the start-up's rules: every value and the problems
// found, with the words the start-up reports them in. Looking the archive directory up may
// ask the user to retry a drive that is not ready.
UserSettingsRead readUserSettings(
    const QString& screenName, ArchiveFolderCheck check = ArchiveFolderCheck::Look);
// Makes `screenName` with its settings the one in use.
void useUserSettings(const QString& screenName, const UserSettings& settings);

// The user's answer to a setup dialog.
enum class SetupAnswer { Done, Cancelled };
// A setup dialog as the start-up opens it. The setup dialogs live above config and are
// passed in; without one, the user is told to correct the file by hand (Cancelled).
using SetupStep = std::function<SetupAnswer()>;
SetupAnswer runSetup(const SetupStep& step);

// The setup dialogs the log-in and VerifyIniInfo open.
struct SetupDialogs {
    // The preferences of CurrentScreenName, opened from the setup dialog.
    SetupStep userSetup;
    // The setup dialog with CurrentScreenName in its screen-name box, as the log-in shows it
    // for the first run and for a screen name that is not set up yet.
    SetupStep setupDialog;
};

// Loads and validates the settings of CurrentScreenName (start-up): each problem is
// reported and `repair` runs for it; the section is then read again. The settings read
// become the ones in use.
void VerifyIniInfo(const SetupStep& repair);

// The report of VerifyIniInfo: the first line, a line feed, and the request to use the setup.
QString setupReportText(const QString& firstLine);

} // namespace config

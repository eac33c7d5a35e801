#pragma once

#include <QString>
#include <QStringList>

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

// Reads the key list of "Users" and fills UserList / UserCount with their values in file order.
void readUserList();
void LoadUserList(const QStringList& keyList);

// True for the reserved device names that no file may be called ("con", "lpt1" and so on),
// in any letter case.
bool isReservedDeviceName(const QString& name);
// Clears NameIsValid when the name is not a valid 8.3 name or is a device name.
void ValidDosName(const QString& name);
// The archive-name rule: sets NameIsValid, tests each character, then ValidDosName.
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

// Loads and validates the settings of CurrentScreenName (start-up).
void VerifyIniInfo();

// Opens the preferences of CurrentScreenName (the setup dialogs install the handler).
void RunUserSetup();
using RunUserSetupHandler = void (*)();
void setRunUserSetupHandler(RunUserSetupHandler handler);

// Shows the setup dialog modally with CurrentScreenName in its screen-name box, as the
// log-in does for the first run and for a screen name that is not configured yet. The
// caller has cleared SetupCancelled; the dialog sets it on Cancel. The setup dialogs
// install the handler.
void runSetupDialog();
void setRunSetupDialogHandler(RunUserSetupHandler handler);

// The report of VerifyIniInfo: the first line, a line feed, and the request to use the setup.
QString setupReportText(const QString& firstLine);

} // namespace config

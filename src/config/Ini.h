#pragma once

#include <QString>
#include <QStringList>

// Access to the settings file of the screen names.
namespace config {

// The value, or "?" when the key is missing or empty. At most 254 characters are seen.
QString GetIni(const QString& section, const QString& key);
// Writes one value; the outcome is not examined.
void WriteIni(const QString& section, const QString& key, const QString& value);
// Deletes a whole section (the key name omitted).
void DeleteIniSection(const QString& section);

// Reads the key list of "Users" and fills UserList / UserCount with their values in file order.
void ReadUserList();
void LoadUserList(const QStringList& keyList);

// Clears NameIsValid when the name is not a valid 8.3 name or is a device name.
void ValidDosName(const QString& name);
// The archive-name rule: sets NameIsValid, tests each character, then ValidDosName.
bool ArchiveNameIsValid(const QString& name);

// The boolean rule: 1 true, 0 false, -1 invalid.
int BooleanValue(const QString& text);
// Numbers the program writes: a blank before a non-negative value.
QString SignedDecimal(qint64 value);

// Every space removed; screen names are compared lower-cased without spaces.
QString RemoveSpaces(const QString& text);

// Loads and validates the settings of CurrentScreenName (start-up).
void VerifyIniInfo();

// Opens the preferences of CurrentScreenName (the setup dialogs install the handler).
void RunUserSetup();
using RunUserSetupHandler = void (*)();
void SetRunUserSetupHandler(RunUserSetupHandler handler);

} // namespace config

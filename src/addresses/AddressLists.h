#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Address lists: named lists of mail addresses, one file each in the archive
// directory ("NAME.adr", one address per line, CR LF line ends).
namespace addresses {

// What the list editor is opened for: a new list, editing a list, or picking
// addresses of a list for a letter.
enum class AddressListMode { New, Edit, Use };

// A list as the chooser gives it: the name it shows, and the full path of the list's
// file as the directory holds it. The chooser shows "Friends" for "Friends.ADR" too,
// and on this system the name's case matters, so the editor reads and writes the file
// that was really chosen. A new list has no file yet.
struct AddressList {
    QString name;
    QString file;
};

inline const QString AddressListPattern = QStringLiteral("*.adr");
inline constexpr int MaxListNameLength = 8;
// The length of the picked addresses beyond which the splitter moves addresses into CC.
inline constexpr int MaxToLength = 256;

// ArchivePath + name + ".adr".
QString addressListPath(const QString& listName);
// A listed file name without its last four characters (".adr").
QString listNameOfFile(const QString& fileName);

// The list files of the archive directory as the platform lists them (file names,
// sorted). Returns the file layer's error number.
int listAddressFiles(QStringList& fileNames);

// Every line is one entry, an empty line too; a line end after the last line adds
// no entry. Lines end with CR LF, LF or a lone CR. Bytes that are not UTF-8 are
// taken as Latin-1, so no file, however damaged, fails to load.
QStringList parseAddressList(const QByteArray& bytes);
// Every entry followed by CR LF, in UTF-8.
QByteArray formatAddressList(const QStringList& entries);

// The list editor's order: alphabetical without regard to case, equal entries in
// the order they came.
bool entryLessThan(const QString& a, const QString& b);
QStringList sortedEntries(QStringList entries);
// Where `entry` goes into the already sorted `entries` (after its equals).
int sortedInsertPosition(const QStringList& entries, const QString& entry);

// Raw file work; each returns the file layer's error number.
int readAddressList(const QString& path, QStringList& entries);
int writeAddressList(const QString& path, const QStringList& entries);

// The picked entries joined by commas (each entry followed by "," and the last
// comma dropped); empty when nothing is picked.
QString joinPicked(const QStringList& picked);
// The To field with the picked addresses appended after a comma, or the picked
// addresses alone when To is empty.
QString appendToField(const QString& to, const QString& picked);

// The Address Books menu's look for list files, with the drive prompts: true when
// at least one list exists. A vanished archive directory counts as holding no
// lists. The user's choice to quit at the disk prompt ends the program.
bool addressListsExist();

// The editor's load of a list with the file prompts. A file that vanished since
// it was chosen gives an empty list; the fatal answers end the program.
QStringList loadAddressList(const QString& path);

// The editor's save with the file prompts. Returns false when the list could not
// be written and the editor should stay open (a full disk); the fatal answers end
// the program.
bool saveAddressList(const QString& path, const QStringList& entries);

// Deletes a list file; a file already gone and any error are ignored.
void deleteAddressList(const QString& path);

} // namespace addresses

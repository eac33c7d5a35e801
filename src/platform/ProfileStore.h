#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// A sectioned settings file ("[Section]" lines, then "key=value" lines).
// Sections and keys match without regard to case; values are returned trimmed;
// an absent key and an empty value both read as "". Writing replaces the first
// matching key or appends it to the section, creating the section and the file.
// All other lines of a hand-edited file survive a write, and so do the file's
// encoding (UTF-8 with or without a byte-order mark, UTF-16 with one) and its line
// ends (CR LF, LF or CR). The file is created readable and writable by its owner
// only, in directories created for its owner only.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    // A file that cannot be read reads as empty; lastReadError() then tells why.
    virtual QString read(const QString& section, const QString& key) = 0;
    // Key names of a section in file order (duplicates included), empty when none.
    virtual QStringList keys(const QString& section) = 0;
    // Both return 0 or the error number. A file that exists but cannot be read is
    // never written: a write would replace it with less than it holds.
    virtual int write(const QString& section, const QString& key, const QString& value) = 0;
    virtual int removeSection(const QString& section) = 0;
    // The error number of the last reading of the file; 0 when it was read or is absent.
    virtual int lastReadError() const = 0;
    virtual QString filePath() const = 0;
};

// The store over one file on disk. Every call sees the file as it is on disk now: the
// parsed file is kept and read again only once the file changed (as the old profile
// functions behaved, which read it on every call), and every write replaces it atomically.
std::unique_ptr<ProfileStore> createProfileFile(const QString& path);

// Why a text cannot serve as a section name that reads back exactly as written.
enum class SectionNameProblem { None, Empty, ClosingBracket, OuterBlank, ControlCharacter };
SectionNameProblem sectionNameProblem(const QString& name);

// The directory that takes the Windows directory's place: $POSTLYNE_CONFIG_DIR
// when set, else $XDG_CONFIG_HOME/postlyne, else ~/.config/postlyne.
QString configDirectory();

} // namespace platform

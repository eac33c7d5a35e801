#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// A sectioned settings file ("[Section]" lines, then "key=value" lines).
// Sections and keys match without regard to case; values are returned trimmed;
// an absent key and an empty value both read as "". Writing replaces the first
// matching key or appends it to the section, creating the section and the file.
// All other lines of a hand-edited file survive a write. The file is created
// readable and writable by its owner only.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual QString read(const QString& section, const QString& key) = 0;
    // Key names of a section in file order (duplicates included), empty when none.
    virtual QStringList keys(const QString& section) = 0;
    virtual void write(const QString& section, const QString& key, const QString& value) = 0;
    virtual void removeSection(const QString& section) = 0;
    virtual QString filePath() const = 0;
};

// The store over one file on disk. Every call reads the file afresh and every
// write replaces it atomically, as the old profile functions behaved.
std::unique_ptr<ProfileStore> createProfileFile(const QString& path);

// The directory that takes the Windows directory's place: $POSTLYNE_CONFIG_DIR
// when set, else $XDG_CONFIG_HOME/postlyne, else ~/.config/postlyne.
QString configDirectory();

} // namespace platform

#pragma once

#include <QString>
#include <QVector>

#include <memory>

// The mounted volumes of this system, which the setup dialogs offer in their drive
// boxes as the old system offered its drive letters.
namespace platform {

struct Volume {
    QString rootPath; // ends with '/'
    QString label; // what the drive box shows after the root; may be empty
};

class Volumes {
public:
    virtual ~Volumes() = default;
    // The volumes a user can keep files on, the root among them, sorted by root path.
    virtual QVector<Volume> mounted() = 0;
    // 0 when the volume at `rootPath` is mounted and can be read; else a classic
    // error number (71 for a medium that is gone or not ready).
    virtual int check(const QString& rootPath) = 0;
};

// The production backend: the volumes Qt finds mounted, without the system's own.
std::unique_ptr<Volumes> createMountedVolumes();

Volumes& volumes();
void setVolumes(Volumes* volumes); // tests; ownership stays with the caller

// The index in `list` of the volume that holds `path` (the longest root that is a
// prefix of it), or -1 when none does.
int volumeIndexOf(const QVector<Volume>& list, const QString& path);

} // namespace platform

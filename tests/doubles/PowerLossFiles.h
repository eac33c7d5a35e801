#pragma once

#include "ForwardingFiles.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>

namespace platform {

// Test double for power-loss tests: passes every call to a real file layer and keeps a
// model of what one folder holds for certain on a file system that keeps no order of
// directory changes (no journal, as on a FAT-formatted stick). A file's data is on the
// disk once it is flushed (every close flushes); a change of the folder's names (a file
// made, renamed or removed) only once the folder is flushed, and until then any of the
// changes since the last flush may have reached the disk and any not, in any
// combination. Before each call that changes the disk, and at the end, the double takes
// every state the folder could be left in by a power loss there.
class PowerLossFileSystem : public ForwardingFileSystem {
public:
    using Image = QMap<QString, QByteArray>; // name: content

    // The folder's files as they are now count as being on the disk.
    PowerLossFileSystem(FileSystem& real, const QString& folder);

    // Every state found so far, each once.
    QVector<Image> crashStates();

    int open(const QString& path, OpenMode mode, std::unique_ptr<File>& file) override;
    int writeAtomic(const QString& path, const QByteArray& bytes) override;
    int append(const QString& path, const QByteArray& bytes) override;
    int rename(const QString& from, const QString& to) override;
    int renameInBatch(const QString& from, const QString& to) override;
    int syncDirectory(const QString& directory) override;
    int remove(const QString& path) override;
    int copy(const QString& from, const QString& to) override;

    // Used by the files this layer opens: the file at `path` has been flushed or closed.
    void flushed(const QString& path, OpenMode mode, bool closed);

private:
    struct Change {
        QString from; // empty: the file was made
        QString to; // empty: the file was removed
        int file;
    };

    // The name of `path` in the folder; empty when it lies elsewhere.
    QString nameOf(const QString& path) const;
    // The file under `name` now, taken as on the disk when the model has not seen it yet.
    int fileOf(const QString& name);
    // The same for a name that may not be there: 0 when there is no such file.
    int knownFile(const QString& name);
    int newFile(const QString& name);
    void change(const Change& change);
    void flushFolder();
    void takeStates();
    void contentNow(int file, const QString& path);

    QString m_folder;
    QMap<QString, int> m_onDisk; // the names the disk holds for certain
    QMap<QString, int> m_now;
    QVector<Change> m_pending; // since the last flush of the folder
    QHash<int, QByteArray> m_content; // each file's data on the disk
    int m_files = 0;
    QSet<QByteArray> m_seen;
    QVector<Image> m_states;
};

} // namespace platform

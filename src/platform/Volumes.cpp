#include "Volumes.h"

#include "ErrorNumbers.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <memory>

#include <dirent.h>

namespace platform {

namespace {

    // File systems of the kernel's own bookkeeping: nobody keeps letters there, and
    // listing them in a drive box would bury the disks among them.
    bool isPseudoFileSystem(const QByteArray& type)
    {
        static const QSet<QByteArray> pseudo {
            "proc",
            "sysfs",
            "devpts",
            "devtmpfs",
            "cgroup",
            "cgroup2",
            "mqueue",
            "debugfs",
            "tracefs",
            "securityfs",
            "pstore",
            "bpf",
            "configfs",
            "fusectl",
            "hugetlbfs",
            "autofs",
            "binfmt_misc",
            "efivarfs",
            "rpc_pipefs",
            "nsfs",
            "ramfs",
            "selinuxfs",
        };
        return pseudo.contains(type);
    }

    // The system's own mounts (devices, kernel tables, run-time state) are no place for
    // letters either; removable media mounted under /run/media are.
    bool isSystemPlace(const QString& root)
    {
        for (const char* place : { "/dev", "/proc", "/sys", "/run" }) {
            const QString p = QString::fromLatin1(place);
            if (root == p || root.startsWith(p + QLatin1Char('/')))
                return !root.startsWith(QLatin1String("/run/media/"));
        }
        return false;
    }

    QString withSlash(QString path)
    {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        return path;
    }

    class StorageInfoVolumes : public Volumes {
    public:
        QVector<Volume> mounted() override
        {
            QVector<Volume> result;
            const QList<QStorageInfo> all = QStorageInfo::mountedVolumes();
            for (const QStorageInfo& info : all) {
                if (!info.isValid() || isPseudoFileSystem(info.fileSystemType())
                    || isSystemPlace(info.rootPath()))
                    continue;
                // Containers bind single files (/etc/hosts) as mounts; only directories are drives.
                if (!QFileInfo(info.rootPath()).isDir())
                    continue;
                const QString root = withSlash(info.rootPath());
                if (std::any_of(result.cbegin(), result.cend(),
                        [&](const Volume& v) { return v.rootPath == root; }))
                    continue;
                QString label = info.name();
                if (label.isEmpty()) {
                    const QString device = QString::fromLocal8Bit(info.device());
                    label = device.startsWith(QLatin1Char('/'))
                        ? device
                        : QString::fromLatin1(info.fileSystemType());
                }
                result.append(Volume { root, label });
            }
            if (result.isEmpty())
                result.append(Volume { QStringLiteral("/"), QString() });
            std::sort(result.begin(), result.end(),
                [](const Volume& a, const Volume& b) { return a.rootPath < b.rootPath; });
            return result;
        }

        int check(const QString& rootPath) override
        {
            QStorageInfo info(rootPath);
            if (!info.isValid() || !info.isReady())
                return ErrDiskNotReady;
            // Reading the directory itself is what the drive box needs; a medium that
            // went away answers here with EIO, ENODEV or ENOMEDIUM.
            DIR* dir = ::opendir(QFile::encodeName(rootPath).constData());
            if (!dir)
                return errorNumberFromErrno(errno, QFile::encodeName(rootPath).constData());
            ::closedir(dir);
            return ErrNone;
        }
    };

} // namespace

std::unique_ptr<Volumes> createMountedVolumes() { return std::make_unique<StorageInfoVolumes>(); }

int volumeIndexOf(const QVector<Volume>& list, const QString& path)
{
    const QString target = withSlash(path);
    int best = -1;
    for (int i = 0; i < list.size(); ++i) {
        const QString& root = list[i].rootPath;
        if (target.startsWith(root) && (best < 0 || root.size() > list[best].rootPath.size()))
            best = i;
    }
    return best;
}

} // namespace platform

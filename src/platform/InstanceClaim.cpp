#include "InstanceClaim.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

    const QByteArray ForwardRequest = "raise\n";
    // A holder listens a moment after it has taken its lock; a later copy waits that long.
    constexpr int HolderAnswerMs = 3000;
    constexpr int RetryPauseMs = 20;

    QString userName()
    {
        if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
            return QFile::decodeName(entry->pw_name);
        return QString::number(::getuid());
    }

    // A directory of this user's alone: made when missing, refused when it is a symbolic
    // link or someone else's, and closed to others when it was left open.
    bool isPrivateDirectory(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat info { };
        if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid())
            return false;
        if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
            return false;
        return true;
    }

    QString fileStem(const QString& key)
    {
        const QByteArray hash
            = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        return QStringLiteral("/postlyne-") + QString::fromLatin1(hash);
    }

    enum class LockResult { Locked, HeldElsewhere, Failed };

    // Takes the lock file at `path` for this process. A holder removes its file when it lets go,
    // so a lock won on a file that is no longer the one at `path` is taken again on the new one.
    LockResult lockFile(const QString& path, int& fd)
    {
        const QByteArray native = QFile::encodeName(path);
        for (;;) {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                return LockResult::Failed;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const bool heldElsewhere = errno == EWOULDBLOCK;
                ::close(fd);
                return heldElsewhere ? LockResult::HeldElsewhere : LockResult::Failed;
            }
            struct stat locked { };
            struct stat named { };
            if (::fstat(fd, &locked) == 0 && ::stat(native.constData(), &named) == 0
                && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
                return LockResult::Locked;
            ::close(fd);
        }
    }

} // namespace

QString canonicalLocation(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    // The longest leading part that exists is resolved by the system, so that a ".." after a
    // symbolic link goes where the system would go; the rest can only be cleaned as written.
    for (qsizetype existing = parts.size(); existing >= 0; --existing) {
        const QString resolved
            = QFileInfo(u'/' + parts.first(existing).join(u'/')).canonicalFilePath();
        if (resolved.isEmpty())
            continue;
        const QString rest = parts.sliced(existing).join(u'/');
        return QDir::cleanPath(rest.isEmpty() ? resolved : resolved + u'/' + rest);
    }
    return QDir::cleanPath(absolute);
}

QString runtimeDirectory()
{
    const QString set = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!set.isEmpty())
        return set;
    const QString own = QDir::tempPath() + QStringLiteral("/runtime-") + userName();
    return isPrivateDirectory(own) ? own : QString();
}

void prepareRuntimeDirectory()
{
    if (!qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty())
        return;
    const QString directory = runtimeDirectory();
    if (!directory.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(directory));
}

InstanceClaim::InstanceClaim(const QString& key, int lockFd)
    : m_key(key)
    , m_lockFd(lockFd)
{
}

InstanceClaim::~InstanceClaim()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0) {
        // Removed while still locked: a copy that opened it meanwhile sees that its file is gone
        // and takes a new one.
        ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(m_lockFd);
    }
}

QString InstanceClaim::serverName(const QString& key)
{
    return runtimeDirectory() + fileStem(key) + QStringLiteral(".socket");
}

std::unique_ptr<InstanceClaim> InstanceClaim::claim(const QString& key)
{
    const QString directory = runtimeDirectory();
    int fd = -1;
    if (!directory.isEmpty()) {
        const QString lockPath = directory + fileStem(key) + QStringLiteral(".lock");
        switch (lockFile(lockPath, fd)) {
        case LockResult::Locked:
            break;
        case LockResult::HeldElsewhere:
            return nullptr;
        case LockResult::Failed:
            fd = -1;
            break;
        }
    }
    // Without a private directory or a lock the program still runs: one copy too many is
    // better than none at all.
    std::unique_ptr<InstanceClaim> claim(new InstanceClaim(key, fd));
    if (fd >= 0)
        claim->m_lockPath = directory + fileStem(key) + QStringLiteral(".lock");
    if (!directory.isEmpty())
        claim->listen();
    return claim;
}

void InstanceClaim::listen()
{
    const QString name = serverName(m_key);
    // The lock is ours: a socket of that name was left by a copy that ended without tidying.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(name))
        connect(m_server, &QLocalServer::newConnection, this, &InstanceClaim::acceptCopies);
}

void InstanceClaim::acceptCopies()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto readRequest = [this, socket] {
            if (socket->readAll().contains(ForwardRequest.trimmed()))
                emit forwardRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, readRequest);
        if (socket->bytesAvailable())
            readRequest();
    }
}

bool InstanceClaim::askHolderForward(const QString& key)
{
    const QString name = serverName(key);
    const QDeadlineTimer deadline(HolderAnswerMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(ForwardRequest);
            socket.waitForBytesWritten(int(deadline.remainingTime()));
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(int(deadline.remainingTime()));
            return true;
        }
        QThread::msleep(RetryPauseMs);
    }
    return false;
}

} // namespace platform

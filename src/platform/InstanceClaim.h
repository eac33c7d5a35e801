#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// The claims by which one running copy of the program keeps a thing to itself, and the paths
// and directory those claims are named and kept by.
namespace platform {

// The one spelling of a file or directory path, so that every way of writing it names the same
// thing: absolute, symbolic links resolved as far as the path exists, "." and ".." taken out,
// no trailing separator. The part that does not exist yet is kept as written, cleaned.
QString canonicalLocation(const QString& path);

// The private directory of the user's running programs: $XDG_RUNTIME_DIR when it is set, else
// "runtime-" + the user's name in the temporary directory, made readable by its owner only.
// Empty when no such directory can be had safely.
QString runtimeDirectory();

// Points $XDG_RUNTIME_DIR at runtimeDirectory() when it is not set, before the application
// object is made, so that Qt and the programs Postlyne starts find one and say nothing of it.
void prepareRuntimeDirectory();

// A claim of this process on a thing that only one running copy of the program may work on
// (a settings file, an archive directory), named by a key. The claim is a lock that the
// system gives back when the process ends, even by a crash, so nothing is ever left over.
// Its holder also listens for later copies that ask it to come forward.
class InstanceClaim : public QObject {
    Q_OBJECT
public:
    ~InstanceClaim() override;

    // The claim on `key`, or null when another running process holds it.
    static std::unique_ptr<InstanceClaim> claim(const QString& key);

    // Asks the holder of `key` to come forward; false when none answered in time.
    static bool askHolderForward(const QString& key);

    // Where the holder of `key` listens (a local socket's full path).
    static QString serverName(const QString& key);

    QString key() const { return m_key; }

signals:
    // A later copy asked this one to come forward.
    void forwardRequested();

private:
    InstanceClaim(const QString& key, int lockFd);
    void listen();
    void acceptCopies();

    QString m_key;
    int m_lockFd;
    QString m_lockPath;
    QLocalServer* m_server = nullptr;
};

} // namespace platform

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace windows {

// One running copy per user and settings directory. A second copy tells the first to come
// forward (restored when minimised) and ends without a message.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The local socket's name: the user's id and the settings directory.
    static QString serverName();

    // True when another copy runs and has been asked to come forward: this copy ends.
    // Otherwise this copy listens for later ones.
    bool anotherCopyIsRunning();

signals:
    // A later copy asked this one to come forward.
    void raiseRequested();

private:
    void acceptCopies();
    QLocalServer* m_server = nullptr;
};

// Brings the running program forward: the main window restored from its icon and raised,
// or the window that is open when there is no main window yet.
void BringProgramForward();

} // namespace windows

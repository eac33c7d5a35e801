/*
 * Keeps one copy of the program per user and settings directory, using a local socket whose name
 * is derived from both. A starting copy first tries to reach that socket; if it is answered, it
 * sends a raise request and reports that another copy runs. Otherwise it becomes the listener, and
 * later requests travel through raiseRequested to BringProgramForward. Listening needs a running
 * event loop, while asking uses blocking waits and does not.
 */
#include "SingleInstance.h"

#include "MDIWAOLM.h"

#include "platform/ProfileStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <unistd.h>

namespace windows {

namespace {

    // Applies to each wait separately, so one request can block for several of these periods.
    constexpr int ConnectTimeoutMs = 1000;
    const QByteArray RaiseRequest = "raise\n";

    // Asks a running copy to come forward; false when none answers.
    bool askRunningCopy(const QString& name)
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(ConnectTimeoutMs))
            return false;
        socket.write(RaiseRequest);
        socket.waitForBytesWritten(ConnectTimeoutMs);
        socket.disconnectFromServer();
        // The disconnect may already be complete, and waiting is only meaningful while the socket
        // is still closing.
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(ConnectTimeoutMs);
        return true;
    }

    void restoreAndRaise(QWidget* window)
    {
        // Clears only the minimised bit, so a maximised window comes back maximised.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    }

} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
    connect(this, &SingleInstance::raiseRequested, this, &BringProgramForward);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName()
{
    const QByteArray directory = platform::configDirectory().toUtf8();
    // The hash gives a short name of fixed length with plain characters, however long or unusual
    // the directory path is. User 1000 gets "postlyne-1000-" and 12 hex digits.
    const QByteArray hash
        = QCryptographicHash::hash(directory, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("postlyne-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool SingleInstance::anotherCopyIsRunning()
{
    const QString name = serverName();
    if (askRunningCopy(name))
        return true;
    m_server = new QLocalServer(this);
    // Must be set before listen(); it limits connections to the same user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A copy that started at the same moment may have taken the name meanwhile;
        // otherwise the name is left over from a copy that crashed.
        if (askRunningCopy(name))
            return true;
        // Reached only after a second request went unanswered, since removing the name earlier
        // could cut off a live copy.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptCopies);
    return false;
}

void SingleInstance::acceptCopies()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("raise"))
                emit raiseRequested();
        });
        // Bytes that arrived before readyRead was connected would raise no signal, so they are
        // read here.
        if (socket->bytesAvailable() && socket->readAll().contains("raise"))
            emit raiseRequested();
    }
}

void BringProgramForward()
{
    MDIWaolMail* frame = ExistingMainFrame();
    if (frame && frame->isVisible()) {
        restoreAndRaise(frame);
        // A modal dialog of the program stays in front of its frame.
        if (QWidget* modal = QApplication::activeModalWidget())
            restoreAndRaise(modal);
        return;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Open menus are top-level widgets too and are passed over.
        if (window->isVisible() && window->isWindow() && !window->inherits("QMenu")) {
            restoreAndRaise(window);
            return;
        }
    }
}

} // namespace windows

// The stand-in for the online service's client program: "waol.exe" with a
// simulated service in the directory beside it (see Service.h).
#include "MainWindow.h"
#include "Service.h"
#include "WindowClass.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QIcon>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {

// One client per user, display and simulated service: a second start hands
// over to the first.
QString instanceKey(const waol::Settings& settings)
{
    QString display = qEnvironmentVariable("DISPLAY");
    display.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    QByteArray service
        = QCryptographicHash::hash(settings.serviceDir.toUtf8(), QCryptographicHash::Sha1)
              .toHex()
              .left(12);
    return QStringLiteral("waol-stand-in-%1-%2-%3")
        .arg(getuid())
        .arg(display, QString::fromLatin1(service));
}

} // namespace

int main(int argc, char** argv)
{
    // The client exists to be found and driven on the X11 desktop; a platform
    // inherited from a test run (offscreen) would make it invisible to the driver.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Every window but the main one carries this class; the main one gets "AOL Frame".
    QApplication::setApplicationName(QStringLiteral("waol"));
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setWindowIcon(waol::clientIcon());
    // The style's own pictures instead of the desktop's icon themes: looking every
    // picture up in each folder of a theme made each window cost milliseconds.
    QIcon::setThemeSearchPaths({ QStringLiteral(":/no-icon-themes") });

    waol::Service service(waol::loadSettings());
    waol::setService(&service);

    const QString key = instanceKey(service.settings());
    {
        QLocalSocket running;
        running.connectToServer(key);
        if (running.waitForConnected(1000)) {
            running.write("forward\n");
            running.waitForBytesWritten(1000);
            running.disconnectFromServer();
            service.log(QStringLiteral("second-start"));
            return 0;
        }
    }
    QLocalServer::removeServer(key);
    QLocalServer server;
    server.listen(key);

    waol::MainWindow window;
    QObject::connect(&server, &QLocalServer::newConnection, &window, [&server, &window] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, &window, [peer, &window] {
                peer->readAll();
                window.bringForward();
                peer->disconnectFromServer();
                peer->deleteLater();
            });
        }
    });
    app.installEventFilter(new waol::KeyWatcher(&window));

    window.winId();
    waol::setFrameWindowClass(&window);
    window.show();
    service.log(QStringLiteral("start"),
        service.settings().version2 ? QStringLiteral("2.x") : QStringLiteral("1.x"));
    service.log(QStringLiteral("directory"), QDir::currentPath());
    return app.exec();
}

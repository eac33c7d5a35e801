// Postlyne: the off-line mail companion of the online service's desktop client.
#include "client/ClientDriver.h"
#include "config/Settings.h"
#include "platform/HelpViewer.h"
#include "platform/InstanceClaim.h"
#include "platform/x11/X11Session.h"
#include "windows/dialogs/ENTERSCR.h"
#include "windows/frame/IdleProbe.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/frame/SingleInstance.h"
#include "windows/kit/AltKeys.h"
#include "windows/kit/ProgramIcon.h"
#include "windows/kit/ProgramStyle.h"
#include "windows/setup/FRMSETUP.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

int main(int argc, char** argv)
{
    // Qt and the programs started from here look for a private runtime directory; where the
    // session gave none, Postlyne makes it as Qt would, without the warning.
    platform::prepareRuntimeDirectory();
    if (const QString noDisplay = platform::prepareX11Session(); !noDisplay.isEmpty())
        return platform::reportNoX11Session(argc, argv, noDisplay);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("postlyne"));
    // Every window carries the program's icon, message boxes and the help window among them.
    QApplication::setWindowIcon(windows::programIcon());
    windows::installProgramStyle();
    windows::installAltKeyFilter();
    // The program ends through its own ways out (Cancel at start-up, the frame's closing
    // sequence, a fatal message), never because a dialog closed while no other window showed.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::installHelpViewer();
    // The window system drives a Windows client under Wine, any other directly.
    platform::setClientProgramLocator(
        [] { return config::User.ProgramPath + client::ClientProgramName; });

    // The platform's production backends are the accessors' defaults: the POSIX file layer,
    // the settings file in the configuration directory, Qt message boxes and system facts.
    windows::SingleInstance instance;
    if (instance.anotherCopyIsRunning())
        return 0;

    // Everything after the program's name is the screen name.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString screenName = arguments.join(QLatin1Char(' ')).trimmed();

    // Benchmarks and smoke tests learn from this hook when the start-up is over.
    const bool quitWhenIdle = windows::idleProbeRequested();

    QTimer::singleShot(0, &app, [screenName, quitWhenIdle] {
        windows::startProgram(screenName);
        QObject::connect(
            windows::mainFrame(), &windows::MDIWaolMail::programClosed, qApp, &QApplication::quit);
        if (quitWhenIdle)
            windows::quitWhenIdle();
    });
    return app.exec();
}

#include "X11Session.h"

#include "platform/MessageBoxes.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

// Xlib's macros come last: they break Qt's headers.
#include "X11Common.h"

namespace platform {

QString prepareX11Session()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
            return {};
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty()) {
        if (Display* dpy = XOpenDisplay(nullptr)) {
            XCloseDisplay(dpy);
            return {};
        }
        return QStringLiteral("Postlyne cannot reach the X display \"") + display
            + QStringLiteral("\" that DISPLAY names. It drives the client through X11 and needs "
                             "that display running, and permission to use it (XAUTHORITY).");
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return QStringLiteral("Postlyne needs an X display, and DISPLAY is not set. ")
        + (wayland ? QStringLiteral("This Wayland session runs no Xwayland, which gives the "
                                    "client's windows and Postlyne's a display of their own: "
                                    "turn Xwayland on (sway: \"xwayland enable\"), or log in to "
                                    "an X11 session.")
                   : QStringLiteral("Start Postlyne on a desktop, or give it an X display "
                                    "(see Postlyne's README on running it without a desktop)."));
}

int reportNoX11Session(int& argc, char** argv, const QString& problem)
{
    std::fprintf(stderr, "postlyne: %s\n", problem.toLocal8Bit().constData());
    // Started from a menu, nobody sees stderr: a Wayland display can still show
    // the message. Without one (or without Qt's Wayland platform) stderr is all.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("POSTLYNE_QUIT_WHEN_IDLE"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        message(problem, MessageTitle, Icon::Stop);
    return 1;
}

} // namespace platform

#include "WindowClass.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace waol {

void setFrameWindowClass(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return; // another platform (offscreen): there is no window class to set
    xcb_connection_t* c = x11->connection();
    // Instance name, NUL, class name, NUL.
    static const char value[] = "waol.exe\0AOL Frame";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
        8, sizeof value, value);
    xcb_flush(c);
}

} // namespace waol

#include "WindowClass.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_CLASS,
        XCB_ATOM_STRING, 8, sizeof value, value);
    xcb_flush(c);
}

QIcon clientIcon()
{
    QIcon icon;
    for (int size : { 16, 32, 48 }) {
        QPixmap pm(size, size);
        pm.fill(QColor(0, 64, 128));
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath triangle;
        triangle.moveTo(size * 0.5, size * 0.15);
        triangle.lineTo(size * 0.85, size * 0.85);
        triangle.lineTo(size * 0.15, size * 0.85);
        triangle.closeSubpath();
        p.fillPath(triangle, Qt::white);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace waol

#pragma once

#include "windows/kit/DesignKit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Design geometry of the setup dialogs: positions and sizes held in twips and
// converted with the screen's twips per pixel.
namespace windows {

inline void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

inline void centreOnScreen(QWidget* window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.left() + (area.width() - window->width()) / 2,
            area.top() + (area.height() - window->height()) / 2);
    }
}

} // namespace windows

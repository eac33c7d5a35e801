#pragma once

#include <QLatin1String>
#include <QObject>
#include <QtGlobal>

// Tests reach a window's controls as Qt finds them, by the names the window's design
// gives them, so that the window keeps its controls to itself.
namespace testsupport {

// The control (a widget, a menu, a menu item) named `name` among the children of `window`.
// A window without it stops the test program: every step after would test something else.
template <typename Control> Control* control(const QObject* window, const char* name)
{
    auto* found = window->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("%s has no control %s", window->metaObject()->className(), name);
    return found;
}

} // namespace testsupport

#pragma once

#include <QLatin1String>
#include <QObject>
#include <QPushButton>
#include <QtGlobal>

// A control or menu item of a window by its design name (every control carries it as its
// objectName), as the tests press and read what the user would. A missing one ends the
// test program: the design changed under the test.
template <class Control = QPushButton> Control* control(const QObject* window, const char* name)
{
    auto* found = window->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

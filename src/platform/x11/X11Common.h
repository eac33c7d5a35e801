#pragma once

// Shared by the X11 sources of this folder only. Qt headers come first: Xlib's
// macros must not reach them.
#include <QByteArray>
#include <QString>
#include <QVector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::x11 {

struct Atoms {
    Atoms() = default;
    explicit Atoms(Display* dpy);

    Atom clipboard = 0;
    Atom targets = 0;
    Atom timestamp = 0;
    Atom utf8String = 0;
    Atom textPlainUtf8 = 0;
    Atom text = 0;
    Atom incr = 0;
    Atom postlyneTime = 0;
    Atom postlyneSelection = 0;
    Atom wmState = 0;
    Atom wmProtocols = 0;
    Atom wmName = 0;
    Atom netWmName = 0;
    Atom netWmPing = 0;
    Atom netActiveWindow = 0;
    Atom netSupportingWmCheck = 0;
    Atom netWmState = 0;
    Atom netWmStateHidden = 0;
    Atom netFrameExtents = 0;
    Atom netWmPid = 0;
    Atom wmClass = 0;
};

// Opens the display of $DISPLAY with handlers that turn X errors into values and
// a lost server into a dead connection instead of the end of the program.
// nullptr without a display.
Display* openDisplay();
bool connectionDead(Display* dpy);

// Waits up to `ms` milliseconds for input on the connection; false on timeout.
bool pollDisplay(Display* dpy, int ms);

// Collects the X errors of the requests made while it lives (on this thread).
class ErrorTrap {
public:
    explicit ErrorTrap(Display* dpy);
    ~ErrorTrap();
    // Waits for the server to process every request so far, then tells whether
    // any of them failed.
    bool failed();
    int errorCode() const;

private:
    Display* m_dpy;
    int m_saved;
};

// Whether the request with this serial failed with this error code. Looks at
// the last errors seen on this thread, so that a request can be checked after
// later ones without a round trip of its own.
bool requestFailed(unsigned long serial, int errorCode);

// A window property as bytes (format 8) or as 32-bit items (in longs, as Xlib
// hands them out); false when the window or the property does not exist.
bool readProperty(Display* dpy, Window w, Atom property, Atom& type, int& format, QByteArray& bytes,
    bool deleteAfter = false);
QVector<long> readLongs(Display* dpy, Window w, Atom property);

} // namespace platform::x11

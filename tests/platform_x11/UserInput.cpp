#include "UserInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

namespace userinput {

bool moveMouseBy(int dx, int dy)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    // In steps, as a hand moves it: one long jump is also held, but steps show
    // that every crossing is stopped.
    int steps = 10;
    for (int i = 0; i < steps; ++i) {
        XTestFakeRelativeMotionEvent(dpy, dx / steps, dy / steps, CurrentTime);
        XSync(dpy, False);
        usleep(2000);
    }
    XCloseDisplay(dpy);
    return true;
}

bool iconify(unsigned long window)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    XIconifyWindow(dpy, window, DefaultScreen(dpy));
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

} // namespace userinput

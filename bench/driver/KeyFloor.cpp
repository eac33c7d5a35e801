/*
 * Measures how long a key takes to reach a window and be read there. open must succeed first,
 * since press works on the connection it makes. type turns a character into a keysym for press,
 * which injects the key and stops its clock once ping has seen the echo.
 */
#include "KeyFloor.h"

#include <chrono>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

struct KeyFloor::Impl {
    Display* dpy = nullptr;
    Window root = 0;
    Window target = 0;
    Atom wmProtocols = 0;
    Atom netWmPing = 0;
    // Every client that watches the root window sees every echo, Postlyne's own
    // too when it runs beside the floor: the floor's serials start far above the
    // ones Postlyne uses, so that it never takes one of Postlyne's echoes for its own.
    long serial = 1L << 30;

    ~Impl()
    {
        if (dpy)
            XCloseDisplay(dpy);
    }

    bool ping()
    {
        // The first ping sends 1073741825. A late echo of a ping that gave up carries a smaller
        // number, so the loop drops it.
        const long sent = ++serial;
        XEvent ev {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.message_type = wmProtocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = long(netWmPing);
        ev.xclient.data.l[1] = sent;
        ev.xclient.data.l[2] = long(target);
        XSendEvent(dpy, target, False, NoEventMask, &ev);
        XFlush(dpy);
        for (;;) {
            // Xlib may already hold events read from the socket, which poll would not report, so
            // its queue is emptied before each wait.
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type == ClientMessage && e.xclient.message_type == wmProtocols
                    && e.xclient.data.l[1] == sent)
                    return true;
            }
            pollfd fd { ConnectionNumber(dpy), POLLIN, 0 };
            if (::poll(&fd, 1, 2000) <= 0)
                return false;
        }
    }
};

KeyFloor::KeyFloor()
    : d(std::make_unique<Impl>())
{
}

KeyFloor::~KeyFloor() = default;

bool KeyFloor::open(unsigned long target)
{
    d->dpy = XOpenDisplay(nullptr);
    if (!d->dpy)
        return false;
    d->root = DefaultRootWindow(d->dpy);
    d->target = Window(target);
    d->wmProtocols = XInternAtom(d->dpy, "WM_PROTOCOLS", False);
    d->netWmPing = XInternAtom(d->dpy, "_NET_WM_PING", False);
    // The echo comes back on the root window.
    XSelectInput(d->dpy, d->root, SubstructureNotifyMask | StructureNotifyMask);
    // Once this returns the server has handled the event selection, so the first echo is not
    // missed.
    XSync(d->dpy, False);
    return true;
}

// Latin-1 keysyms equal their character codes, so 'x' is 0x78; Backspace lies outside that range.
double KeyFloor::type(char key) { return press(key == '\b' ? XK_BackSpace : KeySym(key)); }

double KeyFloor::press(unsigned long keysym, bool ctrl)
{
    // Both lookups come before the clock starts, which keeps them out of the result.
    const KeyCode code = XKeysymToKeycode(d->dpy, KeySym(keysym));
    const KeyCode control = XKeysymToKeycode(d->dpy, XK_Control_L);
    const auto start = std::chrono::steady_clock::now();
    if (ctrl)
        XTestFakeKeyEvent(d->dpy, control, True, CurrentTime);
    XTestFakeKeyEvent(d->dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(d->dpy, code, False, CurrentTime);
    if (ctrl)
        XTestFakeKeyEvent(d->dpy, control, False, CurrentTime);
    XSync(d->dpy, False);
    if (!d->ping())
        return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

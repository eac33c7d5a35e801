/*
 * Acts as the user and as other programs on an X11 display. The free functions that move the
 * mouse, minimise or rename each open a connection of their own and sync before closing it, so the
 * server has processed the request when they return. PlainWindow instead keeps one connection for
 * its whole life, because its window and its pending key events belong to that connection. The
 * window manager loop replaces the process-wide Xlib error handler and does not return once it is
 * running, so it needs a process to itself.
 */
#include "UserInput.h"

#include <QElapsedTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <unistd.h>

namespace userinput {

bool moveMouseBy(int dx, int dy)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    // In steps, as a hand moves it: one long jump is also held, but steps show
    // that every crossing is stopped. Each step has reached the server before the next.
    int steps = 10;
    for (int i = 0; i < steps; ++i) {
        // Integer division drops the remainder: a dx of 45 moves 40 pixels, and anything between
        // -9 and 9 moves none.
        XTestFakeRelativeMotionEvent(dpy, dx / steps, dy / steps, CurrentTime);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
    return true;
}

bool iconify(unsigned long window)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    // This only sends a request to the root window, so true means that it was sent, not that the
    // window is minimised.
    XIconifyWindow(dpy, window, DefaultScreen(dpy));
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

bool setCaption(unsigned long window, const QString& caption)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    const QByteArray utf8 = caption.toUtf8();
    auto bytes = reinterpret_cast<const unsigned char*>(utf8.constData());
    // With format 8 the length counts bytes, not characters, hence the size of the UTF-8 form.
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False),
        XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace, bytes, int(utf8.size()));
    XChangeProperty(dpy, window, XA_WM_NAME, XInternAtom(dpy, "UTF8_STRING", False), 8,
        PropModeReplace, bytes, int(utf8.size()));
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return true;
}

// Without a display both members keep their zero values: ok() is then false and the other methods
// return early.
PlainWindow::PlainWindow(const char* caption, Shown shown)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return;
    m_display = dpy;
    Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 50, 50, 300, 200, 0, 0, 0xffffff);
    XStoreName(dpy, w, caption);
    XClassHint hint { const_cast<char*>("plain"), const_cast<char*>("Plain Target") };
    XSetClassHint(dpy, w, &hint);
    XSelectInput(dpy, w, KeyPressMask | ExposureMask | StructureNotifyMask);
    XSync(dpy, False);
    m_window = w;
    if (shown == Shown::Yes)
        show();
}

void PlainWindow::show()
{
    auto* dpy = static_cast<Display*>(m_display);
    if (!dpy)
        return;
    XMapWindow(dpy, m_window);
    XSync(dpy, False);
    // Wait until it is on the screen.
    QElapsedTimer clock;
    clock.start();
    // Each pass asks the server afresh. After 3 s it gives up silently, so returning does not
    // prove that the window is visible.
    for (;;) {
        XWindowAttributes a;
        XGetWindowAttributes(dpy, m_window, &a);
        if (a.map_state == IsViewable || clock.elapsed() > 3000)
            break;
        usleep(5000);
    }
}

PlainWindow::~PlainWindow()
{
    // Closing the connection also destroys the window.
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

void PlainWindow::takeFocus()
{
    auto* dpy = static_cast<Display*>(m_display);
    if (!dpy)
        return;
    XRaiseWindow(dpy, m_window);
    // The server rejects focus for a window that is not viewable, so show() must come first.
    XSetInputFocus(dpy, m_window, RevertToParent, CurrentTime);
    XSync(dpy, False);
}

QString PlainWindow::typed()
{
    auto* dpy = static_cast<Display*>(m_display);
    if (!dpy)
        return {};
    // XPending does not block, so this takes only what has arrived; m_typed keeps the text of
    // earlier calls.
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != KeyPress)
            continue;
        char buf[8];
        KeySym sym;
        // The lookup applies Shift, so Shift with c yields "C"; a modifier alone yields n = 0 and
        // adds nothing.
        int n = XLookupString(&ev.xkey, buf, sizeof buf, &sym, nullptr);
        m_typed += QString::fromLatin1(buf, n);
    }
    return m_typed;
}

void PlainWindow::moveTo(int x, int y)
{
    auto* dpy = static_cast<Display*>(m_display);
    if (!dpy)
        return;
    XMoveWindow(dpy, m_window, x, y);
    XSync(dpy, False);
}

namespace {

    bool g_otherWindowManager = false;

    // Replaces Xlib's default handler, which would end the process. Other errors are dropped, such
    // as those for a window that vanished before its request was answered.
    int noteOtherWindowManager(Display*, XErrorEvent* e)
    {
        if (e->error_code == BadAccess)
            g_otherWindowManager = true;
        return 0;
    }

    void centre(Display* dpy, Window w, int width, int height)
    {
        const int screenWidth = DisplayWidth(dpy, DefaultScreen(dpy));
        const int screenHeight = DisplayHeight(dpy, DefaultScreen(dpy));
        // On a 1024 x 768 screen a 300 x 200 window lands at 362, 284.
        XMoveResizeWindow(dpy, w, (screenWidth - width) / 2, (screenHeight - height) / 2,
            unsigned(width), unsigned(height));
    }

} // namespace

int runRefusingWindowManager()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 1;
    const Window root = DefaultRootWindow(dpy);
    XSetErrorHandler(noteOtherWindowManager);
    // Only one client at a time may select SubstructureRedirectMask on the root. A refusal arrives
    // asynchronously as BadAccess, so the flag means something only after the XSync.
    XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(dpy, False);
    if (g_otherWindowManager)
        return 2;
    const Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    for (Window on : { check, root })
        XChangeProperty(dpy, on, supporting, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(dpy, False);
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting parent would not see the line.
    std::fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == MapRequest) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, ev.xmaprequest.window, &a))
                centre(dpy, ev.xmaprequest.window, a.width, a.height);
            XMapWindow(dpy, ev.xmaprequest.window);
        } else if (ev.type == ConfigureRequest) {
            // The server fills in the current size where the request names none, so a plain move
            // keeps the window's size.
            const XConfigureRequestEvent& r = ev.xconfigurerequest;
            centre(dpy, r.window, r.width, r.height);
        }
        // Everything else, _NET_ACTIVE_WINDOW among it, is ignored.
        XFlush(dpy);
    }
}

} // namespace userinput

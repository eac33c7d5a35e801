#include "platform/Platform.h"

#include <QRect>

#include "X11Impl.h"

#include <QThread>

namespace platform {

X11WindowSystem::X11WindowSystem()
    : d(std::make_unique<Impl>())
{
    d->placementTimer.setSingleShot(true);
    d->placementTimer.setInterval(PlacementLookMs);
    QObject::connect(&d->placementTimer, &QTimer::timeout, [this] { checkPlacement(); });
}

X11WindowSystem::~X11WindowSystem() = default;

// The connection is tested first, so a dead one answers false without the window manager being
// looked for.
bool X11WindowSystem::windowManagerRunning() { return d->alive() && d->windowManager(); }

WindowHandle X11WindowSystem::findWindow(const QString& windowClass)
{
    if (!d->alive())
        return 0;
    // The class has to match exactly, compared as UTF-8 bytes.
    const QByteArray wanted = windowClass.toUtf8();
    ErrorTrap trap(d->dpy);
    d->catchUp();
    return d->lookUp([&wanted](const Impl::TopLevel& t) { return t.windowClass == wanted; },
        Impl::ReadAgain::Yes);
}

// Polls until the window exists and has a caption; a window still without one counts as not there
// yet. The search comes before the time check, so a timeout of 0 still looks once. The pause makes
// the limit approximate: with 50 ms, quick searches run at about 0, 20, 40 and 60 ms, and the last
// one gives up.
WindowHandle X11WindowSystem::waitForWindow(const QString& windowClass, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        WindowHandle w = findWindow(windowClass);
        if (w && !caption(w).isEmpty())
            return w;
        if (clock.elapsed() >= timeoutMs || !d->alive())
            return 0;
        QThread::msleep(20);
    }
}

QString X11WindowSystem::caption(WindowHandle window)
{
    if (!window || !d->alive())
        return {};
    ErrorTrap trap(d->dpy);
    return d->caption(Window(window));
}

QString X11WindowSystem::windowText(WindowHandle window, int limit)
{
    if (limit <= 1)
        return {};
    return cutCaption(caption(window), limit);
}

Activation X11WindowSystem::activate(const QString& caption) { return d->activate(caption); }

void X11WindowSystem::setOnePingProvesKeys(bool yes) { d->secondPing = !yes; }

Activation X11WindowSystem::activateWindow(WindowHandle window)
{
    if (!window)
        return Activation::Failed;
    return d->activateWindow(Window(window));
}

Activation X11WindowSystem::activateAfterDialog(const QString& caption, int timeoutMs)
{
    return d->activateAfterDialog(caption, timeoutMs);
}

bool X11WindowSystem::awaitLastKeysWindowGone(WindowHandle except, int timeoutMs)
{
    return d->awaitLastKeysWindowGone(Window(except), timeoutMs);
}

bool X11WindowSystem::awaitHandled(WindowHandle window)
{
    return window && d->awaitHandled(Window(window));
}

// Returns the change count to hand to stillActive(). Besides windows coming and going, noteEvent()
// counts changes of name, class and state, so a new caption on this window also ends the match.
// The all-ones value stands for a window that could not be watched.
quint64 X11WindowSystem::watchActivated(WindowHandle window)
{
    if (!window || !d->alive())
        return ~quint64(0);
    ErrorTrap trap(d->dpy);
    d->watch(Window(window), StructureNotifyMask | PropertyChangeMask);
    // What happened before the selection took effect is read as well.
    d->catchUp();
    return d->membershipChanges;
}

bool X11WindowSystem::stillActive(WindowHandle window, quint64 since)
{
    if (!window || !d->alive())
        return false;
    ErrorTrap trap(d->dpy);
    // Asked before the counts are compared, so that a change noted during this query still makes
    // the answer false.
    const Window focus = d->inputFocus();
    return d->membershipChanges == since && d->alreadyActive(Window(window), focus);
}

bool X11WindowSystem::isIconic(WindowHandle window)
{
    if (!window || !d->alive())
        return false;
    ErrorTrap trap(d->dpy);
    return d->iconic(Window(window));
}

// Gives the outer rectangle in root coordinates, frame included, with right and bottom just past
// the last pixel. The caller's rect is written only once every query has succeeded.
bool X11WindowSystem::windowRect(WindowHandle window, WindowRect& rect)
{
    if (!window || !d->alive())
        return false;
    ErrorTrap trap(d->dpy);
    Window w = Window(window);
    Window r;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(d->dpy, w, &r, &x, &y, &width, &height, &border, &depth))
        return false;
    Window child;
    // XGetGeometry gives a position relative to the parent, which may be a window manager's frame,
    // so the window's origin is translated to the root instead.
    int rx, ry;
    if (!XTranslateCoordinates(d->dpy, w, d->root, 0, 0, &rx, &ry, &child))
        return false;
    long left = 0, right = 0, top = 0, bottom = 0;
    // The property lists left, right, top, bottom. A client area of 400 x 300 at (105, 130) with
    // extents 5, 5, 30, 5 and no border gives 100, 100, 510, 435. Without the property the extents
    // stay 0.
    QVector<long> extents = readLongs(d->dpy, w, d->atoms.netFrameExtents);
    if (extents.size() == 4) {
        left = extents[0];
        right = extents[1];
        top = extents[2];
        bottom = extents[3];
    }
    if (trap.failed())
        return false;
    rect.left = rx - int(left) - int(border);
    rect.top = ry - int(top) - int(border);
    rect.right = rx + int(width) + int(right) + int(border);
    rect.bottom = ry + int(height) + int(bottom) + int(border);
    return true;
}

void X11WindowSystem::keepOwnWindowOnTop(std::function<WindowHandle()> window)
{
    const WindowHandle now = window();
    if (!now || !d->alive())
        return;
    d->ownTopmostWindows.push_back(std::move(window));
    if (tracing())
        std::fprintf(stderr, "x11: own window 0x%lx kept on top\n", ulong(now));
    if (!d->windowManager()) {
        ErrorTrap trap(d->dpy);
        XRaiseWindow(d->dpy, Window(now));
        trap.failed();
    }
}

QSet<Window> X11WindowSystem::Impl::ownTopmost()
{
    QSet<Window> windows;
    // Windows that have gone are forgotten.
    std::erase_if(ownTopmostWindows, [&windows](const std::function<WindowHandle()>& window) {
        const WindowHandle now = window();
        if (now)
            windows.insert(Window(now));
        return now == 0;
    });
    return windows;
}

void X11WindowSystem::watchPlacement(std::function<WindowHandle()> currentWindow, QPoint asked)
{
    const WindowHandle window = currentWindow();
    if (!window || d->placementRefusalReported || !d->alive())
        return;
    const QRect screen(0, 0, DisplayWidth(d->dpy, DefaultScreen(d->dpy)),
        DisplayHeight(d->dpy, DefaultScreen(d->dpy)));
    WindowRect now;
    const bool onTheScreen = windowRect(window, now)
        && screen.contains(QRect(asked, QSize(now.right - now.left, now.bottom - now.top)));
    if (tracing())
        std::fprintf(stderr, "x11: placed 0x%lx at %d,%d%s\n", ulong(window), asked.x(), asked.y(),
            onTheScreen ? "" : " (not wholly on the screen: not looked at)");
    if (!onTheScreen) {
        d->placement.reset();
        return;
    }
    d->placement = Impl::Placement { std::move(currentWindow), asked };
    d->placementTimer.start();
}

void X11WindowSystem::checkPlacement()
{
    if (!d->placement || d->placementRefusalReported || !d->alive())
        return;
    Impl::Placement& p = *d->placement;
    ++p.looks;
    const Window window = Window(p.window());
    WindowRect rect;
    if (tracing())
        std::fprintf(stderr, "x11: looking at the placement of 0x%lx\n", window);
    if (!window || !d->onScreen(window)) {
        if (p.looks < PlacementLooks)
            d->placementTimer.start();
        else
            d->placement.reset();
        return;
    }
    const bool found = windowRect(WindowHandle(window), rect);
    if (tracing())
        std::fprintf(stderr, "x11: placement of 0x%lx: asked %d,%d, found %d,%d\n", window,
            p.asked.x(), p.asked.y(), rect.left, rect.top);
    // A pixel or two off is the rounding of a scaled desktop, not a refusal.
    if (!found || (QPoint(rect.left, rect.top) - p.asked).manhattanLength() <= 2) {
        d->placement.reset();
        return;
    }
    if (!p.missedBefore && p.looks < PlacementLooks) {
        // The window manager may still be on its way.
        p.missedBefore = true;
        d->placementTimer.start();
        return;
    }
    d->placementRefusalReported = true;
    const QString title = d->caption(window);
    const QPoint asked = p.asked;
    d->placement.reset();
    message(QStringLiteral("The window manager did not keep Postlyne's window \"%1\" where "
                           "Postlyne put it (at %2, %3): it shows it at %4, %5. Postlyne places "
                           "its on-line panel on the client's window; some Wayland desktops place "
                           "windows themselves whatever place they ask for (sway centres a "
                           "floating window on the screen), and the panel then stays where the "
                           "desktop puts it. Postlyne's README tells how to set yours up.")
                .arg(title)
                .arg(asked.x())
                .arg(asked.y())
                .arg(rect.left)
                .arg(rect.top),
        MessageTitle, Icon::Warning);
}

KeysResult X11WindowSystem::sendKeys(const QString& keys) { return d->send(keys); }

void X11WindowSystem::clearClipboard()
{
    if (!d->alive())
        return;
    d->awaitPasteOfOwnText();
    // When the clipboard was ours, giving it up has cleared it; otherwise
    // another program's text is taken off it here.
    if (d->clipboard.running() && d->clipboard.release())
        return;
    // Owner 0 is None: the selection is left without an owner.
    XSetSelectionOwner(d->dpy, d->atoms.clipboard, 0, CurrentTime);
    XSync(d->dpy, False);
}

bool X11WindowSystem::setClipboardText(const QString& text)
{
    if (!d->alive())
        return false;
    if (!d->clipboard.running() && !d->clipboard.start())
        return false;
    // Must come before own(), which replaces the text that a paste may still be waiting for.
    d->awaitPasteOfOwnText();
    const bool owned = d->clipboard.own(text.toUtf8());
    d->ownTextAwaitsPaste = owned;
    return owned;
}

QString X11WindowSystem::clipboardText()
{
    ErrorTrap trap(d->dpy);
    return d->readClipboard();
}

bool X11WindowSystem::clipboardHasText() { return !clipboardText().isEmpty(); }

void X11WindowSystem::setCursorPos(int x, int y)
{
    if (!d->alive())
        return;
    // Warps are not held by the barriers, so our own moves keep to the rectangle.
    QPoint p = d->clamped(x, y);
    // With no source window the warp applies wherever the pointer is, and with the root as
    // destination the coordinates are absolute.
    XWarpPointer(d->dpy, 0, d->root, 0, 0, 0, 0, p.x(), p.y());
    XSync(d->dpy, False);
}

QPoint X11WindowSystem::cursorPos()
{
    if (!d->alive())
        return {};
    Window r, child;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    XQueryPointer(d->dpy, d->root, &r, &child, &rx, &ry, &wx, &wy, &mask);
    return { rx, ry };
}

bool X11WindowSystem::clipCursor(const WindowRect& rect)
{
    if (!d->alive() || !d->haveFixes)
        return false;
    // Repeating the call with an unchanged rectangle is cheap: no barrier is destroyed or created.
    if (d->clip == rect && d->barriers.size() == 4) {
        // The barriers hold already; only a warp of another program's can
        // have taken the pointer out.
        QPoint now = cursorPos();
        QPoint inside = d->clamped(now.x(), now.y());
        if (inside != now)
            setCursorPos(inside.x(), inside.y());
        return true;
    }
    d->dropBarriers();
    // The old clip is already dropped here, so an empty or inverted rectangle leaves the pointer
    // free and returns false.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    int width = DisplayWidth(d->dpy, DefaultScreen(d->dpy));
    int height = DisplayHeight(d->dpy, DefaultScreen(d->dpy));
    // Set before clamped() is called, which takes no rectangle of its own.
    d->clip = rect;
    QPoint now = cursorPos();
    QPoint inside = d->clamped(now.x(), now.y());
    if (inside != now)
        XWarpPointer(d->dpy, 0, d->root, 0, 0, 0, 0, inside.x(), inside.y());
    // Each barrier line runs across the whole screen: one that spans only the
    // rectangle lets the pointer slip round its ends. Each lets the pointer move
    // inward only.
    ErrorTrap trap(d->dpy);
    Display* dpy = d->dpy;
    Window root = d->root;
    d->barriers.push_back(XFixesCreatePointerBarrier(
        dpy, root, rect.left, 0, rect.left, height, BarrierPositiveX, 0, nullptr));
    d->barriers.push_back(XFixesCreatePointerBarrier(
        dpy, root, rect.right, 0, rect.right, height, BarrierNegativeX, 0, nullptr));
    d->barriers.push_back(XFixesCreatePointerBarrier(
        dpy, root, 0, rect.top, width, rect.top, BarrierPositiveY, 0, nullptr));
    d->barriers.push_back(XFixesCreatePointerBarrier(
        dpy, root, 0, rect.bottom, width, rect.bottom, BarrierNegativeY, 0, nullptr));
    if (trap.failed()) {
        d->dropBarriers();
        return false;
    }
    return true;
}

void X11WindowSystem::releaseCursorClip()
{
    // Without a live connection no request can be sent, so only the local record of the barriers
    // and the rectangle is cleared.
    if (!d->dpy || connectionDead(d->dpy)) {
        d->barriers.clear();
        d->clip.reset();
        return;
    }
    d->dropBarriers();
    XSync(d->dpy, False);
}

} // namespace platform

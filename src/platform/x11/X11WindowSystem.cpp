#include "X11Impl.h"

#include <QThread>

namespace platform {

X11WindowSystem::X11WindowSystem()
    : d(std::make_unique<Impl>())
{
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::connected() { return d->alive(); }

bool X11WindowSystem::windowManagerRunning() { return d->alive() && d->windowManager(); }

WindowHandle X11WindowSystem::findWindow(const QString& windowClass)
{
    if (!d->alive())
        return 0;
    const QByteArray wanted = windowClass.toUtf8();
    ErrorTrap trap(d->dpy);
    d->catchUp();
    return d->lookUp([&wanted](const Impl::TopLevel& t) { return t.windowClass == wanted; },
        Impl::ReadAgain::Yes);
}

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
    int rx, ry;
    if (!XTranslateCoordinates(d->dpy, w, d->root, 0, 0, &rx, &ry, &child))
        return false;
    long left = 0, right = 0, top = 0, bottom = 0;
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

void X11WindowSystem::raiseOwnWindow(WindowHandle window)
{
    if (!window || !d->alive())
        return;
    d->ownTopmost.insert(Window(window));
    if (!d->windowManager()) {
        ErrorTrap trap(d->dpy);
        XRaiseWindow(d->dpy, Window(window));
        trap.failed();
    }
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
    XSetSelectionOwner(d->dpy, d->atoms.clipboard, 0, CurrentTime);
    XSync(d->dpy, False);
}

bool X11WindowSystem::setClipboardText(const QString& text)
{
    if (!d->alive())
        return false;
    if (!d->clipboard.running() && !d->clipboard.start())
        return false;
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
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    int width = DisplayWidth(d->dpy, DefaultScreen(d->dpy));
    int height = DisplayHeight(d->dpy, DefaultScreen(d->dpy));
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
    if (!d->dpy || connectionDead(d->dpy)) {
        d->barriers.clear();
        d->clip.reset();
        return;
    }
    d->dropBarriers();
    XSync(d->dpy, False);
}

} // namespace platform

// The X11 window system's windows, activation, clipboard reading and pointer.
#include "platform/Platform.h"

#include "X11Impl.h"

#include <QThread>

namespace platform {

bool X11WindowSystem::Impl::connect()
{
    if (dpy && !connectionDead(dpy))
        return true;
    // A dead connection is dropped (not closed, which is not safe) and a new
    // one tried, so that a server that comes back is used again.
    dpy = openDisplay();
    if (!dpy)
        return false;
    root = DefaultRootWindow(dpy);
    atoms = Atoms(dpy);
    int ev, err, major, minor;
    haveXTest = XTestQueryExtension(dpy, &ev, &err, &major, &minor);
    haveFixes = XFixesQueryExtension(dpy, &ev, &err);
    if (haveFixes) {
        major = 5;
        minor = 0;
        XFixesQueryVersion(dpy, &major, &minor);
        haveFixes = major >= 5;
    }
    XSetWindowAttributes attrs {};
    attrs.override_redirect = True;
    attrs.event_mask = PropertyChangeMask;
    helper = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
        CWOverrideRedirect | CWEventMask, &attrs);
    loadKeymap();
    barriers.clear();
    clip.reset();
    // Nothing read on an earlier connection holds on this one.
    selectedMasks.clear();
    snapshot = {};
    focusOwner = {};
    wmRunning.reset();
    wmCheckWindow = 0;
    lastKeysTarget = 0;
    ownWindowsLiftedAt = ~quint64(0);
    ownTextAwaitsPaste = false;
    takenBeforePasteKeys.reset();
    pasteTarget = 0;
    watchRoot();
    XSync(dpy, False);
    readEventsBetweenCalls();
    return !connectionDead(dpy);
}

void X11WindowSystem::Impl::readEventsBetweenCalls()
{
    eventReader.reset();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    eventReader = std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
    QObject::connect(eventReader.get(), &QSocketNotifier::activated, [this] {
        if (connectionDead(dpy)) {
            eventReader->setEnabled(false);
            return;
        }
        if (!pumping)
            drainEvents();
    });
}

void X11WindowSystem::Impl::watch(Window w, long mask)
{
    if (!w)
        return;
    long& selected = selectedMasks[w];
    if ((selected | mask) == selected)
        return;
    selected |= mask;
    XSelectInput(dpy, w, selected);
}

void X11WindowSystem::Impl::drainEvents()
{
    while (!connectionDead(dpy) && XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        noteEvent(ev);
    }
}

void X11WindowSystem::Impl::catchUp()
{
    XSync(dpy, False);
    drainEvents();
}

bool X11WindowSystem::Impl::captionMatches(const QString& caption, const QString& wanted)
{
    return caption == wanted || (wanted.size() == CaptionLimit - 1 && caption.startsWith(wanted));
}

void X11WindowSystem::Impl::readTopLevels()
{
    const quint64 membership = membershipChanges;
    const quint64 stacking = stackingChanges;
    ErrorTrap trap(dpy);
    std::vector<TopLevel> windows;
    for (Window w : topLevels()) {
        // Watched before its class and caption are read, so that a change after
        // the reading cannot go unnoticed.
        watch(w, StructureNotifyMask | PropertyChangeMask);
        windows.push_back({ w, windowClass(w), caption(w) });
    }
    snapshot.windows = std::move(windows);
    snapshot.membership = membership;
    snapshot.stacking = stacking;
}

bool X11WindowSystem::Impl::hasWmState(Window w, long* state)
{
    QVector<long> v = readLongs(dpy, w, atoms.wmState);
    if (v.isEmpty())
        return false;
    if (state)
        *state = v[0];
    return true;
}

Window X11WindowSystem::Impl::clientIn(Window frame, int depth)
{
    if (hasWmState(frame))
        return frame;
    if (depth == 0)
        return 0;
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, frame, &r, &parent, &children, &n))
        return 0;
    Window found = 0;
    for (unsigned i = n; i-- > 0 && !found;)
        found = clientIn(children[i], depth - 1);
    if (children)
        XFree(children);
    return found;
}

std::vector<Window> X11WindowSystem::Impl::topLevels()
{
    std::vector<Window> out;
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    ErrorTrap trap(dpy);
    if (!XQueryTree(dpy, root, &r, &parent, &children, &n))
        return out;
    for (unsigned i = n; i-- > 0;) {
        Window c = children[i];
        if (c == helper || c == clipboard.window())
            continue;
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, c, &a))
            continue;
        if (a.override_redirect || a.c_class == InputOnly)
            continue;
        Window client = clientIn(c, 2);
        if (client) {
            long state = WithdrawnStateValue;
            hasWmState(client, &state);
            if (state != WithdrawnStateValue)
                out.push_back(client);
        } else if (a.map_state != IsUnmapped) {
            out.push_back(c);
        }
    }
    if (children)
        XFree(children);
    return out;
}

QByteArray X11WindowSystem::Impl::windowClass(Window w)
{
    XClassHint hint { nullptr, nullptr };
    if (!XGetClassHint(dpy, w, &hint))
        return {};
    QByteArray cls = hint.res_class ? QByteArray(hint.res_class) : QByteArray();
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return cls;
}

QString X11WindowSystem::Impl::caption(Window w)
{
    Atom type;
    int format;
    QByteArray bytes;
    if (readProperty(dpy, w, atoms.netWmName, type, format, bytes) && format == 8
        && type == atoms.utf8String)
        return QString::fromUtf8(bytes);
    if (!readProperty(dpy, w, atoms.wmName, type, format, bytes) || format != 8)
        return {};
    if (type == XA_STRING)
        return QString::fromLatin1(bytes);
    if (type == atoms.utf8String)
        return QString::fromUtf8(bytes);
    // Compound text: let Xlib convert it.
    XTextProperty prop;
    prop.value = reinterpret_cast<unsigned char*>(bytes.data());
    prop.encoding = type;
    prop.format = 8;
    prop.nitems = bytes.size();
    char** list = nullptr;
    int count = 0;
    QString out;
    if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &count) >= Success && list) {
        if (count > 0)
            out = QString::fromUtf8(list[0]);
        XFreeStringList(list);
    }
    return out;
}

bool X11WindowSystem::Impl::windowManager()
{
    drainEvents();
    if (!wmRunning)
        wmRunning = checkForWindowManager();
    return *wmRunning;
}

bool X11WindowSystem::Impl::checkForWindowManager()
{
    wmCheckWindow = 0;
    QVector<long> v = readLongs(dpy, root, atoms.netSupportingWmCheck);
    if (v.isEmpty() || !v[0])
        return false;
    ErrorTrap trap(dpy);
    const Window check = Window(v[0]);
    // Watched first: a window manager that ends takes its check window with it.
    watch(check, StructureNotifyMask);
    QVector<long> self = readLongs(dpy, check, atoms.netSupportingWmCheck);
    if (self.isEmpty() || self[0] != v[0])
        return false;
    wmCheckWindow = check;
    return true;
}

bool X11WindowSystem::Impl::iconic(Window w)
{
    long state = 0;
    if (hasWmState(w, &state) && state == IconicStateValue)
        return true;
    QVector<long> states = readLongs(dpy, w, atoms.netWmState);
    return states.contains(long(atoms.netWmStateHidden));
}

Window X11WindowSystem::Impl::frameOf(Window w)
{
    Window current = w;
    for (int guard = 0; guard < 64 && current; ++guard) {
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, current, &r, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
    return 0;
}

Window X11WindowSystem::Impl::clientOf(Window w)
{
    for (Window current = w; current && current != root;) {
        if (hasWmState(current))
            return current;
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, current, &r, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        current = parent;
    }
    Window frame = frameOf(w);
    if (!frame)
        return 0;
    Window client = clientIn(frame, 2);
    return client ? client : frame;
}

Window X11WindowSystem::Impl::inputFocus()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // The reply came after every event sent before it.
    drainEvents();
    return focus;
}

const X11WindowSystem::Impl::FocusOwner* X11WindowSystem::Impl::currentFocusOwner()
{
    const Window focus = inputFocus();
    if (focus == focusOwner.focus && focus > PointerRoot
        && focusOwner.membership == membershipChanges)
        return &focusOwner;
    const quint64 membership = membershipChanges;
    const Window target = focusedTopLevel();
    if (!target)
        return nullptr;
    focusOwner.focus = focus;
    focusOwner.topLevel = target;
    focusOwner.pingable = answersPing(target);
    focusOwner.own = QCoreApplication::instance() && ownWindow(target);
    // With the pointer's window as the focus it may be another one next time.
    focusOwner.membership = focus > PointerRoot ? membership : ~quint64(0);
    return &focusOwner;
}

Window X11WindowSystem::Impl::focusedTopLevel()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == PointerRoot) {
        Window r, child = 0;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
        focus = child;
    }
    if (focus == 0 || focus == root)
        return 0;
    if (focus == helper)
        return 0;
    return clientOf(focus);
}

bool X11WindowSystem::Impl::focusInside(Window target)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == 0 || focus == PointerRoot || focus == root)
        return false;
    Window frame = frameOf(focus);
    if (!frame)
        return false;
    if (frame == frameOf(target))
        return true;
    Window client = clientOf(focus);
    for (int depth = 0; client && depth < 8; ++depth) {
        Window owner = 0;
        if (!XGetTransientForHint(dpy, client, &owner) || !owner)
            return false;
        if (owner == target)
            return true;
        client = owner;
    }
    return false;
}

bool X11WindowSystem::Impl::onScreen(Window w)
{
    ErrorTrap trap(dpy);
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

bool X11WindowSystem::Impl::awaitFocusInside(Window w)
{
    // The focus changes and mappings of the window come as events; anything else
    // (the focus going to one of its dialogs) is looked at every few ms. A window
    // on its way to being minimised may still hold the focus for a moment: only
    // one on the screen counts as active.
    watch(w, FocusChangeMask | StructureNotifyMask);
    QElapsedTimer clock;
    clock.start();
    while (!onScreen(w) || !focusInside(w)) {
        if (connectionDead(dpy) || clock.elapsed() > ActivationTimeoutMs)
            return false;
        pump(5, [](const XEvent& e) { return e.type == FocusIn || e.type == MapNotify; });
    }
    return true;
}

Activation X11WindowSystem::Impl::activate(const QString& wanted)
{
    if (wanted.isEmpty())
        return Activation::NoSuchCaption;
    if (!alive())
        return Activation::Failed;
    ErrorTrap trap(dpy);
    auto byCaption = [&wanted](const TopLevel& t) { return captionMatches(t.caption, wanted); };
    // The round trip for the focus also brings in every event sent before it:
    // then the windows as last read are known to hold or not, without a walk
    // through the window tree.
    const Window focus = inputFocus();
    Window w = lookUp(byCaption, ReadAgain::No);
    if (!w)
        w = lookUp(byCaption, ReadAgain::Yes);
    if (!w)
        return Activation::NoSuchCaption;
    return activateWindow(w, focus);
}

bool X11WindowSystem::Impl::alreadyActive(Window w, Window focus)
{
    // The window has the focus, and without a window manager nothing has been
    // stacked over our own topmost windows since they were last lifted.
    return focus == w
        && (windowManager() || ownTopmostWindows.empty() || ownWindowsLiftedAt == stackingChanges);
}

Activation X11WindowSystem::Impl::activateWindow(Window w, std::optional<Window> knownFocus)
{
    if (!alive())
        return Activation::Failed;
    ErrorTrap trap(dpy);
    const bool wm = windowManager();
    if (alreadyActive(w, knownFocus ? *knownFocus : inputFocus()))
        return Activation::Done;
    if (wm) {
        // Source indication 2 (a pager): the window manager honours it at
        // once and restores a minimised window as well.
        XEvent ev {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = atoms.netActiveWindow;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;
        ev.xclient.data.l[1] = CurrentTime;
        ev.xclient.data.l[2] = 0;
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        XFlush(dpy);
        if (awaitFocusInside(w))
            return Activation::Done;
        // A window on the screen that has not got the focus: a busy window manager
        // gets a second chance; one that still has not acted has refused.
        if (connectionDead(dpy) || !onScreen(w) || awaitFocusInside(w))
            return onScreen(w) && focusInside(w) ? Activation::Done : Activation::Failed;
        reportRefusedActivation(w);
        return Activation::Failed;
    }
    // Without a window manager nothing acts on the request: map, raise and
    // give the window the focus ourselves, then lift our own topmost windows
    // over it again.
    XMapRaised(dpy, w);
    XSync(dpy, False);
    QElapsedTimer clock;
    clock.start();
    while (!onScreen(w)) {
        if (connectionDead(dpy) || clock.elapsed() > ActivationTimeoutMs)
            return Activation::Failed;
        pump(5, [w](const XEvent& e) { return e.type == MapNotify && e.xmap.window == w; });
    }
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    for (Window own : ownTopmost())
        XRaiseWindow(dpy, own);
    if (trap.failed()) {
        // One of our own windows may have gone; that does not undo the activation.
        if (!focusInside(w))
            return Activation::Failed;
    }
    // The restacking we caused has been reported by now (trap.failed() waited for
    // the server); it is not a reason to lift our windows again next time.
    drainEvents();
    ownWindowsLiftedAt = stackingChanges;
    return Activation::Done;
}

void X11WindowSystem::Impl::reportRefusedActivation(Window w)
{
    if (activationRefusalReported)
        return;
    activationRefusalReported = true;
    message(QStringLiteral("The window manager did not make the window \"") + caption(w)
            + QStringLiteral("\" the active window when Postlyne asked it to, so Postlyne cannot "
                             "type into it. Some Wayland desktops ignore such requests unless "
                             "they are told otherwise (sway: \"focus_on_window_activation "
                             "focus\"); Postlyne's README tells how to set yours up."),
        MessageTitle, Icon::Warning);
}

bool X11WindowSystem::Impl::awaitLastKeysWindowGone(Window except, int timeoutMs)
{
    if (!alive())
        return false;
    const Window dialog = lastKeysTarget;
    ErrorTrap trap(dpy);
    QElapsedTimer clock;
    clock.start();
    // The last keys' target was watched while they were sent, so that its
    // leaving the screen comes as an event.
    while (dialog && dialog != except && onScreen(dialog)) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || connectionDead(dpy))
            return false;
        pump(int(qMin<qint64>(left, 20)), [dialog](const XEvent& e) {
            return (e.type == UnmapNotify && e.xunmap.window == dialog)
                || (e.type == DestroyNotify && e.xdestroywindow.window == dialog);
        });
    }
    return true;
}

bool X11WindowSystem::Impl::awaitHandled(Window w)
{
    if (!alive())
        return false;
    ErrorTrap trap(dpy);
    watchTarget(w);
    ownTarget = QCoreApplication::instance() && ownWindow(w);
    const PingResult handled = settle(w, answersPing(w));
    watched = 0;
    watchedDestroyed = false;
    ownTarget = false;
    return handled == PingResult::Answered;
}

Activation X11WindowSystem::Impl::activateAfterDialog(const QString& wanted, int timeoutMs)
{
    if (wanted.isEmpty())
        return Activation::NoSuchCaption;
    if (!alive())
        return Activation::Failed;
    auto byCaption = [&wanted](const TopLevel& t) { return captionMatches(t.caption, wanted); };
    catchUp();
    if (!awaitLastKeysWindowGone(lookUp(byCaption, ReadAgain::Yes), timeoutMs))
        return Activation::Failed;
    // The client or the window manager may already have handed the focus back;
    // if not, this does.
    const Activation result = activate(wanted);
    if (result != Activation::Done)
        return result;
    return awaitHandled(lookUp(byCaption, ReadAgain::Yes)) ? Activation::Done : Activation::Failed;
}

void X11WindowSystem::Impl::notePasteKeys(Window target)
{
    if (ownTextAwaitsPaste && !takenBeforePasteKeys) {
        pasteTarget = target;
        takenBeforePasteKeys = clipboard.timesTaken(target);
    }
}

void X11WindowSystem::Impl::awaitPasteOfOwnText()
{
    if (takenBeforePasteKeys && clipboard.running())
        clipboard.awaitTaken(*takenBeforePasteKeys, PasteHandoffMs, pasteTarget);
    ownTextAwaitsPaste = false;
    takenBeforePasteKeys.reset();
    pasteTarget = 0;
}

QString X11WindowSystem::Impl::readClipboard()
{
    if (!alive())
        return {};
    QByteArray own;
    if (clipboard.ownedText(own))
        return QString::fromUtf8(own);
    if (XGetSelectionOwner(dpy, atoms.clipboard) == 0)
        return {};
    QByteArray bytes;
    if (convert(atoms.utf8String, bytes))
        return QString::fromUtf8(bytes);
    if (convert(XA_STRING, bytes))
        return QString::fromLatin1(bytes);
    return {};
}

bool X11WindowSystem::Impl::convert(Atom target, QByteArray& out)
{
    out.clear();
    XDeleteProperty(dpy, helper, atoms.postlyneSelection);
    XConvertSelection(dpy, atoms.clipboard, target, atoms.postlyneSelection, helper, CurrentTime);
    XEvent reply {};
    bool got = pump(SelectionTimeoutMs, [&](const XEvent& e) {
        if (e.type == SelectionNotify && e.xselection.requestor == helper) {
            reply = e;
            return true;
        }
        return false;
    });
    if (!got || reply.xselection.property == 0)
        return false;
    Atom type;
    int format;
    QByteArray data;
    if (!readProperty(dpy, helper, atoms.postlyneSelection, type, format, data, true))
        return false;
    if (type != atoms.incr) {
        out = data;
        return true;
    }
    // A large text comes in pieces: each deletion of the property asks for the
    // next one, and an empty piece ends it.
    for (;;) {
        bool more = pump(SelectionTimeoutMs, [&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == helper
                && e.xproperty.atom == atoms.postlyneSelection
                && e.xproperty.state == PropertyNewValue;
        });
        if (!more)
            return false;
        if (!readProperty(dpy, helper, atoms.postlyneSelection, type, format, data, true))
            return false;
        if (data.isEmpty())
            return true;
        out += data;
    }
}

QPoint X11WindowSystem::Impl::clamped(int x, int y) const
{
    if (!clip)
        return { x, y };
    return { qBound(clip->left, x, clip->right - 1), qBound(clip->top, y, clip->bottom - 1) };
}

void X11WindowSystem::Impl::dropBarriers()
{
    for (PointerBarrier b : barriers)
        XFixesDestroyPointerBarrier(dpy, b);
    barriers.clear();
    clip.reset();
}

} // namespace platform

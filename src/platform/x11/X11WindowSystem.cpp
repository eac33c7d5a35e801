#include "X11WindowSystem.h"

#include "X11Clipboard.h"
#include "platform/KeyNotation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <optional>
#include <vector>

#include "X11Common.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace platform {

using namespace x11;

namespace {

    // How long a target may take to answer a ping before it counts as hung.
    constexpr int PingTimeoutMs = 2000;
    // Targets that do not take part in the ping protocol get this long per key.
    constexpr int UnpingableWaitMs = 30;
    // How long a window opened by a key may take to get the focus; a client busy
    // with a long text took over half a second for its file dialog.
    constexpr int NewWindowFocusMs = 2000;
    // How long the action of a key that the window manager took may take to show.
    constexpr int WindowManagerActionMs = 1000;
    // How long a window created by a key may stay off the screen before it counts
    // as one that is not meant to be shown.
    constexpr int UnmappedGraceMs = 300;
    // How long an activation may take with a window manager.
    constexpr int ActivationTimeoutMs = 1500;
    // How long the owner of the clipboard may take to hand its text over.
    constexpr int SelectionTimeoutMs = 2000;

    // POSTLYNE_X11_TRACE=1 writes what the key player waits for to stderr.
    bool tracing()
    {
        static const bool on = qEnvironmentVariableIsSet("POSTLYNE_X11_TRACE");
        return on;
    }

    constexpr long WithdrawnStateValue = 0;
    constexpr long IconicStateValue = 3;

} // namespace

struct X11WindowSystem::Impl {
    Display* dpy = nullptr;
    Window root = 0;
    Window helper = 0; // receives clipboard texts we read
    Atoms atoms;
    bool haveXTest = false;
    bool haveFixes = false;
    x11::ClipboardServer clipboard;

    // The keyboard map: keysyms per keycode, as the core protocol has them.
    int minKeycode = 8;
    int maxKeycode = 255;
    int symsPerCode = 0;
    std::vector<KeySym> keymap;
    std::vector<KeyCode> spareCodes; // keycodes with no keysym, lent to other characters
    size_t nextSpare = 0;

    std::vector<PointerBarrier> barriers;
    std::optional<WindowRect> clip;
    QSet<Window> ownTopmost;
    long pingSerial = 0;

    ~Impl()
    {
        if (dpy && !connectionDead(dpy)) {
            for (PointerBarrier b : barriers)
                XFixesDestroyPointerBarrier(dpy, b);
            XCloseDisplay(dpy);
        }
    }

    // ---- Connection

    bool connect()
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
        helper = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
            CopyFromParent, CWOverrideRedirect | CWEventMask, &attrs);
        loadKeymap();
        barriers.clear();
        clip.reset();
        XSync(dpy, False);
        return !connectionDead(dpy);
    }

    bool alive() { return connect(); }

    // ---- Windows

    bool hasWmState(Window w, long* state = nullptr)
    {
        QVector<long> v = readLongs(dpy, w, atoms.wmState);
        if (v.isEmpty())
            return false;
        if (state)
            *state = v[0];
        return true;
    }

    // The client window inside a window manager's frame: the one that carries WM_STATE.
    Window clientIn(Window frame, int depth)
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

    // The programs' top-level windows, top-most first: clients of a window
    // manager with WM_STATE Normal or Iconic, or, without one, mapped windows.
    std::vector<Window> topLevels()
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

    QByteArray windowClass(Window w)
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

    QString caption(Window w)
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

    bool windowManager()
    {
        QVector<long> v = readLongs(dpy, root, atoms.netSupportingWmCheck);
        if (v.isEmpty() || !v[0])
            return false;
        ErrorTrap trap(dpy);
        QVector<long> self = readLongs(dpy, Window(v[0]), atoms.netSupportingWmCheck);
        return !self.isEmpty() && self[0] == v[0];
    }

    bool iconic(Window w)
    {
        long state = 0;
        if (hasWmState(w, &state) && state == IconicStateValue)
            return true;
        QVector<long> states = readLongs(dpy, w, atoms.netWmState);
        return states.contains(long(atoms.netWmStateHidden));
    }

    // The top-level window (below the root) that holds w, and the client in it.
    Window frameOf(Window w)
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

    Window clientOf(Window w)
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

    // The top-level window that has the keyboard focus now; 0 when none does.
    Window focusedTopLevel()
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

    // Whether the focus is in the target or in a dialog that belongs to it (a
    // window manager hands the focus on to the target's modal dialog).
    bool focusInside(Window target)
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

    // ---- Events

    // Reads the connection's events for up to timeoutMs; returns as soon as
    // `done` accepts one. Every event also goes through `seen`.
    template <typename Done> bool pump(int timeoutMs, Done done)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (!connectionDead(dpy) && XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                noteEvent(ev);
                if (done(ev))
                    return true;
            }
            if (connectionDead(dpy))
                return false;
            qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return false;
            if (ownTarget) {
                // Keys for one of our own windows: our event loop must run for
                // them to be handled (and the ping to be answered).
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                pollDisplay(dpy, 1);
            } else {
                pollDisplay(dpy, int(left));
            }
        }
    }

    // Whether the window belongs to this process.
    bool ownWindow(Window w)
    {
        QVector<long> pid = readLongs(dpy, w, atoms.netWmPid);
        return !pid.isEmpty() && pid[0] == long(QCoreApplication::applicationPid());
    }
    bool ownTarget = false;

    // While keys are sent: top-level windows created or mapped, and whether the
    // target is destroyed.
    Window watched = 0;
    bool watchedDestroyed = false;
    std::vector<Window> newlyMapped;
    std::vector<Window> newlyCreated;

    void noteEvent(const XEvent& ev)
    {
        if (ev.type == DestroyNotify && ev.xdestroywindow.window == watched && watched)
            watchedDestroyed = true;
        if (ev.type == MapNotify && ev.xmap.event == root && !ev.xmap.override_redirect)
            newlyMapped.push_back(ev.xmap.window);
        if (ev.type == CreateNotify && ev.xcreatewindow.parent == root
            && !ev.xcreatewindow.override_redirect)
            newlyCreated.push_back(ev.xcreatewindow.window);
        if (ev.type == MappingNotify) {
            XRefreshKeyboardMapping(const_cast<XMappingEvent*>(&ev.xmapping));
            loadKeymap();
        }
    }

    void watchRoot(bool on)
    {
        // The ping's echo comes back on the root window with the mask
        // SubstructureNotify | SubstructureRedirect (Qt 6.4 uses StructureNotify);
        // selecting both notify masks catches either.
        XSelectInput(dpy, root, on ? (SubstructureNotifyMask | StructureNotifyMask) : NoEventMask);
    }

    void watchTarget(Window w)
    {
        if (watched == w)
            return;
        if (watched && !watchedDestroyed)
            XSelectInput(dpy, watched, NoEventMask);
        watched = w;
        watchedDestroyed = false;
        if (w)
            XSelectInput(dpy, w, StructureNotifyMask);
    }

    bool answersPing(Window w)
    {
        Atom* protocols = nullptr;
        int count = 0;
        bool yes = false;
        if (XGetWMProtocols(dpy, w, &protocols, &count)) {
            for (int i = 0; i < count; ++i)
                yes = yes || protocols[i] == atoms.netWmPing;
            XFree(protocols);
        }
        return yes;
    }

    enum class PingResult { Answered, Gone, Hung };

    PingResult ping(Window target)
    {
        long serial = ++pingSerial;
        XEvent ev {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = target;
        ev.xclient.message_type = atoms.wmProtocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = long(atoms.netWmPing);
        ev.xclient.data.l[1] = serial;
        ev.xclient.data.l[2] = long(target);
        XSendEvent(dpy, target, False, NoEventMask, &ev);
        bool answered = pump(PingTimeoutMs, [&](const XEvent& e) {
            if (watchedDestroyed)
                return true;
            return e.type == ClientMessage && e.xclient.message_type == atoms.wmProtocols
                && Atom(e.xclient.data.l[0]) == atoms.netWmPing && e.xclient.data.l[1] == serial;
        });
        if (watchedDestroyed)
            return PingResult::Gone;
        return answered ? PingResult::Answered : PingResult::Hung;
    }

    // ---- Keys

    void loadKeymap()
    {
        XDisplayKeycodes(dpy, &minKeycode, &maxKeycode);
        int count = maxKeycode - minKeycode + 1;
        KeySym* syms = XGetKeyboardMapping(dpy, KeyCode(minKeycode), count, &symsPerCode);
        keymap.assign(syms, syms + size_t(count) * size_t(symsPerCode));
        XFree(syms);
        spareCodes.clear();
        for (int i = 0; i < count; ++i) {
            bool empty = true;
            for (int j = 0; j < symsPerCode; ++j)
                empty = empty && keymap[size_t(i * symsPerCode + j)] == NoSymbol;
            if (empty)
                spareCodes.push_back(KeyCode(minKeycode + i));
        }
    }

    // The keycode that types the keysym, and whether it needs Shift for it.
    bool lookup(KeySym sym, KeyCode& code, bool& shift)
    {
        for (int level = 0; level < std::min(2, symsPerCode); ++level) {
            for (int kc = minKeycode; kc <= maxKeycode; ++kc) {
                if (keymap[size_t((kc - minKeycode) * symsPerCode + level)] == sym) {
                    code = KeyCode(kc);
                    shift = level == 1;
                    return true;
                }
            }
        }
        return false;
    }

    // Lends a spare keycode to a keysym that the keyboard does not have (a
    // character of another alphabet, F13), on both of its levels.
    bool borrow(KeySym sym, KeyCode& code)
    {
        if (spareCodes.empty() || symsPerCode < 1)
            return false;
        code = spareCodes[nextSpare++ % spareCodes.size()];
        std::vector<KeySym> syms(size_t(symsPerCode), NoSymbol);
        syms[0] = sym;
        if (symsPerCode > 1)
            syms[1] = sym;
        XChangeKeyboardMapping(dpy, code, symsPerCode, syms.data(), 1);
        XSync(dpy, False);
        for (int j = 0; j < symsPerCode; ++j)
            keymap[size_t((code - minKeycode) * symsPerCode + j)] = syms[size_t(j)];
        return true;
    }

    static KeySym keysymOf(const KeyEvent& e)
    {
        switch (e.key) {
        case Key::Character:
            if ((e.character >= 0x20 && e.character <= 0x7e)
                || (e.character >= 0xa0 && e.character <= 0xff))
                return KeySym(e.character);
            return KeySym(0x01000000 | e.character);
        case Key::Backspace:
            return XK_BackSpace;
        case Key::Break:
            return XK_Break;
        case Key::CapsLock:
            return XK_Caps_Lock;
        case Key::Delete:
            return XK_Delete;
        case Key::Down:
            return XK_Down;
        case Key::End:
            return XK_End;
        case Key::Enter:
            return XK_Return;
        case Key::Escape:
            return XK_Escape;
        case Key::Help:
            return XK_Help;
        case Key::Home:
            return XK_Home;
        case Key::Insert:
            return XK_Insert;
        case Key::Left:
            return XK_Left;
        case Key::NumLock:
            return XK_Num_Lock;
        case Key::PageDown:
            return XK_Next;
        case Key::PageUp:
            return XK_Prior;
        case Key::PrintScreen:
            return XK_Print;
        case Key::Right:
            return XK_Right;
        case Key::ScrollLock:
            return XK_Scroll_Lock;
        case Key::Tab:
            return XK_Tab;
        case Key::Up:
            return XK_Up;
        default:
            return XK_F1 + KeySym(int(e.key) - int(Key::F1));
        }
    }

    bool capsLocked = false;

    struct Stroke {
        KeyCode code = 0;
        std::vector<KeyCode> held; // modifiers, in the order they go down
        unsigned mask = 0; // the same modifiers as a core modifier mask
    };

    // Whether another client (a window manager's key binding) has grabbed the
    // key: then the key reaches that client, not the target, and what it does
    // (a close request for Alt+F4) comes to the target later.
    bool grabbedElsewhere(const Stroke& s)
    {
        if (s.mask == 0)
            return false;
        ErrorTrap trap(dpy);
        XGrabKey(dpy, s.code, s.mask, root, False, GrabModeAsync, GrabModeAsync);
        if (trap.failed())
            return trap.errorCode() == BadAccess;
        XUngrabKey(dpy, s.code, s.mask, root);
        return false;
    }

    // After a key that a window manager took: wait a moment for the window its
    // action makes the target open (a confirmation), or for the target to go.
    void awaitWindowManagerAction()
    {
        if (tracing())
            fprintf(stderr, "x11: the key is bound by another client; waiting for its effect\n");
        pump(WindowManagerActionMs, [this](const XEvent&) {
            return watchedDestroyed || !newlyCreated.empty() || !newlyMapped.empty();
        });
    }

    // The core modifier (Mod1 for Alt on most keyboards) that a keycode sets.
    unsigned modifierMaskOf(KeyCode code)
    {
        unsigned mask = 0;
        XModifierKeymap* map = XGetModifierMapping(dpy);
        if (!map)
            return Mod1Mask;
        for (int m = 0; m < 8 && !mask; ++m) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[m * map->max_keypermod + k] == code) {
                    mask = 1u << m;
                    break;
                }
            }
        }
        XFreeModifiermap(map);
        return mask ? mask : Mod1Mask;
    }

    bool modifierCode(KeySym sym, KeyCode& code)
    {
        bool shift;
        return lookup(sym, code, shift) || borrow(sym, code);
    }

    bool strokeFor(const KeyEvent& e, Stroke& s)
    {
        KeySym sym = keysymOf(e);
        unsigned mods = e.modifiers;
        // Under Ctrl or Alt a capital letter is its key alone, as shortcuts and
        // menus take it: "%WC" opens the W menu, "^A" selects all.
        if (e.key == Key::Character && (mods & (CtrlModifier | AltModifier)) && e.character >= U'A'
            && e.character <= U'Z')
            sym = KeySym(e.character - U'A' + U'a');
        bool shift = false;
        if (!lookup(sym, s.code, shift)) {
            if (!borrow(sym, s.code))
                return false;
            shift = false;
        }
        // With Caps Lock on, Shift gives the small letter: a letter is typed as
        // written whatever the lock's state.
        KeySym lower, upper;
        XConvertCase(sym, &lower, &upper);
        if (lower != upper && capsLocked && !(mods & (CtrlModifier | AltModifier)))
            shift = !shift;
        if (shift)
            mods |= ShiftModifier;
        KeyCode c;
        if (mods & CtrlModifier) {
            if (!modifierCode(XK_Control_L, c))
                return false;
            s.held.push_back(c);
            s.mask |= ControlMask;
        }
        if (mods & AltModifier) {
            if (!modifierCode(XK_Alt_L, c))
                return false;
            s.held.push_back(c);
            s.mask |= modifierMaskOf(c);
        }
        if (mods & ShiftModifier) {
            if (!modifierCode(XK_Shift_L, c))
                return false;
            s.held.push_back(c);
            s.mask |= ShiftMask;
        }
        return true;
    }

    void press(const Stroke& s)
    {
        for (KeyCode m : s.held)
            XTestFakeKeyEvent(dpy, m, True, CurrentTime);
        XTestFakeKeyEvent(dpy, s.code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, s.code, False, CurrentTime);
        for (auto it = s.held.rbegin(); it != s.held.rend(); ++it)
            XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    }

    // Waits until the target has handled every key sent so far: a first ping
    // proves that it has read them, a second one after a pause that its widgets
    // have acted on them.
    PingResult settle(Window target, bool pingable)
    {
        if (!pingable) {
            XSync(dpy, False);
            pump(UnpingableWaitMs, [](const XEvent&) { return false; });
            return watchedDestroyed ? PingResult::Gone : PingResult::Answered;
        }
        PingResult r = ping(target);
        if (r != PingResult::Answered)
            return r;
        QThread::usleep(1000);
        return ping(target);
    }

    // A key that opened a window (a dialog, a confirmation) is followed by a wait
    // until that window has the focus, so that the next key reaches it. With a
    // window manager the window appears only after the manager has framed it,
    // which can be after the target answered the pings: so windows the target
    // created count too, as long as they are on their way to the screen.
    void awaitFocusOfNewWindow()
    {
        if (tracing())
            fprintf(stderr, "x11: %zu windows created, %zu mapped by the key\n",
                newlyCreated.size(), newlyMapped.size());
        if (newlyMapped.empty() && newlyCreated.empty())
            return;
        std::vector<Window> waiting = newlyMapped;
        waiting.insert(waiting.end(), newlyCreated.begin(), newlyCreated.end());
        newlyMapped.clear();
        newlyCreated.clear();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < NewWindowFocusMs && !connectionDead(dpy) && !waiting.empty()) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(dpy, &focus, &revert);
            Window focusFrame = focus > PointerRoot ? frameOf(focus) : 0;
            for (auto it = waiting.begin(); it != waiting.end();) {
                XWindowAttributes a;
                ErrorTrap trap(dpy);
                bool exists = XGetWindowAttributes(dpy, *it, &a) && !trap.failed();
                Window frame = exists ? frameOf(*it) : 0;
                if (frame && frame == focusFrame) {
                    if (tracing())
                        fprintf(stderr, "x11: focus reached the new window 0x%lx after %lld ms\n",
                            *it, clock.elapsed());
                    return;
                }
                // A window that is not on its way to the screen within a moment
                // (a helper window) is not waited for.
                bool managed = exists && (a.map_state != IsUnmapped || hasWmState(*it));
                if (!exists || (!managed && clock.elapsed() > UnmappedGraceMs))
                    it = waiting.erase(it);
                else
                    ++it;
            }
            pump(2, [](const XEvent&) { return false; });
        }
    }

    KeysResult send(const QString& text)
    {
        KeystrokeParse parsed = parseKeystrokes(text);
        if (!parsed.ok())
            return KeysResult::InvalidNotation;
        if (!alive() || !haveXTest)
            return KeysResult::NotDelivered;

        // Every stroke is worked out before the first key goes down, so that a
        // key the keyboard cannot type stops the string before any of it is sent.
        {
            // The pointer query also gives the modifier state, Caps Lock included.
            Window r, child;
            int rx, ry, wx, wy;
            unsigned mask = 0;
            XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
            capsLocked = mask & LockMask;
        }
        std::vector<Stroke> strokes;
        for (const KeyEvent& e : parsed.events) {
            Stroke s;
            if (!strokeFor(e, s))
                return KeysResult::NotDelivered;
            strokes.push_back(s);
        }

        ErrorTrap trap(dpy);
        watchRoot(true);
        newlyMapped.clear();
        newlyCreated.clear();
        KeysResult result = KeysResult::Delivered;
        for (size_t i = 0; i < strokes.size(); ++i) {
            Window target = focusedTopLevel();
            if (tracing())
                fprintf(stderr, "x11: key %zu to 0x%lx\n", i, target);
            if (!target) {
                result = KeysResult::NotDelivered;
                break;
            }
            watchTarget(target);
            bool pingable = answersPing(target);
            ownTarget = QCoreApplication::instance() && ownWindow(target);
            if (watchedDestroyed || connectionDead(dpy)) {
                result = KeysResult::NotDelivered;
                break;
            }
            const bool elsewhere = grabbedElsewhere(strokes[i]);
            press(strokes[i]);
            if (elsewhere)
                awaitWindowManagerAction();
            PingResult r = settle(target, pingable);
            if (r == PingResult::Hung || connectionDead(dpy)) {
                result = KeysResult::NotDelivered;
                break;
            }
            if (r == PingResult::Gone) {
                // The window closed on this key: fine for the last key of the
                // string, a failure when keys are left that would reach another window.
                if (i + 1 < strokes.size())
                    result = KeysResult::NotDelivered;
                break;
            }
            awaitFocusOfNewWindow();
        }
        if (!connectionDead(dpy)) {
            watchTarget(0);
            watchRoot(false);
            XSync(dpy, False);
            // Drop what the watches brought in.
            pump(0, [](const XEvent&) { return false; });
        }
        watched = 0;
        watchedDestroyed = false;
        ownTarget = false;
        return connectionDead(dpy) ? KeysResult::NotDelivered : result;
    }

    // ---- Activation

    Window findByCaption(const QString& wanted)
    {
        for (Window w : topLevels()) {
            QString c = caption(w);
            if (c == wanted || (wanted.size() == CaptionLimit - 1 && c.startsWith(wanted)))
                return w;
        }
        return 0;
    }

    Activation activate(const QString& wanted)
    {
        if (wanted.isEmpty())
            return Activation::NoSuchCaption;
        if (!alive())
            return Activation::Failed;
        Window w = findByCaption(wanted);
        if (!w)
            return Activation::NoSuchCaption;
        ErrorTrap trap(dpy);
        if (windowManager()) {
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
            QElapsedTimer clock;
            clock.start();
            while (!focusInside(w)) {
                if (connectionDead(dpy) || clock.elapsed() > ActivationTimeoutMs)
                    return Activation::Failed;
                QThread::usleep(1000);
            }
            return Activation::Done;
        }
        // Without a window manager nothing acts on the request: map, raise and
        // give the window the focus ourselves, then lift our own topmost windows
        // over it again.
        XMapRaised(dpy, w);
        XSync(dpy, False);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, w, &a))
                return Activation::Failed;
            if (a.map_state == IsViewable)
                break;
            if (clock.elapsed() > ActivationTimeoutMs)
                return Activation::Failed;
            QThread::usleep(1000);
        }
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        for (Window own : std::as_const(ownTopmost))
            XRaiseWindow(dpy, own);
        if (trap.failed()) {
            // One of our own windows may have gone; that does not undo the activation.
            if (!focusInside(w))
                return Activation::Failed;
        }
        return Activation::Done;
    }

    // ---- Clipboard

    QString readClipboard()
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

    bool convert(Atom target, QByteArray& out)
    {
        out.clear();
        XDeleteProperty(dpy, helper, atoms.postlyneSelection);
        XConvertSelection(
            dpy, atoms.clipboard, target, atoms.postlyneSelection, helper, CurrentTime);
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

    // ---- Pointer

    QPoint clamped(int x, int y) const
    {
        if (!clip)
            return { x, y };
        return { qBound(clip->left, x, clip->right - 1), qBound(clip->top, y, clip->bottom - 1) };
    }

    void dropBarriers()
    {
        for (PointerBarrier b : barriers)
            XFixesDestroyPointerBarrier(dpy, b);
        barriers.clear();
        clip.reset();
    }
};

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
    QByteArray wanted = windowClass.toUtf8();
    ErrorTrap trap(d->dpy);
    for (Window w : d->topLevels()) {
        if (d->windowClass(w) == wanted)
            return w;
    }
    return 0;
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
    QString text = caption(window);
    if (text.size() > limit - 1) {
        text.truncate(limit - 1);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

Activation X11WindowSystem::activate(const QString& caption) { return d->activate(caption); }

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
    if (d->clipboard.running())
        d->clipboard.release();
    XSetSelectionOwner(d->dpy, d->atoms.clipboard, 0, CurrentTime);
    XSync(d->dpy, False);
}

bool X11WindowSystem::setClipboardText(const QString& text)
{
    if (!d->alive())
        return false;
    if (!d->clipboard.running() && !d->clipboard.start())
        return false;
    return d->clipboard.own(text.toUtf8());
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

std::unique_ptr<WindowSystem> createX11WindowSystem()
{
    return std::make_unique<X11WindowSystem>();
}

} // namespace platform

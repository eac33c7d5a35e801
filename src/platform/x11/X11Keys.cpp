// The X11 key player: keystroke strings delivered key by key with XTest, each
// key followed by the double ping that shows the target has handled it.
#include "X11Impl.h"

#include <QThread>

namespace platform {

bool X11WindowSystem::Impl::ownWindow(Window w)
{
    QVector<long> pid = readLongs(dpy, w, atoms.netWmPid);
    return !pid.isEmpty() && pid[0] == long(QCoreApplication::applicationPid());
}

void X11WindowSystem::Impl::noteEvent(const XEvent& ev)
{
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == watched && watched)
        watchedDestroyed = true;
    if (ev.type == MapNotify && ev.xmap.event == root && !ev.xmap.override_redirect)
        newlyMapped.push_back(ev.xmap.window);
    // Tiny windows are helpers (a clipboard requestor), not dialogs to wait for.
    if (ev.type == CreateNotify && ev.xcreatewindow.parent == root
        && !ev.xcreatewindow.override_redirect
        && (ev.xcreatewindow.width > 3 || ev.xcreatewindow.height > 3))
        newlyCreated.push_back(ev.xcreatewindow.window);
    if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(const_cast<XMappingEvent*>(&ev.xmapping));
        loadKeymap();
    }
}

void X11WindowSystem::Impl::watchRoot(bool on)
{
    // The ping's echo comes back on the root window with the mask
    // SubstructureNotify | SubstructureRedirect (Qt 6.4 uses StructureNotify);
    // selecting both notify masks catches either.
    XSelectInput(dpy, root, on ? (SubstructureNotifyMask | StructureNotifyMask) : NoEventMask);
}

void X11WindowSystem::Impl::watchTarget(Window w)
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

bool X11WindowSystem::Impl::answersPing(Window w)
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

X11WindowSystem::Impl::PingResult X11WindowSystem::Impl::ping(Window target)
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

void X11WindowSystem::Impl::loadKeymap()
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

bool X11WindowSystem::Impl::lookup(KeySym sym, KeyCode& code, bool& shift)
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

bool X11WindowSystem::Impl::borrow(KeySym sym, KeyCode& code)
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

KeySym X11WindowSystem::Impl::keysymOf(const KeyEvent& e)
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

bool X11WindowSystem::Impl::grabbedElsewhere(const Stroke& s)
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

void X11WindowSystem::Impl::awaitWindowManagerAction()
{
    if (tracing())
        fprintf(stderr, "x11: the key is bound by another client; waiting for its effect\n");
    pump(WindowManagerActionMs, [this](const XEvent&) {
        return watchedDestroyed || !newlyCreated.empty() || !newlyMapped.empty();
    });
}

unsigned X11WindowSystem::Impl::modifierMaskOf(KeyCode code)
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

bool X11WindowSystem::Impl::modifierCode(KeySym sym, KeyCode& code)
{
    bool shift;
    return lookup(sym, code, shift) || borrow(sym, code);
}

bool X11WindowSystem::Impl::strokeFor(const KeyEvent& e, Stroke& s)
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

void X11WindowSystem::Impl::press(const Stroke& s)
{
    for (KeyCode m : s.held)
        XTestFakeKeyEvent(dpy, m, True, CurrentTime);
    XTestFakeKeyEvent(dpy, s.code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, s.code, False, CurrentTime);
    for (auto it = s.held.rbegin(); it != s.held.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
}

X11WindowSystem::Impl::PingResult X11WindowSystem::Impl::settle(Window target, bool pingable)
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

void X11WindowSystem::Impl::awaitFocusOfNewWindow()
{
    if (tracing())
        fprintf(stderr, "x11: %zu windows created, %zu mapped by the key\n", newlyCreated.size(),
            newlyMapped.size());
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
                    fprintf(stderr, "x11: focus reached the new window 0x%lx after %lld ms\n", *it,
                        clock.elapsed());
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

KeysResult X11WindowSystem::Impl::send(const QString& text)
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

} // namespace platform

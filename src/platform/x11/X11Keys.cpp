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
    switch (ev.type) {
    case CreateNotify:
        if (ev.xcreatewindow.parent != root || ev.xcreatewindow.override_redirect)
            break;
        // A window is created off the screen: it joins the top-level windows
        // when it is mapped, which counts then. Wine creates and destroys such
        // a window with every change of its clipboard.
        if (unmappedNewWindows.size() < MaxUnmappedNewWindows)
            unmappedNewWindows.insert(ev.xcreatewindow.window);
        else
            ++membershipChanges;
        // Tiny windows are helpers (a clipboard requestor), not dialogs to wait for.
        if (collectingNewWindows && (ev.xcreatewindow.width > 3 || ev.xcreatewindow.height > 3))
            newlyCreated.push_back(ev.xcreatewindow.window);
        break;
    case MapNotify:
        if (ev.xmap.override_redirect)
            break;
        ++membershipChanges;
        unmappedNewWindows.remove(ev.xmap.window);
        if (collectingNewWindows && ev.xmap.event == root)
            newlyMapped.push_back(ev.xmap.window);
        break;
    case UnmapNotify:
        ++membershipChanges;
        break;
    case ReparentNotify:
        ++membershipChanges;
        unmappedNewWindows.remove(ev.xreparent.window);
        break;
    case DestroyNotify:
        if (!unmappedNewWindows.remove(ev.xdestroywindow.window))
            ++membershipChanges;
        if (ev.xdestroywindow.window == watched && watched)
            watchedDestroyed = true;
        if (ev.xdestroywindow.window == wmCheckWindow && wmCheckWindow)
            wmRunning.reset();
        selectedMasks.remove(ev.xdestroywindow.window);
        break;
    case ConfigureNotify:
        if (ev.xconfigure.event == root && !ev.xconfigure.override_redirect)
            ++stackingChanges;
        break;
    case CirculateNotify:
        ++stackingChanges;
        break;
    case PropertyNotify:
        if (ev.xproperty.atom == atoms.wmName || ev.xproperty.atom == atoms.netWmName
            || ev.xproperty.atom == atoms.wmClass || ev.xproperty.atom == atoms.wmState
            || ev.xproperty.atom == atoms.netWmState)
            ++membershipChanges;
        if (ev.xproperty.window == root && ev.xproperty.atom == atoms.netSupportingWmCheck)
            wmRunning.reset();
        break;
    case MappingNotify:
        XRefreshKeyboardMapping(const_cast<XMappingEvent*>(&ev.xmapping));
        loadKeymap();
        break;
    default:
        break;
    }
}

void X11WindowSystem::Impl::watchRoot()
{
    // The ping's echo comes back on the root window with the mask
    // SubstructureNotify | SubstructureRedirect (Qt 6.4 uses StructureNotify);
    // selecting both notify masks catches either. The same events tell which
    // top-level windows come and go, and the root's properties which window
    // manager runs.
    watch(root, SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask);
}

void X11WindowSystem::Impl::watchTarget(Window w)
{
    watched = w;
    watchedDestroyed = false;
    watch(w, StructureNotifyMask);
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
    modifierMasks.clear();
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

unsigned long X11WindowSystem::Impl::testGrab(const Stroke& s)
{
    if (s.mask == 0)
        return 0;
    const unsigned long serial = NextRequest(dpy);
    XGrabKey(dpy, s.code, s.mask, root, False, GrabModeAsync, GrabModeAsync);
    // Releases our grab when it was ours; does nothing when it failed. The keys
    // that follow are processed after it.
    XUngrabKey(dpy, s.code, s.mask, root);
    return serial;
}

bool X11WindowSystem::Impl::grabbedElsewhere(unsigned long grabTest)
{
    return grabTest && requestFailed(grabTest, BadAccess);
}

void X11WindowSystem::Impl::awaitWindowManagerAction()
{
    if (tracing())
        fprintf(stderr, "x11: the key is bound by another client; waiting for its effect\n");
    auto acted
        = [this] { return watchedDestroyed || !newlyCreated.empty() || !newlyMapped.empty(); };
    if (!acted())
        pump(WindowManagerActionMs, [&](const XEvent&) { return acted(); });
}

unsigned X11WindowSystem::Impl::modifierMaskOf(KeyCode code)
{
    if (auto known = modifierMasks.constFind(code); known != modifierMasks.cend())
        return *known;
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
    mask = mask ? mask : Mod1Mask;
    modifierMasks.insert(code, mask);
    return mask;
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

X11WindowSystem::Impl::PingResult X11WindowSystem::Impl::settle(
    Window target, bool pingable, unsigned long grabTest)
{
    if (!pingable) {
        XSync(dpy, False);
        if (grabbedElsewhere(grabTest))
            awaitWindowManagerAction();
        pump(UnpingableWaitMs, [](const XEvent&) { return false; });
        return watchedDestroyed ? PingResult::Gone : PingResult::Answered;
    }
    PingResult r = ping(target);
    if (r != PingResult::Answered)
        return r;
    if (grabbedElsewhere(grabTest))
        awaitWindowManagerAction();
    if (!secondPing)
        return r;
    QThread::usleep(SecondPingPauseUs);
    return ping(target);
}

void X11WindowSystem::Impl::awaitFocusOfNewWindow(Window target, bool pingable)
{
    if (tracing())
        fprintf(stderr, "x11: %zu windows created, %zu mapped by the key\n", newlyCreated.size(),
            newlyMapped.size());
    std::vector<Window> waiting;
    QElapsedTimer clock;
    clock.start();
    // When the target answers a ping sent while its new windows are waited for,
    // it has done what the key made it do (it may take a while to build a file
    // dialog); a window of its that is still not on its way to the screen a
    // moment after that is a helper, not waited for. A window manager, which
    // puts a window on the screen only when it has framed it, is given longer.
    std::optional<qint64> targetIdleAt;
    const qint64 grace = windowManager() ? WindowManagerActionMs : UnmappedGraceMs;
    while (clock.elapsed() < NewWindowFocusMs && !connectionDead(dpy)) {
        // Windows that come up while we wait count as well: a program may
        // replace the window it created first.
        waiting.insert(waiting.end(), newlyMapped.begin(), newlyMapped.end());
        waiting.insert(waiting.end(), newlyCreated.begin(), newlyCreated.end());
        newlyMapped.clear();
        newlyCreated.clear();
        if (waiting.empty())
            return;
        const Window focus = inputFocus();
        const Window focusFrame = focus > PointerRoot ? frameOf(focus) : 0;
        bool unmanaged = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            XWindowAttributes a;
            ErrorTrap trap(dpy);
            const bool exists = XGetWindowAttributes(dpy, *it, &a) && !trap.failed();
            const Window frame = exists ? frameOf(*it) : 0;
            if (frame && frame == focusFrame) {
                if (tracing())
                    fprintf(stderr, "x11: focus reached the new window 0x%lx after %lld ms\n", *it,
                        clock.elapsed());
                return;
            }
            const bool managed = exists && (a.map_state != IsUnmapped || hasWmState(*it));
            const qint64 graceFrom = targetIdleAt.value_or(0);
            const bool graceOver
                = (targetIdleAt || !pingable) && clock.elapsed() - graceFrom > grace;
            if (!exists || (!managed && graceOver)) {
                it = waiting.erase(it);
            } else {
                unmanaged = unmanaged || !managed;
                ++it;
            }
        }
        if (unmanaged && pingable && !targetIdleAt) {
            if (ping(target) != PingResult::Answered)
                return;
            targetIdleAt = clock.elapsed();
            continue;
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
    // Caps Lock matters only to letters typed without Ctrl or Alt; the pointer
    // query, which gives the modifier state, is made only for those.
    capsLocked = false;
    for (const KeyEvent& e : parsed.events) {
        KeySym lower, upper;
        XConvertCase(keysymOf(e), &lower, &upper);
        if (e.key == Key::Character && !(e.modifiers & (CtrlModifier | AltModifier))
            && lower != upper) {
            Window r, child;
            int rx, ry, wx, wy;
            unsigned mask = 0;
            XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
            capsLocked = mask & LockMask;
            break;
        }
    }
    std::vector<Stroke> strokes;
    for (const KeyEvent& e : parsed.events) {
        Stroke s;
        if (!strokeFor(e, s))
            return KeysResult::NotDelivered;
        strokes.push_back(s);
    }

    ErrorTrap trap(dpy);
    KeysResult result = KeysResult::Delivered;
    for (size_t i = 0; i < strokes.size(); ++i) {
        // One round trip when the same window keeps the focus: the events read
        // with its answer say whether the window tree changed meanwhile.
        const FocusOwner* owner = currentFocusOwner();
        const Window target = owner ? owner->topLevel : 0;
        if (tracing())
            fprintf(stderr, "x11: key %zu to 0x%lx\n", i, target);
        if (!target) {
            result = KeysResult::NotDelivered;
            break;
        }
        watchTarget(target);
        const bool pingable = owner->pingable;
        ownTarget = owner->own;
        lastKeysTarget = target;
        if (connectionDead(dpy)) {
            result = KeysResult::NotDelivered;
            break;
        }
        // Windows that come up from here on are this key's doing.
        newlyMapped.clear();
        newlyCreated.clear();
        collectingNewWindows = true;
        const unsigned long grabTest = testGrab(strokes[i]);
        notePasteKeys();
        press(strokes[i]);
        PingResult r = settle(target, pingable, grabTest);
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
        awaitFocusOfNewWindow(target, pingable);
    }
    collectingNewWindows = false;
    newlyMapped.clear();
    newlyCreated.clear();
    watched = 0;
    watchedDestroyed = false;
    ownTarget = false;
    return connectionDead(dpy) ? KeysResult::NotDelivered : result;
}

} // namespace platform

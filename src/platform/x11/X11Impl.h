#pragma once

// The state and inner routines of the X11 window system, shared by its source
// files: X11Desktop.cpp (windows, activation, clipboard reading, pointer),
// X11Keys.cpp (the key player) and X11WindowSystem.cpp (the public calls).
// Included only by the sources of this folder: it brings Xlib's headers.
#include "X11WindowSystem.h"

#include "X11Clipboard.h"
#include "platform/KeyNotation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>

#include <cstdio>
#include <optional>
#include <vector>

#include "X11Common.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace platform {

using namespace x11;

namespace x11 {

    // How long a target may take to answer a ping before it counts as hung.
    inline constexpr int PingTimeoutMs = 2000;
    // Targets that do not take part in the ping protocol get this long per key.
    inline constexpr int UnpingableWaitMs = 30;
    // How long a window opened by a key may take to get the focus; a client busy
    // with a long text took over half a second for its file dialog.
    inline constexpr int NewWindowFocusMs = 2000;
    // How long the action of a key that the window manager took may take to show.
    inline constexpr int WindowManagerActionMs = 1000;
    // How long a window created by a key may stay off the screen before it counts
    // as one that is not meant to be shown.
    inline constexpr int UnmappedGraceMs = 300;
    // How long an activation may take with a window manager.
    inline constexpr int ActivationTimeoutMs = 1500;
    // How long the owner of the clipboard may take to hand its text over.
    inline constexpr int SelectionTimeoutMs = 2000;

    // POSTLYNE_X11_TRACE=1 writes what the key player waits for to stderr.
    inline bool tracing()
    {
        static const bool on = qEnvironmentVariableIsSet("POSTLYNE_X11_TRACE");
        return on;
    }

    inline constexpr long WithdrawnStateValue = 0;
    inline constexpr long IconicStateValue = 3;

} // namespace x11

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

    bool connect();

    bool alive() { return connect(); }

    // ---- Windows

    bool hasWmState(Window w, long* state = nullptr);

    // The client window inside a window manager's frame: the one that carries WM_STATE.
    Window clientIn(Window frame, int depth);

    // The programs' top-level windows, top-most first: clients of a window
    // manager with WM_STATE Normal or Iconic, or, without one, mapped windows.
    std::vector<Window> topLevels();

    QByteArray windowClass(Window w);

    QString caption(Window w);

    bool windowManager();

    bool iconic(Window w);

    // The top-level window (below the root) that holds w, and the client in it.
    Window frameOf(Window w);

    Window clientOf(Window w);

    // The top-level window that has the keyboard focus now; 0 when none does.
    Window focusedTopLevel();

    // Whether the focus is in the target or in a dialog that belongs to it (a
    // window manager hands the focus on to the target's modal dialog).
    bool focusInside(Window target);

    // ---- Events

    // Reads the connection's events for up to timeoutMs; returns as soon as
    // `done` accepts one. Every event also goes through noteEvent().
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
    bool ownWindow(Window w);
    bool ownTarget = false;

    // While keys are sent: top-level windows created or mapped, and whether the
    // target is destroyed.
    Window watched = 0;
    bool watchedDestroyed = false;
    std::vector<Window> newlyMapped;
    std::vector<Window> newlyCreated;

    void noteEvent(const XEvent& ev);

    void watchRoot(bool on);

    void watchTarget(Window w);

    bool answersPing(Window w);

    enum class PingResult { Answered, Gone, Hung };

    PingResult ping(Window target);

    // ---- Keys

    void loadKeymap();

    // The keycode that types the keysym, and whether it needs Shift for it.
    bool lookup(KeySym sym, KeyCode& code, bool& shift);

    // Lends a spare keycode to a keysym that the keyboard does not have (a
    // character of another alphabet, F13), on both of its levels.
    bool borrow(KeySym sym, KeyCode& code);

    static KeySym keysymOf(const KeyEvent& e);

    bool capsLocked = false;

    struct Stroke {
        KeyCode code = 0;
        std::vector<KeyCode> held; // modifiers, in the order they go down
        unsigned mask = 0; // the same modifiers as a core modifier mask
    };

    // Whether another client (a window manager's key binding) has grabbed the
    // key: then the key reaches that client, not the target, and what it does
    // (a close request for Alt+F4) comes to the target later.
    bool grabbedElsewhere(const Stroke& s);

    // After a key that a window manager took: wait a moment for the window its
    // action makes the target open (a confirmation), or for the target to go.
    void awaitWindowManagerAction();

    // The core modifier (Mod1 for Alt on most keyboards) that a keycode sets.
    unsigned modifierMaskOf(KeyCode code);

    bool modifierCode(KeySym sym, KeyCode& code);

    bool strokeFor(const KeyEvent& e, Stroke& s);

    void press(const Stroke& s);

    // Waits until the target has handled every key sent so far: a first ping
    // proves that it has read them, a second one after a pause that its widgets
    // have acted on them.
    PingResult settle(Window target, bool pingable);

    // A key that opened a window (a dialog, a confirmation) is followed by a wait
    // until that window has the focus, so that the next key reaches it. With a
    // window manager the window appears only after the manager has framed it,
    // which can be after the target answered the pings: so windows the target
    // created count too, as long as they are on their way to the screen.
    void awaitFocusOfNewWindow();

    KeysResult send(const QString& text);

    // ---- Activation

    Window findByCaption(const QString& wanted);

    Activation activate(const QString& wanted);

    Activation activateWindow(Window w);

    // ---- Clipboard

    QString readClipboard();

    bool convert(Atom target, QByteArray& out);

    // ---- Pointer

    QPoint clamped(int x, int y) const;

    void dropBarriers();
};

} // namespace platform

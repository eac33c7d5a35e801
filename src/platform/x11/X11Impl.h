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
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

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
    // How long a window created by a key may stay off the screen, once its
    // program is idle again, before it counts as one that is not meant to be shown.
    inline constexpr int UnmappedGraceMs = 300;
    // How long an activation may take with a window manager.
    inline constexpr int ActivationTimeoutMs = 1500;
    // The pause between the two pings after a key. The first answer only shows
    // that the target has read the key; the second one must be read in a later
    // pass of the target over its events, after the key has been handled. The
    // pause gives the processor to the target so that it can finish the pass it
    // answered the first ping in. On a loaded two-core machine with a window
    // manager, no pause let 14 keys in 3,000 be handled late, 50 us 6 in 3,000,
    // 200 us 2 in 16,000 and 1 ms none in 16,000 at five times the cost. The
    // clipboard's hand-over (ownTextAwaitsPaste) covers the late paste.
    inline constexpr int SecondPingPauseUs = 200;
    // How long the owner of the clipboard may take to hand its text over.
    inline constexpr int SelectionTimeoutMs = 2000;
    // How long a text of ours stays on the clipboard for the paste it was placed
    // for, when a new text is to replace it.
    inline constexpr int PasteHandoffMs = 500;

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
    // Whether a key needs the second ping (see settle()).
    bool secondPing = true;

    // ---- What the desktop shows
    //
    // The root window's events and those of the top-level windows stay selected
    // for as long as the connection lives, so that what was read of the window
    // tree is known to hold until an event says otherwise; reading it again
    // costs a round trip per window.

    // Counts the events that may change which top-level windows there are and
    // what their class, caption and state are: windows mapped, unmapped,
    // destroyed or reparented, and those properties changed (the state of a
    // window being minimised changes before it leaves the screen).
    quint64 membershipChanges = 0;
    // Top-level windows created since the connection was opened that have never
    // been mapped or reparented: their coming and going changes nothing that
    // was read. Bounded, so that a program that leaves many such windows costs
    // only some extra readings.
    QSet<Window> unmappedNewWindows;
    static constexpr qsizetype MaxUnmappedNewWindows = 4096;
    // Counts the events of top-level windows changing places or sizes.
    quint64 stackingChanges = 0;

    struct TopLevel {
        Window window = 0;
        QByteArray windowClass;
        QString caption;
    };
    // The programs' top-level windows, top-most first, as last read, and the
    // counts of changes they were read at.
    struct Snapshot {
        std::vector<TopLevel> windows;
        quint64 membership = ~quint64(0);
        quint64 stacking = ~quint64(0);
    } snapshot;

    // The event masks this connection selected on windows other than its own.
    QHash<Window, long> selectedMasks;
    void watch(Window w, long mask);

    // Reads the events that have arrived, without waiting for more.
    void drainEvents();
    // One round trip: afterwards every event the server sent before it has been read.
    void catchUp();

    // The top-most top-level window that `matches` accepts; 0 when none. The
    // windows are read again when one may have changed: when one came, went or
    // was renamed, and, if more than one window matches, when the stacking
    // order changed. With ReadAgain::No an outdated list gives 0 instead.
    enum class ReadAgain { No, Yes };
    template <typename Matches> Window lookUp(Matches matches, ReadAgain readAgain)
    {
        if (snapshot.membership == membershipChanges) {
            Window first = 0;
            int count = 0;
            for (const TopLevel& t : snapshot.windows) {
                if (matches(t) && count++ == 0)
                    first = t.window;
            }
            if (count <= 1 || snapshot.stacking == stackingChanges)
                return first;
        }
        if (readAgain == ReadAgain::No)
            return 0;
        readTopLevels();
        for (const TopLevel& t : snapshot.windows) {
            if (matches(t))
                return t.window;
        }
        return 0;
    }
    void readTopLevels();
    static bool captionMatches(const QString& caption, const QString& wanted);

    // Whether a window manager runs, as last found; reset when the root's
    // _NET_SUPPORTING_WM_CHECK changes or the window it names goes.
    std::optional<bool> wmRunning;
    Window wmCheckWindow = 0;

    // Reads the events that arrive between our calls in Qt's event loop, so that
    // they do not pile up while Postlyne is idle; not while pump() itself runs
    // the event loop and waits for one of them.
    std::unique_ptr<QSocketNotifier> eventReader;
    bool pumping = false;
    void readEventsBetweenCalls();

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
    bool checkForWindowManager();

    bool iconic(Window w);

    // The top-level window (below the root) that holds w, and the client in it.
    Window frameOf(Window w);

    Window clientOf(Window w);

    Window inputFocus();

    // The top-level window that has the keyboard focus now; 0 when none does.
    Window focusedTopLevel();
    // What the key player needs to know of the window that has the focus, kept
    // while the same window has it and no top-level window came or went.
    struct FocusOwner {
        Window focus = 0;
        Window topLevel = 0;
        bool pingable = false;
        bool own = false;
        quint64 membership = ~quint64(0);
    } focusOwner;
    const FocusOwner* currentFocusOwner();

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
                pumping = true;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                pumping = false;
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
    bool collectingNewWindows = false;
    std::vector<Window> newlyMapped;
    std::vector<Window> newlyCreated;
    // The window that took the last key sent.
    Window lastKeysTarget = 0;

    void noteEvent(const XEvent& ev);

    void watchRoot();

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

    // Tests whether another client (a window manager's key binding) has grabbed
    // the key: then the key reaches that client, not the target, and what it
    // does (a close request for Alt+F4) comes to the target later. The test is a
    // grab of our own that fails if another client holds one; its answer is
    // read with the first ping, without a round trip of its own. Returns the
    // serial to ask grabbedElsewhere() about; 0 for keys without modifiers.
    unsigned long testGrab(const Stroke& s);
    static bool grabbedElsewhere(unsigned long grabTest);

    // After a key that a window manager took: wait a moment for the window its
    // action makes the target open (a confirmation), or for the target to go.
    void awaitWindowManagerAction();

    // The core modifier (Mod1 for Alt on most keyboards) that a keycode sets.
    unsigned modifierMaskOf(KeyCode code);
    QHash<KeyCode, unsigned> modifierMasks; // emptied when the keyboard map changes

    bool modifierCode(KeySym sym, KeyCode& code);

    bool strokeFor(const KeyEvent& e, Stroke& s);

    void press(const Stroke& s);

    // Waits until the target has handled every key sent so far: a first ping
    // proves that it has read them, a second one after a pause that its widgets
    // have acted on them. A key another client grabbed (grabTest) is given time
    // for that client's action in between.
    PingResult settle(Window target, bool pingable, unsigned long grabTest = 0);

    // A key that opened a window (a dialog, a confirmation) is followed by a wait
    // until that window has the focus, so that the next key reaches it. With a
    // window manager the window appears only after the manager has framed it,
    // which can be after the target answered the pings: so windows the target
    // created count too, as long as they are on their way to the screen.
    void awaitFocusOfNewWindow(Window target, bool pingable);

    KeysResult send(const QString& text);

    // ---- Activation

    Activation activate(const QString& wanted);
    // `knownFocus`: the focus as just asked for, when the caller has it.
    Activation activateWindow(Window w, std::optional<Window> knownFocus = {});
    // Whether activating w, which has the focus `focus`, would change nothing.
    bool alreadyActive(Window w, Window focus);
    Activation activateAfterDialog(const QString& wanted, int timeoutMs);
    bool awaitLastKeysWindowGone(Window except, int timeoutMs);
    bool awaitHandled(Window w);
    // The stacking changes that our own topmost windows were last lifted at.
    quint64 ownWindowsLiftedAt = ~quint64(0);
    bool awaitFocusInside(Window w);
    bool onScreen(Window w);

    // ---- Clipboard

    // A text we placed on the clipboard is not replaced before the paste it was
    // placed for has taken it: the keys of a "(^V)" may be handled a moment after
    // the target answered the pings, and a paste of the next text in its place
    // would type a wrong letter. The paste is the first taking after the first
    // keys that followed the placing.
    bool ownTextAwaitsPaste = false;
    std::optional<quint64> takenBeforePasteKeys;
    void notePasteKeys();
    void awaitPasteOfOwnText();

    QString readClipboard();

    bool convert(Atom target, QByteArray& out);

    // ---- Pointer

    QPoint clamped(int x, int y) const;

    void dropBarriers();
};

} // namespace platform

#pragma once

#include "platform/ProgramRun.h"
#include "platform/WindowSystem.h"

#include <functional>
#include <memory>

// The window system of an X11 desktop, on Xlib with XTest and XFixes. Xlib's
// headers stay inside the .cpp files of this folder: their Bool, Status and None
// macros break Qt's headers.
namespace platform {

class X11WindowSystem : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;

    WindowHandle findWindow(const QString& windowClass) override;
    WindowHandle waitForWindow(const QString& windowClass, int timeoutMs) override;
    QString windowText(WindowHandle window, int limit) override;
    Activation activate(const QString& caption) override;
    Activation activateAfterDialog(const QString& caption, int timeoutMs) override;
    bool isIconic(WindowHandle window) override;
    bool windowRect(WindowHandle window, WindowRect& rect) override;
    void makeTopmost(QWidget* window) override;
    void placeOwnWindow(QWidget* window, QPoint topLeft) override;
    int startProgram(const QString& path) override;
    QString startProblem() override { return m_startProblem; }
    StartedProgram startedProgram() override;
    KeysResult sendKeys(const QString& keys) override;
    void clearClipboard() override;
    bool setClipboardText(const QString& text) override;
    QString clipboardText() override;
    bool clipboardHasText() override;
    void setCursorPos(int x, int y) override;
    QPoint cursorPos() override;
    bool clipCursor(const WindowRect& rect) override;
    void releaseCursorClip() override;

    // Also for the tests: whether a window manager runs on the display.
    bool windowManagerRunning();
    // The full caption as the desktop holds it (no limit).
    QString caption(WindowHandle window);
    // Activates a top-level window given by its X11 id, as activate() does the
    // one it finds by its caption; Failed when the window has gone.
    Activation activateWindow(WindowHandle window);
    // The two waits of activateAfterDialog, for a caller that finds and activates
    // the window its own way: until the top-level window that took the last keys
    // has left the screen, unless it is `except` (false when it stays longer
    // than timeoutMs); and until the window has handled everything sent to it so
    // far (false when it does not answer).
    bool awaitLastKeysWindowGone(WindowHandle except, int timeoutMs);
    bool awaitHandled(WindowHandle window);
    // For a caller that finds a window its own way and activates it often: from
    // now on, changes of the window's caption and state are noticed; gives the
    // desktop's count of changes to top-level windows (windows that come, go, are
    // renamed or change their state), to hand to stillActive().
    quint64 watchActivated(WindowHandle window);
    // Whether the window has the focus and no top-level window changed since
    // watchActivated() gave `since`: then activating it again changes nothing,
    // and it still has the caption it was found by. One round trip.
    bool stillActive(WindowHandle window, quint64 since);
    // A Qt program reads a key before its widgets handle it, so a key is proved
    // handled by a second ping after the first; a Wine program handles what it
    // has read before it answers a ping, and one ping does.
    void setOnePingProvesKeys(bool yes);
    // Keeps one of our own windows on top on a desktop without a window manager,
    // where nothing keeps a window on top by itself: raises it now and after
    // every activation of another window. The window is asked for each time: Qt
    // may give a widget a new native window when it shows it.
    void keepOwnWindowOnTop(std::function<WindowHandle()> window);
    // Looks, once the window manager has had time to act, whether one of our own
    // windows is where it was just moved to (`asked`: its frame's top-left
    // corner), and tells the user once when it is not. Only a place wholly on the
    // screen counts: window managers keep windows from leaving the screen. The
    // window is asked for at every look: Qt may give a widget a new native
    // window when it shows it.
    void watchPlacement(std::function<WindowHandle()> window, QPoint asked);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    void checkPlacement();
    std::unique_ptr<ProgramRun> m_started;
    QString m_startProblem;
};

} // namespace platform

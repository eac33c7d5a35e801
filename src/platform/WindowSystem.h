#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

// The window system as the client driver needs it: other programs' top-level
// windows, keystroke strings for the active window, the clipboard's plain text and
// the mouse pointer. Logic reaches them only through platform::windowSystem();
// tests install a recording double (tests/doubles/RecordingWindowSystem.h).
namespace platform {

// A top-level window of another program; 0 means none.
using WindowHandle = quint64;

// Screen pixels; right and bottom lie one pixel past the window, as the classic
// window rectangle has them.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const WindowRect&) const = default;
};

enum class Activation {
    Done,
    NoSuchCaption, // no top-level window has that caption (always so for an empty caption)
    Failed, // a window has it but could not be made active
};

enum class KeysResult {
    Delivered, // every key has been handled by the target before the call returned
    InvalidNotation, // the string breaks the keystroke notation; nothing was sent
    NotDelivered, // no display, the target hung or went away in the middle
};

// What became of the program that startProgram started last.
struct StartedProgram {
    enum class State {
        None, // nothing started yet
        Running,
        Ended,
    };
    State state = State::None;
    // Ended: how it ended, in words ("ended with exit code 3").
    QString howEnded;
    // Ended: its last lines on standard error (under Wine, Wine's error lines).
    QStringList lastErrorLines;
};

// The size of the buffer of the window-text query: a caption comes back with
// at most CaptionLimit - 1 characters.
inline constexpr int CaptionLimit = 256;

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The top-most top-level window whose class (the class part of its WM_CLASS)
    // is exactly windowClass; its caption plays no part.
    virtual WindowHandle findWindow(const QString& windowClass) = 0;
    // Waits up to timeoutMs for findWindow to give a window that carries a caption,
    // so that a program just started can be found; 0 when none appeared in time.
    virtual WindowHandle waitForWindow(const QString& windowClass, int timeoutMs) = 0;
    // The window's caption, cut to at most limit - 1 characters; empty for 0 or a
    // window that has gone.
    virtual QString windowText(WindowHandle window, int limit) = 0;
    // Makes the top-level window with exactly this caption the active window, and
    // restores it when the desktop can. A caption longer than CaptionLimit - 1
    // characters also answers to its first CaptionLimit - 1 characters, which is
    // all that windowText can give of it.
    virtual Activation activate(const QString& caption) = 0;
    // For the moment after keys that close a dialog (a file dialog's Enter): waits
    // up to timeoutMs until the window that took the last keys has left the screen,
    // then activates the window with this caption and waits until it has handled
    // everything sent to it so far, so that the next keys reach it and not the
    // closing dialog. When the last keys went to that window itself there is
    // nothing to wait for. Failed when the dialog stays.
    virtual Activation activateAfterDialog(const QString& caption, int timeoutMs) = 0;
    virtual bool isIconic(WindowHandle window) = 0;
    // The outer rectangle, the window manager's frame included; false when the
    // window has gone.
    virtual bool windowRect(WindowHandle window, WindowRect& rect) = 0;
    // Keeps one of our own windows above all others without moving or resizing it.
    virtual void makeTopmost(QWidget* window) = 0;
    // Moves one of our own top-level windows (its frame's top-left corner); the
    // desktop's backend tells the user once when the window manager puts it
    // elsewhere.
    virtual void placeOwnWindow(QWidget* window, QPoint topLeft);
    // Starts the program in its own directory, with no arguments and no shell.
    // Returns a classic error number: 0, 53 (no such file), 70 (not executable),
    // 75 (it could not be started).
    virtual int startProgram(const QString& path) = 0;
    // Why the last startProgram that did not return 0 failed, in words that name
    // the program; empty when it was started.
    virtual QString startProblem() { return {}; }
    virtual StartedProgram startedProgram() { return {}; }
    // How long a program just started may take to show its window: a Windows
    // program under a cold Wine server waits for Wine's services first.
    virtual int startLimitMs() { return NativeStartLimitMs; }
    static constexpr int NativeStartLimitMs = 15000;
    // Gets ready what a start of the client needs, without waiting for it (under
    // Wine: Postlyne's helper in the prefix, and with it Wine's server), so that
    // the client usually starts warm. True once it is ready; false while it is
    // still coming up, and when it could not be made ready (the start then says why).
    virtual bool prepareClient() { return true; }

    // Sends the keys to the active window and returns once it has handled them.
    virtual KeysResult sendKeys(const QString& keys) = 0;

    virtual void clearClipboard() = 0;
    // Places plain text on the clipboard and keeps serving it until another
    // program takes the clipboard over. False when there is no clipboard.
    virtual bool setClipboardText(const QString& text) = 0;
    // The clipboard's plain text; empty when it holds none.
    virtual QString clipboardText() = 0;
    virtual bool clipboardHasText() = 0;

    virtual void setCursorPos(int x, int y) = 0;
    virtual QPoint cursorPos() = 0;
    // Keeps the pointer inside the rectangle (right and bottom exclusive) until
    // releaseCursorClip; clicks still reach the windows under it.
    virtual bool clipCursor(const WindowRect& rect) = 0;
    virtual void releaseCursorClip() = 0;

    // A file's path as the client program names it, for a text typed into the
    // client (a Windows program under Wine sees "/home/jo/plan.txt" as
    // "Z:\home\jo\plan.txt"); the path itself for a program of this system.
    virtual QString clientFilePath(const QString& path) { return path; }
};

// The caption cut to at most limit - 1 characters, as the window-text query
// gives it; a character is never cut in half.
QString cutCaption(QString caption, int limit);

// Tells the window system where the client program is (its program file), for
// the choice of how its windows and clipboard are reached: a Windows program
// runs under Wine. Asked afresh whenever that choice is made, so that a changed
// setting takes effect at once; until one is installed the client is taken for
// a program of this desktop.
void setClientProgramLocator(std::function<QString()> locator);
QString clientProgram();

// The production backend: the desktop's window system (X11, and Wine for a Windows client),
// or one where every call fails when there is no display.
std::unique_ptr<WindowSystem> createDesktopWindowSystem();

WindowSystem& windowSystem();
// Installs a backend (tests: a double); nullptr goes back to the real one.
// Ownership stays with the caller.
void setWindowSystem(WindowSystem* windowSystem);

} // namespace platform

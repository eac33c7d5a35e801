#pragma once

#include "platform/WindowSystem.h"

#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// A scripted desktop for the tests of the client driver, which records every call made to it.
namespace platform {

// One top-level window of the scripted desktop.
struct ScriptedWindow {
    WindowHandle handle = 0;
    QString windowClass;
    QString caption;
    bool iconic = false;
    WindowRect rect;
};

// The window system double for the logic's tests. It holds a scripted set of
// windows (top-most first) and records every call in order in `calls`, one line
// each:
//   "find AOL Frame"           findWindow / "wait AOL Frame" waitForWindow
//   "text 7"                   windowText of window 7
//   "activate America Online"  activate
//   "after dialog America Online"  activateAfterDialog (it activates as activate does)
//   "iconic 7", "rect 7"       isIconic, windowRect
//   "topmost frmOnLine"        makeTopmost (the widget's objectName)
//   "start /opt/aol/waol.exe"  startProgram
//   "keys (^M)"                a delivered keystroke string ("keys refused ..." when
//                              the notation is broken, "keys failed ..." when not delivered)
//   "clear clipboard", "clipboard <text>", "read clipboard"
//   "cursor 320,240", "clip 0,0,640,480", "release clip"
// The lists below hold the same calls sorted by kind, for tests that look at one kind.
class RecordingWindowSystem : public WindowSystem {
public:
    WindowHandle findWindow(const QString& windowClass) override;
    WindowHandle waitForWindow(const QString& windowClass, int timeoutMs) override;
    QString windowText(WindowHandle window, int limit) override;
    Activation activate(const QString& caption) override;
    Activation activateAfterDialog(const QString& caption, int timeoutMs) override;
    bool isIconic(WindowHandle window) override;
    bool windowRect(WindowHandle window, WindowRect& rect) override;
    void makeTopmost(QWidget* window) override;
    int startProgram(const QString& path) override;
    QString startProblem() override { return startError ? startProblemText : QString(); }
    StartedProgram startedProgram() override { return program; }
    int startLimitMs() override { return startLimit; }
    bool prepareClient() override;
    KeysResult sendKeys(const QString& keys) override;
    void clearClipboard() override;
    bool setClipboardText(const QString& text) override;
    QString clipboardText() override;
    bool clipboardHasText() override;
    void setCursorPos(int x, int y) override;
    QPoint cursorPos() override;
    bool clipCursor(const WindowRect& rect) override;
    void releaseCursorClip() override;

    // The scripted window with this handle, or nullptr.
    ScriptedWindow* window(WindowHandle handle);

    // --- The desktop, as the test sets it up and as the calls leave it.
    QVector<ScriptedWindow> windows;
    WindowHandle active = 0;
    QString clipboard;
    QPoint cursor;
    std::optional<WindowRect> clip;

    // --- Scripting.
    // Added in front of `windows` by startProgram unless a window with its handle
    // exists already (a second start of the client brings the first one forward).
    std::optional<ScriptedWindow> windowOnStart;
    int startError = 0; // returned by startProgram; nothing is added when not 0
    QString startProblemText = QStringLiteral("The client program could not be started.");
    // The program of the last start: Running after a start that worked (Ended at
    // once for a second copy, which hands over to the client that runs); a test
    // ends it by setting Ended. Not recorded in `calls`.
    StartedProgram program;
    int startLimit = WindowSystem::NativeStartLimitMs;
    // prepareClient answers false this many times before it is ready.
    int preparePending = 0;
    int prepareCalls = 0;
    bool activationFails = false; // activate answers Failed where it would answer Done
    bool dialogStays = false; // activateAfterDialog answers Failed
    KeysResult keysResult = KeysResult::Delivered; // for every well-formed string
    QSet<QString> undeliverableKeys; // these strings answer NotDelivered
    // Runs after a delivered string, to play the target's reaction (for example
    // putting a letter on the clipboard after "(^A)(^C)").
    std::function<void(RecordingWindowSystem&, const QString& keys)> onKeys;
    std::function<void(RecordingWindowSystem&, const QString& program)> onStart;

    // --- What was asked of it.
    QStringList calls;
    QStringList keys; // delivered strings only
    QStringList activations; // captions asked for
    QStringList clipboardTexts; // texts placed on the clipboard
    QStringList pointerCalls; // "cursor ...", "clip ...", "release clip"
    QStringList started; // programs started

private:
    Activation activateScripted(const QString& caption);
};

} // namespace platform

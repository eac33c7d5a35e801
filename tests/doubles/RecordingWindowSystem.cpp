/*
 * Plays a desktop from a list of scripted windows and logs calls as lines of text, so a test can
 * set the answers beforehand and check the order afterwards. Searches walk `windows` from the
 * front and the first match wins. Starting a program, sending keys and using the clipboard change
 * the scripted state, and the onStart and onKeys hooks let a test change it further in reply. No
 * call waits: the unnamed int arguments have no effect.
 */
#include "RecordingWindowSystem.h"

#include "platform/ErrorNumbers.h"
#include "platform/KeyNotation.h"

#include <QWidget>

namespace platform {

namespace {

    QString rectText(const WindowRect& r)
    {
        return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
    }

} // namespace

ScriptedWindow* RecordingWindowSystem::window(WindowHandle handle)
{
    // 0 stands for no window and is refused even if a scripted window carries it. The pointer
    // returned below leads into `windows` and holds only until that list changes.
    if (handle == 0)
        return nullptr;
    for (ScriptedWindow& w : windows) {
        if (w.handle == handle)
            return &w;
    }
    return nullptr;
}

WindowHandle RecordingWindowSystem::findWindow(const QString& windowClass)
{
    calls << QStringLiteral("find ") + windowClass;
    for (const ScriptedWindow& w : windows) {
        if (w.windowClass == windowClass)
            return w.handle;
    }
    return 0;
}

WindowHandle RecordingWindowSystem::waitForWindow(const QString& windowClass, int)
{
    calls << QStringLiteral("wait ") + windowClass;
    for (const ScriptedWindow& w : windows) {
        // The first window of the class decides: without a caption it gives 0, and later ones of
        // that class are not looked at.
        if (w.windowClass == windowClass)
            return w.caption.isEmpty() ? 0 : w.handle;
    }
    return 0;
}

QString RecordingWindowSystem::windowText(WindowHandle handle, int limit)
{
    calls << QStringLiteral("text %1").arg(handle);
    ScriptedWindow* w = window(handle);
    // One place of the limit is not used for text: 5 gives at most 4 characters, and 1 or less
    // gives none.
    if (!w || limit <= 1)
        return {};
    return w->caption.left(limit - 1);
}

Activation RecordingWindowSystem::activate(const QString& caption)
{
    calls << QStringLiteral("activate ") + caption;
    // Only these calls are listed here; activateAfterDialog() adds to `calls` alone.
    activations << caption;
    return activateScripted(caption);
}

Activation RecordingWindowSystem::activateAfterDialog(const QString& caption, int)
{
    calls << QStringLiteral("after dialog ") + caption;
    return dialogStays ? Activation::Failed : activateScripted(caption);
}

Activation RecordingWindowSystem::activateScripted(const QString& caption)
{
    if (caption.isEmpty())
        return Activation::NoSuchCaption;
    for (const ScriptedWindow& w : windows) {
        // A caption of CaptionLimit - 1 characters may have been cut by windowText(), so the
        // beginning is enough for a match. Any other length must match in full.
        if (w.caption == caption
            || (caption.size() == CaptionLimit - 1 && w.caption.startsWith(caption))) {
            // Tested after the match, so an unknown caption gives NoSuchCaption even when
            // activationFails is set.
            if (activationFails)
                return Activation::Failed;
            active = w.handle;
            return Activation::Done;
        }
    }
    return Activation::NoSuchCaption;
}

bool RecordingWindowSystem::isIconic(WindowHandle handle)
{
    calls << QStringLiteral("iconic %1").arg(handle);
    ScriptedWindow* w = window(handle);
    return w && w->iconic;
}

bool RecordingWindowSystem::windowRect(WindowHandle handle, WindowRect& rect)
{
    calls << QStringLiteral("rect %1").arg(handle);
    ScriptedWindow* w = window(handle);
    if (!w)
        return false;
    rect = w->rect;
    return true;
}

void RecordingWindowSystem::makeTopmost(QWidget* widget)
{
    calls << QStringLiteral("topmost ") + (widget ? widget->objectName() : QString());
}

int RecordingWindowSystem::startProgram(const QString& path)
{
    calls << QStringLiteral("start ") + path;
    // Noted before the error is looked at, so failed starts are listed too. An error leaves the
    // windows and `program` as they were and skips the hook.
    started << path;
    if (startError != ErrNone)
        return startError;
    // A second copy of a client that runs hands over to it and ends.
    const bool second
        = windowOnStart ? window(windowOnStart->handle) != nullptr : !windows.isEmpty();
    // `second` has to be settled before the window is added below; after that, a first start would
    // look like a second one.
    program = second ? StartedProgram { StartedProgram::State::Ended,
        QStringLiteral("ended with exit code 0"), {} }
                     : StartedProgram { StartedProgram::State::Running, {}, {} };
    // Put in front, so a search by class finds it before older windows. A second start adds no
    // duplicate.
    if (windowOnStart && !window(windowOnStart->handle))
        windows.prepend(*windowOnStart);
    // Runs last, so the hook sees the new window and `program` and can change both.
    if (onStart)
        onStart(*this, path);
    return ErrNone;
}

bool RecordingWindowSystem::prepareClient()
{
    ++prepareCalls;
    // Counts down: with 2, the first two calls give false and the third gives true.
    if (preparePending > 0) {
        --preparePending;
        return false;
    }
    return true;
}

KeysResult RecordingWindowSystem::sendKeys(const QString& text)
{
    // The notation is checked before the scripted results, so a malformed text gives
    // InvalidNotation whatever they say.
    if (!parseKeystrokes(text).ok()) {
        calls << QStringLiteral("keys refused ") + text;
        return KeysResult::InvalidNotation;
    }
    // A text in undeliverableKeys fails even when keysResult is Delivered. `keys` gets only what
    // was delivered, while `calls` shows the failures too.
    KeysResult result = undeliverableKeys.contains(text) ? KeysResult::NotDelivered : keysResult;
    if (result != KeysResult::Delivered) {
        calls << QStringLiteral("keys failed ") + text;
        return result;
    }
    calls << QStringLiteral("keys ") + text;
    keys << text;
    if (onKeys)
        onKeys(*this, text);
    return KeysResult::Delivered;
}

void RecordingWindowSystem::clearClipboard()
{
    calls << QStringLiteral("clear clipboard");
    clipboard.clear();
}

bool RecordingWindowSystem::setClipboardText(const QString& text)
{
    calls << QStringLiteral("clipboard ") + text;
    // Keeps the texts set so far, also after clearClipboard() has emptied `clipboard`.
    clipboardTexts << text;
    clipboard = text;
    return true;
}

QString RecordingWindowSystem::clipboardText()
{
    calls << QStringLiteral("read clipboard");
    return clipboard;
}

bool RecordingWindowSystem::clipboardHasText()
{
    // The same line as in clipboardText(), so the log does not tell the two apart.
    calls << QStringLiteral("read clipboard");
    return !clipboard.isEmpty();
}

void RecordingWindowSystem::setCursorPos(int x, int y)
{
    QString line = QStringLiteral("cursor %1,%2").arg(x).arg(y);
    calls << line;
    pointerCalls << line;
    cursor = QPoint(x, y);
    if (clip) {
        // The right and bottom edges lie outside the clip: between 0 and 100, an x of 150 becomes
        // 99. The log keeps the position asked for.
        cursor.setX(qBound(clip->left, x, clip->right - 1));
        cursor.setY(qBound(clip->top, y, clip->bottom - 1));
    }
}

QPoint RecordingWindowSystem::cursorPos() { return cursor; }

bool RecordingWindowSystem::clipCursor(const WindowRect& rect)
{
    QString line = QStringLiteral("clip ") + rectText(rect);
    calls << line;
    pointerCalls << line;
    // Bounds later moves only; the cursor stays where it is, even outside the rectangle.
    clip = rect;
    return true;
}

void RecordingWindowSystem::releaseCursorClip()
{
    calls << QStringLiteral("release clip");
    pointerCalls << QStringLiteral("release clip");
    clip.reset();
}

} // namespace platform

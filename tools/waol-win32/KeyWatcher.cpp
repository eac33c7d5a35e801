#include "KeyWatcher.h"

#include "Clipboard.h"
#include "ComposeWindow.h"
#include "EventLog.h"
#include "Frame.h"
#include "KeyNames.h"
#include "MailWindows.h"

#include <windows.h>

namespace waol {

namespace {

    // True while the client's own message loop takes a message; false while a
    // menu, a message box or the file dialog runs a loop of its own.
    bool g_mainLoop = false;

    // The transition bit of a key's data: set when the key goes up.
    constexpr LPARAM KeyReleased = LPARAM(1) << 31;

    bool pressed(WPARAM virtualKey, const Modifiers& held, WPARAM key, bool ctrl, bool shift)
    {
        return virtualKey == key && held.ctrl == ctrl && held.shift == shift && !held.alt;
    }

    // The standard keys of the desktop for these commands.
    bool isPaste(WPARAM virtualKey, const Modifiers& held)
    {
        return pressed(virtualKey, held, 'V', true, false)
            || pressed(virtualKey, held, VK_INSERT, false, true);
    }
    bool isCopy(WPARAM virtualKey, const Modifiers& held)
    {
        return pressed(virtualKey, held, 'C', true, false)
            || pressed(virtualKey, held, VK_INSERT, true, false);
    }
    bool isSelectAll(WPARAM virtualKey, const Modifiers& held)
    {
        return pressed(virtualKey, held, 'A', true, false);
    }

    // A key the user (or the driver) pressed. Not so: the Enter a menu posts to
    // itself to open the item chosen by its access key (its repeat count is 0),
    // and the lock keys Wine presses by itself to bring its lock state in step
    // with X11's before the next key.
    bool fromKeyboard(WPARAM virtualKey, LPARAM keyData)
    {
        if ((keyData & 0xFFFF) == 0)
            return false;
        return virtualKey != VK_NUMLOCK && virtualKey != VK_CAPITAL && virtualKey != VK_SCROLL;
    }

    // The field a paste went to, by the name the Qt stand-in's log gives it.
    std::wstring focusName(HWND focus)
    {
        if (MdiChild* child = MdiChild::containing(focus))
            return child->controlName(focus);
        // The stand-in's only dialog with a text field is the file dialog; the
        // Qt stand-in's file dialog calls its field so.
        wchar_t cls[16];
        if (focus && GetAncestor(focus, GA_ROOT) != frame().hwnd() && GetClassNameW(focus, cls, 16)
            && lstrcmpiW(cls, L"Edit") == 0)
            return L"fileNameEdit";
        return {};
    }

    void logPaste(HWND focus, const std::wstring& text)
    {
        logEvent(L"paste " + focusName(focus), text);
    }

    // Called for the keys only, as they are taken from the queue: a hook on
    // every message taken would cost Wine three requests to its server for
    // each message, paints and timers included.
    LRESULT CALLBACK watchKey(int code, WPARAM virtualKey, LPARAM keyData)
    {
        const bool keyDown = !(keyData & KeyReleased);
        if (code == HC_ACTION && keyDown && !isModifierKey(virtualKey)
            && fromKeyboard(virtualKey, keyData)) {
            const Modifiers held = Modifiers::now();
            const std::wstring name = keyName(virtualKey, keyData, held);
            if (!name.empty())
                logEvent(L"key", name);
            // Inside a dialog the dialog pastes by itself; only the log is ours.
            if (!g_mainLoop && isPaste(virtualKey, held))
                logPaste(GetFocus(), clipboardText(frame().hwnd()));
        }
        return CallNextHookEx(nullptr, code, virtualKey, keyData);
    }

    // The client's own meaning of a key taken by its message loop; true when the
    // key was used up.
    bool handleClientKey(const MSG& msg)
    {
        if (msg.message != WM_KEYDOWN)
            return false;
        MdiChild* active = frame().activeDocument();
        const HWND focus = GetFocus();
        const Modifiers held = Modifiers::now();
        if (isPaste(msg.wParam, held)) {
            const std::wstring text = clipboardText(frame().hwnd());
            auto* compose = dynamic_cast<ComposeWindow*>(active);
            if (compose && compose->contains(focus) && compose->pasteIntoFocusedField(text))
                return true;
            logPaste(focus, text);
            return false;
        }
        if (auto* read = dynamic_cast<ReadWindow*>(active)) {
            if (isSelectAll(msg.wParam, held)) {
                read->selectWholeText();
                return true;
            }
            if (isCopy(msg.wParam, held)) {
                setClipboardText(frame().hwnd(), read->documentText());
                logEvent(L"copy", read->documentText());
                return true;
            }
        }
        MdiChild* child = MdiChild::containing(focus);
        return child && child->handleKey(msg, held);
    }

} // namespace

void watchKeys() { SetWindowsHookExW(WH_KEYBOARD, &watchKey, nullptr, GetCurrentThreadId()); }

int runMessageLoop()
{
    MSG msg = {};
    for (;;) {
        g_mainLoop = true;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        g_mainLoop = false;
        if (got <= 0)
            break;
        if (handleClientKey(msg) || frame().translateAccelerator(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

} // namespace waol

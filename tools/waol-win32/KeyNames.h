#pragma once

#include <windows.h>

#include <string>

namespace waol {

// The modifier keys held, as the thread's key state has them while a key message
// is taken from the queue. Read in one call: under Wine every GetKeyState is a
// request to its server.
struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    static Modifiers now();
};

// Shift, Ctrl, Alt and the Windows keys, which the log names only with another key.
bool isModifierKey(WPARAM virtualKey);

// The name the Qt stand-in's event log gives a key press ("Tab", "Ctrl+M",
// "Alt+F4", "Shift+C", "Num+Enter"): its modifiers in the order Ctrl, Alt, Shift,
// Num, then the key as Qt names it on X11, a character key by the character it
// types with Shift alone, in capitals. Empty for a modifier pressed alone.
std::wstring keyName(WPARAM virtualKey, LPARAM keyData, const Modifiers& held);

} // namespace waol

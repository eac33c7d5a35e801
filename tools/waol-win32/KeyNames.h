#pragma once

#include <windows.h>

#include <string>

namespace waol {

// The name the Qt stand-in's event log gives a key press ("Tab", "Ctrl+M",
// "Alt+F4", "Shift+C", "Num+Enter"): its modifiers in the order Ctrl, Alt, Shift,
// Num, then the key as Qt names it on X11, a character key by the character it
// types with Shift alone, in capitals. Empty for a modifier pressed alone. The
// modifiers are read from the thread's key state, so this is asked while the
// key message is being taken from the queue.
std::wstring keyName(WPARAM virtualKey, LPARAM keyData);

} // namespace waol

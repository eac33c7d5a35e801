#include "KeyNames.h"

#include <cwchar>

namespace waol {

namespace {

    // The keys on both the keypad and the editing block arrive from the editing
    // block with the extended flag, from the keypad without.
    bool editingKey(WPARAM vk)
    {
        switch (vk) {
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_CLEAR:
            return true;
        default:
            return false;
        }
    }

    const wchar_t* namedKey(WPARAM vk, bool shift)
    {
        switch (vk) {
        case VK_TAB:
            // X11 turns Shift+Tab into its own key, which Qt calls Backtab.
            return shift ? L"Backtab" : L"Tab";
        case VK_RETURN:
            return L"Return";
        case VK_SPACE:
            return L"Space";
        case VK_ESCAPE:
            return L"Esc";
        case VK_BACK:
            return L"Backspace";
        case VK_INSERT:
            return L"Ins";
        case VK_DELETE:
            return L"Del";
        case VK_HOME:
            return L"Home";
        case VK_END:
            return L"End";
        case VK_PRIOR:
            return L"PgUp";
        case VK_NEXT:
            return L"PgDown";
        case VK_LEFT:
            return L"Left";
        case VK_UP:
            return L"Up";
        case VK_RIGHT:
            return L"Right";
        case VK_DOWN:
            return L"Down";
        case VK_CLEAR:
            return L"Clear";
        case VK_PAUSE:
            return L"Pause";
        case VK_SNAPSHOT:
            return L"Print";
        case VK_CAPITAL:
            return L"CapsLock";
        case VK_NUMLOCK:
            return L"NumLock";
        case VK_SCROLL:
            return L"ScrollLock";
        case VK_APPS:
            return L"Menu";
        case VK_HELP:
            return L"Help";
        case VK_MULTIPLY:
            return L"*";
        case VK_ADD:
            return L"+";
        case VK_SUBTRACT:
            return L"-";
        case VK_DECIMAL:
            return L".";
        case VK_DIVIDE:
            return L"/";
        default:
            return nullptr;
        }
    }

    bool keypadKey(WPARAM vk, LPARAM keyData)
    {
        const bool extended = keyData & (1 << 24);
        if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE)
            return true;
        if (vk == VK_RETURN)
            return extended;
        return editingKey(vk) && !extended;
    }

    // The character the key types with Shift alone (or nothing), in capitals.
    std::wstring characterOf(WPARAM vk, LPARAM keyData, bool shift)
    {
        if ((vk >= 'A' && vk <= 'Z') || (!shift && vk >= '0' && vk <= '9'))
            return std::wstring(1, wchar_t(vk));
        if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
            return std::wstring(1, wchar_t(L'0' + (vk - VK_NUMPAD0)));
        const UINT plain = MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_CHAR);
        if (plain == 0)
            return {};
        wchar_t c = wchar_t(plain & 0xFFFF);
        // A dead key is named by its plain character: asking for more would
        // change the state of the dead key for the character that follows.
        if (shift && !(plain & 0x80000000u)) {
            BYTE state[256] = {};
            state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
            wchar_t typed[8];
            const UINT scan = (keyData >> 16) & 0xFF;
            if (ToUnicode(UINT(vk), scan, state, typed, 8, 0x4) == 1)
                c = typed[0];
        }
        wchar_t upper[2] = { c, 0 };
        CharUpperBuffW(upper, 1);
        return std::wstring(1, upper[0]);
    }

} // namespace

Modifiers Modifiers::now()
{
    BYTE state[256] = {};
    GetKeyboardState(state);
    auto down = [&](int key) { return (state[key] & 0x80) != 0; };
    return { down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU) };
}

bool isModifierKey(WPARAM vk)
{
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

std::wstring keyName(WPARAM vk, LPARAM keyData, const Modifiers& held)
{
    if (isModifierKey(vk))
        return {};
    const bool shift = held.shift;
    std::wstring key;
    if (vk >= VK_F1 && vk <= VK_F24) {
        wchar_t f[8];
        swprintf(f, 8, L"F%d", int(vk - VK_F1 + 1));
        key = f;
    } else if (const wchar_t* name = namedKey(vk, shift)) {
        key = name;
    } else {
        key = characterOf(vk, keyData, shift);
    }
    if (key.empty())
        return {};
    std::wstring out;
    if (held.ctrl)
        out += L"Ctrl+";
    // Alt held for a system key shows in the key data as well as in the key state.
    if (held.alt || (keyData & (1 << 29)))
        out += L"Alt+";
    if (shift)
        out += L"Shift+";
    if (keypadKey(vk, keyData)) {
        out += L"Num+";
        if (vk == VK_RETURN)
            key = L"Enter";
    }
    return out + key;
}

} // namespace waol

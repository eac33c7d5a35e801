#pragma once

#include <QString>
#include <QVector>

#include <optional>

// The keystroke notation in which every keystroke string of Postlyne is written:
// "^" Ctrl, "%" Alt, "+" Shift before a key or a group, "{NAME}" or "{NAME n}" for a
// named key (n times), "{c}" for a character that otherwise has a meaning, "~" Enter,
// and parentheses for groups. One parser serves the client driver and the write
// window's signatures, so both refuse exactly the same strings.
namespace platform {

enum KeyModifier : unsigned {
    NoModifier = 0,
    ShiftModifier = 1,
    CtrlModifier = 2,
    AltModifier = 4,
};

enum class Key {
    Character, // the key that types KeyEvent::character
    Backspace,
    Break,
    CapsLock,
    Delete,
    Down,
    End,
    Enter,
    Escape,
    Help,
    Home,
    Insert,
    Left,
    NumLock,
    PageDown,
    PageUp,
    PrintScreen,
    Right,
    ScrollLock,
    Tab,
    Up,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
};

// One press and release of a key while the modifiers are held. A capital letter
// carries no Shift of its own here: the backend adds it when the keyboard needs it.
struct KeyEvent {
    Key key = Key::Character;
    char32_t character = 0;
    unsigned modifiers = NoModifier;

    bool operator==(const KeyEvent&) const = default;
};

struct KeystrokeParse {
    QVector<KeyEvent> events;
    QString error; // empty when the string follows the notation
    int errorPosition = -1; // index into the string where it stops following it

    bool ok() const { return error.isEmpty(); }
};

// A "{NAME n}" with a larger count is refused, so that a typing slip cannot
// keep the client busy for minutes.
inline constexpr int MaxKeyRepeat = 1000;

// Groups nested deeper than this are refused: the parser descends once for each
// "(", and a string of many thousand would otherwise run it out of stack. The
// strings Postlyne sends nest two deep at most.
inline constexpr int MaxGroupDepth = 100;

KeystrokeParse parseKeystrokes(const QString& keys);

// The keystroke string that types `text` back exactly: every character with a meaning in the
// notation ("+", "^", "%", "~", parentheses, braces and brackets) and every tab in braces, and
// each line end (CR LF, CR or LF) as "~". Other control characters type nothing in a text and
// are left out.
QString escapeKeystrokes(const QString& text);

// The text that `keys` types when it presses only characters and Enter (as "\n"), with no
// modifier held; nullopt for a string that presses other keys or does not follow the notation.
std::optional<QString> typedText(const QString& keys);

// "Ctrl+A", "Alt+Space", "Shift+Tab", "R", "Enter": for logs and tests.
QString describeKey(const KeyEvent& event);
QString describeKeys(const QVector<KeyEvent>& events); // joined with ", "

} // namespace platform

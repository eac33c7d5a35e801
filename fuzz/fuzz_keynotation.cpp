// The keystroke notation: any text either parses or is refused at a position inside
// it with no keys; what parses is written back in the notation and must parse to the
// same keys again.
#include "Check.h"

#include "platform/KeyNotation.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace platform;

namespace {

// Gives the word that goes between the braces for a key that isn't a character. Key::Character
// gets an empty string, because notationOf writes the character itself and never asks for a name
// here.
QString braceName(Key key)
{
    switch (key) {
    case Key::Backspace:
        return QStringLiteral("BS");
    case Key::Break:
        return QStringLiteral("BREAK");
    case Key::CapsLock:
        return QStringLiteral("CAPSLOCK");
    case Key::Delete:
        return QStringLiteral("DEL");
    case Key::Down:
        return QStringLiteral("DOWN");
    case Key::End:
        return QStringLiteral("END");
    case Key::Enter:
        return QStringLiteral("ENTER");
    case Key::Escape:
        return QStringLiteral("ESC");
    case Key::Help:
        return QStringLiteral("HELP");
    case Key::Home:
        return QStringLiteral("HOME");
    case Key::Insert:
        return QStringLiteral("INS");
    case Key::Left:
        return QStringLiteral("LEFT");
    case Key::NumLock:
        return QStringLiteral("NUMLOCK");
    case Key::PageDown:
        return QStringLiteral("PGDN");
    case Key::PageUp:
        return QStringLiteral("PGUP");
    case Key::PrintScreen:
        return QStringLiteral("PRTSC");
    case Key::Right:
        return QStringLiteral("RIGHT");
    case Key::ScrollLock:
        return QStringLiteral("SCROLLLOCK");
    case Key::Tab:
        return QStringLiteral("TAB");
    case Key::Up:
        return QStringLiteral("UP");
    case Key::Character:
        break;
    default:
        // The number is the distance from F1 plus one, so the key two places after F1 becomes
        // "F3". This needs the function keys to be consecutive in Key, and a new key without a
        // case of its own would land here and be written as a function key.
        return QStringLiteral("F%1").arg(int(key) - int(Key::F1) + 1);
    }
    return {};
}

// Each key as its own group with its modifiers in front, the key in braces.
QString notationOf(const QVector<KeyEvent>& events)
{
    QString text;
    for (const KeyEvent& e : events) {
        text += u'(';
        if (e.modifiers & ShiftModifier)
            text += u'+';
        if (e.modifiers & CtrlModifier)
            text += u'^';
        if (e.modifiers & AltModifier)
            text += u'%';
        text += u'{';
        // The character is a whole code point, so one above U+FFFF goes in as two QChars. Shift
        // and Ctrl with the letter a give "(+^{a})".
        if (e.key == Key::Character)
            text += QString::fromUcs4(&e.character, 1);
        else
            text += braceName(e.key);
        text += QStringLiteral("})");
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString keys = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const KeystrokeParse parsed = parseKeystrokes(keys);
    if (!parsed.ok()) {
        FUZZ_CHECK(parsed.events.isEmpty());
        // The position counts UTF-16 units of the decoded text, not input bytes. No position fits
        // an empty text, so that one has to parse.
        FUZZ_CHECK(parsed.errorPosition >= 0 && parsed.errorPosition < keys.size());
        return 0;
    }
    FUZZ_CHECK(parsed.errorPosition == -1);
    for (const KeyEvent& e : parsed.events) {
        FUZZ_CHECK(e.key == Key::Character || e.character == 0);
        FUZZ_CHECK((e.modifiers & ~unsigned(ShiftModifier | CtrlModifier | AltModifier)) == 0);
        FUZZ_CHECK(!describeKey(e).isEmpty());
    }
    const KeystrokeParse again = parseKeystrokes(notationOf(parsed.events));
    FUZZ_CHECK(again.ok());
    // The keys are compared, not the texts, since the input may spell the same keys differently
    // from notationOf.
    FUZZ_CHECK(again.events == parsed.events);
    return 0;
}

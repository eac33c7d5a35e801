/*
 * Turns keystroke strings into key events, and plain text or events back into strings. Parsing is
 * done by a Reader whose methods share one position and one result: sequence() takes items up to
 * the end or a ")", item() collects the modifiers in front, and the rest goes to singleKey(),
 * braces() or group(), which calls sequence() again. Modifiers travel down as arguments, so they
 * lapse by themselves when a group returns. The first fault ends the reading and discards the
 * events. typedText() builds on this parser, and escapeKeystrokes() writes strings that it reads
 * back.
 */
#include "KeyNotation.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace platform {

namespace {

    // The spellings are stored in upper case because braces() looks a name up after toUpper().
    // Several spellings may lead to one key. What keyName() prints is for display and need not be
    // found here: "PageDown" is printed, but the name read is "PGDN".
    const QHash<QString, Key>& namedKeys()
    {
        static const QHash<QString, Key> names = [] {
            QHash<QString, Key> n {
                { QStringLiteral("BACKSPACE"), Key::Backspace },
                { QStringLiteral("BS"), Key::Backspace },
                { QStringLiteral("BKSP"), Key::Backspace },
                { QStringLiteral("BREAK"), Key::Break },
                { QStringLiteral("CAPSLOCK"), Key::CapsLock },
                { QStringLiteral("DELETE"), Key::Delete },
                { QStringLiteral("DEL"), Key::Delete },
                { QStringLiteral("DOWN"), Key::Down },
                { QStringLiteral("END"), Key::End },
                { QStringLiteral("ENTER"), Key::Enter },
                { QStringLiteral("ESC"), Key::Escape },
                { QStringLiteral("HELP"), Key::Help },
                { QStringLiteral("HOME"), Key::Home },
                { QStringLiteral("INSERT"), Key::Insert },
                { QStringLiteral("INS"), Key::Insert },
                { QStringLiteral("LEFT"), Key::Left },
                { QStringLiteral("NUMLOCK"), Key::NumLock },
                { QStringLiteral("PGDN"), Key::PageDown },
                { QStringLiteral("PGUP"), Key::PageUp },
                { QStringLiteral("PRTSC"), Key::PrintScreen },
                { QStringLiteral("RIGHT"), Key::Right },
                { QStringLiteral("SCROLLLOCK"), Key::ScrollLock },
                { QStringLiteral("TAB"), Key::Tab },
                { QStringLiteral("UP"), Key::Up },
            };
            // Adds "F1" to "F16" by arithmetic, "F5" being Key::F1 + 4. This needs the enumerators
            // F1 to F16 to stay consecutive and in order.
            for (int f = 1; f <= 16; ++f)
                n.insert(QStringLiteral("F%1").arg(f), Key(int(Key::F1) + f - 1));
            return n;
        }();
        return names;
    }

    // Reads one code point and moves pos past it, by two for a surrogate pair and by one
    // otherwise. A surrogate without its partner is returned as its own value. The caller must
    // make sure that pos is inside the string.
    char32_t codePointAt(const QString& s, int& pos)
    {
        QChar c = s.at(pos++);
        if (c.isHighSurrogate() && pos < s.size() && s.at(pos).isLowSurrogate())
            return QChar::surrogateToUcs4(c, s.at(pos++));
        return c.unicode();
    }

    bool isModifier(QChar c) { return c == u'+' || c == u'^' || c == u'%'; }

    // Meant for characters that isModifier() accepts; anything other than "+" and "^" comes out as
    // Alt.
    unsigned modifierOf(QChar c)
    {
        return c == u'+' ? ShiftModifier : c == u'^' ? CtrlModifier : AltModifier;
    }

    // A recursive-descent reader over the string; it stops at the first fault and
    // keeps its position so the caller can say where the string went wrong.
    class Reader {
    public:
        explicit Reader(const QString& s)
            : m_s(s)
        {
        }

        KeystrokeParse run()
        {
            sequence(NoModifier, false);
            // A faulty string yields no events at all, so a caller cannot send the part before the
            // fault.
            if (!m_result.ok())
                m_result.events.clear();
            // The result is moved out, which makes a Reader good for one run.
            return std::move(m_result);
        }

    private:
        bool atEnd() const { return m_pos >= m_s.size(); }
        bool failed() const { return !m_result.ok(); }

        void fail(const QString& why, int at)
        {
            // The first fault stays, so error and errorPosition belong together.
            if (failed())
                return;
            m_result.error = why;
            m_result.errorPosition = at;
        }

        // A count of 0 adds nothing: "{TAB 0}" follows the notation and presses no key.
        void add(Key key, char32_t ch, unsigned mods, int times = 1)
        {
            for (int i = 0; i < times; ++i)
                m_result.events.append(KeyEvent { key, ch, mods });
        }

        // Keys up to the end of the string, or up to the ")" that closes a group.
        void sequence(unsigned mods, bool inGroup)
        {
            // Ends for every input, because item() either moves m_pos forward or records a fault.
            while (!failed()) {
                if (atEnd()) {
                    if (inGroup)
                        fail(QStringLiteral("A \"(\" is not closed by a \")\"."), m_groupStart);
                    return;
                }
                if (m_s.at(m_pos) == u')') {
                    if (!inGroup)
                        fail(QStringLiteral("A \")\" closes no \"(\"."), m_pos);
                    // The ")" is left unread; group() steps over it once the sequence has
                    // returned.
                    return;
                }
                item(mods);
            }
        }

        void group(unsigned mods)
        {
            // Checked before the depth is raised: the 100th nested group is still read, the 101st
            // is refused at its "(".
            if (m_depth == MaxGroupDepth) {
                fail(QStringLiteral("Groups are nested more than %1 deep.").arg(MaxGroupDepth),
                    m_pos);
                return;
            }
            int open = m_pos++;
            // The outer group's start is put back afterwards, so an unclosed "(" is reported where
            // it stands. In "(a(b" the fault is at index 2, in "((a)" at index 0.
            int outer = m_groupStart;
            m_groupStart = open;
            ++m_depth;
            sequence(mods, true);
            --m_depth;
            m_groupStart = outer;
            if (!failed())
                ++m_pos; // the ")"
        }

        // Reads one key or group with the modifiers before it. Those of the enclosing group are
        // kept and new ones added: "^(a+b)" gives Ctrl+a and Ctrl+Shift+b. In "+ab" the Shift
        // covers the "a" alone.
        void item(unsigned mods)
        {
            QChar c = m_s.at(m_pos);
            if (isModifier(c)) {
                int start = m_pos;
                unsigned held = mods;
                // The bits are combined with "or", so a modifier written twice counts once: "++a"
                // is the same as "+a".
                while (!atEnd() && isModifier(m_s.at(m_pos)))
                    held |= modifierOf(m_s.at(m_pos++));
                // A modifier must not run into the end of the string or of its group. For "^+" the
                // message names the last sign, "+", while the position is that of the first.
                if (atEnd() || m_s.at(m_pos) == u')') {
                    fail(QStringLiteral("A \"%1\" has no key after it.").arg(m_s.at(m_pos - 1)),
                        start);
                    return;
                }
                if (m_s.at(m_pos) == u'(')
                    group(held);
                else
                    singleKey(held);
                return;
            }
            if (c == u'(') {
                group(mods);
                return;
            }
            singleKey(mods);
        }

        // Reads a key that is not a group. Parentheses and modifier signs are dealt with before
        // this is called, so the default case takes ordinary characters, square brackets among
        // them.
        void singleKey(unsigned mods)
        {
            QChar c = m_s.at(m_pos);
            switch (c.unicode()) {
            case u'{':
                braces(mods);
                return;
            case u'}':
                fail(QStringLiteral("A \"}\" closes no \"{\"."), m_pos);
                return;
            case u'~':
                ++m_pos;
                add(Key::Enter, 0, mods);
                return;
            case u'\t':
                ++m_pos;
                add(Key::Tab, 0, mods);
                return;
            case u'\r':
                // A line end inside a string is one Enter, whether it is CR LF, CR or LF.
                ++m_pos;
                if (!atEnd() && m_s.at(m_pos) == u'\n')
                    ++m_pos;
                add(Key::Enter, 0, mods);
                return;
            case u'\n':
                ++m_pos;
                add(Key::Enter, 0, mods);
                return;
            default:
                add(Key::Character, codePointAt(m_pos), mods);
                return;
            }
        }

        char32_t codePointAt(int& pos) const { return platform::codePointAt(m_s, pos); }

        // Reads "{c}", "{NAME}" or either with a count. Faults are reported at the opening brace,
        // because m_pos has already moved past the closing one by the time the content is
        // examined.
        void braces(unsigned mods)
        {
            int open = m_pos;
            // "{}}" is the closing brace itself, so the search for the end starts after it.
            int searchFrom = open + 1;
            if (searchFrom < m_s.size() && m_s.at(searchFrom) == u'}')
                ++searchFrom;
            // With the first "}" skipped, "{} 3}" has the content "} 3" and types three closing
            // braces.
            int close = m_s.indexOf(u'}', searchFrom);
            if (close < 0) {
                fail(QStringLiteral("A \"{\" is not closed by a \"}\"."), open);
                return;
            }
            QString content = m_s.mid(open + 1, close - open - 1);
            m_pos = close + 1;
            if (content.isEmpty()) {
                fail(QStringLiteral("\"{}\" names no key."), open);
                return;
            }

            QString name = content;
            int times = 1;
            int space = content.lastIndexOf(u' ');
            // A space at the very start or end is no separator, so "{ }" remains the space
            // character. "{  3}", with two spaces, splits at the second and types three spaces.
            if (space > 0 && space < content.size() - 1) {
                QString count = content.mid(space + 1);
                // isDigit() also accepts the digits of other scripts, hence the limit to ASCII.
                // When the last word is no number, the whole content is taken as the name.
                bool allDigits = std::all_of(count.begin(), count.end(),
                    [](QChar d) { return d.isDigit() && d.unicode() < 128; });
                if (allDigits) {
                    name = content.left(space);
                    bool ok = false;
                    // Six digits fit in an int. A longer count is not converted, ok stays false
                    // and the string is refused, even if the extra digits are leading zeros.
                    times = count.size() <= 6 ? count.toInt(&ok) : -1;
                    if (!ok || times > MaxKeyRepeat) {
                        fail(QStringLiteral("The count in \"{%1}\" is larger than %2.")
                                 .arg(content)
                                 .arg(MaxKeyRepeat),
                            open);
                        return;
                    }
                }
            }

            int at = 0;
            char32_t first = platform::codePointAt(name, at);
            // A name that is one code point long is a character and never looked up; a surrogate
            // pair counts as one too. "{+}" thus types a plus sign, and "{a 3}" types "a" three
            // times.
            if (at == name.size()) {
                add(Key::Character, first, mods, times);
                return;
            }
            auto found = namedKeys().constFind(name.toUpper());
            if (found == namedKeys().constEnd()) {
                fail(QStringLiteral("\"{%1}\" is not a key name.").arg(content), open);
                return;
            }
            add(*found, 0, mods, times);
        }

        // A reference, not a copy: the string must outlive the Reader.
        const QString& m_s;
        int m_pos = 0;
        // Index of the innermost open "(", or -1 outside all groups.
        int m_groupStart = -1;
        int m_depth = 0; // groups open at m_pos
        KeystrokeParse m_result;
    };

    // The default case numbers the function keys by their distance from F1, so a new key placed
    // after F16 would be shown as "F17" unless it gets its own case. A character has no name here;
    // describeKey() prints it itself.
    QString keyName(Key key)
    {
        switch (key) {
        case Key::Character:
            return {};
        case Key::Backspace:
            return QStringLiteral("Backspace");
        case Key::Break:
            return QStringLiteral("Break");
        case Key::CapsLock:
            return QStringLiteral("CapsLock");
        case Key::Delete:
            return QStringLiteral("Delete");
        case Key::Down:
            return QStringLiteral("Down");
        case Key::End:
            return QStringLiteral("End");
        case Key::Enter:
            return QStringLiteral("Enter");
        case Key::Escape:
            return QStringLiteral("Esc");
        case Key::Help:
            return QStringLiteral("Help");
        case Key::Home:
            return QStringLiteral("Home");
        case Key::Insert:
            return QStringLiteral("Insert");
        case Key::Left:
            return QStringLiteral("Left");
        case Key::NumLock:
            return QStringLiteral("NumLock");
        case Key::PageDown:
            return QStringLiteral("PageDown");
        case Key::PageUp:
            return QStringLiteral("PageUp");
        case Key::PrintScreen:
            return QStringLiteral("PrintScreen");
        case Key::Right:
            return QStringLiteral("Right");
        case Key::ScrollLock:
            return QStringLiteral("ScrollLock");
        case Key::Tab:
            return QStringLiteral("Tab");
        case Key::Up:
            return QStringLiteral("Up");
        default:
            return QStringLiteral("F%1").arg(int(key) - int(Key::F1) + 1);
        }
    }

} // namespace

KeystrokeParse parseKeystrokes(const QString& keys) { return Reader(keys).run(); }

QString escapeKeystrokes(const QString& text)
{
    // The tab is braced because a bare one is read as Key::Tab, which typedText() refuses, whereas
    // "{" tab "}" is read as a character and comes back as text.
    static const QString special = QStringLiteral("+^%~(){}[]\t");
    QString keys;
    keys.reserve(text.size() + text.size() / 4);
    // Replaces as it goes: "50%" followed by CR LF becomes "50{%}~". The tests must keep their
    // order, since line ends and tabs are control characters too and the last branch would drop
    // them. Surrogates are not control characters, so both halves of a pair pass through
    // unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            keys += u'~';
        } else if (special.contains(c)) {
            keys += u'{';
            keys += c;
            keys += u'}';
        } else if (c.category() != QChar::Other_Control) {
            keys += c;
        }
    }
    return keys;
}

std::optional<QString> typedText(const QString& keys)
{
    const KeystrokeParse parse = parseKeystrokes(keys);
    if (!parse.ok())
        return std::nullopt;
    QString text;
    for (const KeyEvent& event : parse.events) {
        // Shift counts as well: "+a" gives nullopt, not "A". An empty string presses nothing and
        // gives an empty text, which is not nullopt.
        if (event.modifiers != NoModifier)
            return std::nullopt;
        if (event.key == Key::Enter)
            text += u'\n';
        else if (event.key == Key::Character)
            text += QString::fromUcs4(&event.character, 1);
        else
            return std::nullopt;
    }
    return text;
}

// The modifiers come out in a fixed order, however they were written: "+^a" is shown as
// "Ctrl+Shift+a".
QString describeKey(const KeyEvent& event)
{
    QString text;
    if (event.modifiers & CtrlModifier)
        text += QStringLiteral("Ctrl+");
    if (event.modifiers & AltModifier)
        text += QStringLiteral("Alt+");
    if (event.modifiers & ShiftModifier)
        text += QStringLiteral("Shift+");
    if (event.key != Key::Character)
        return text + keyName(event.key);
    // A space is spelled out, as it could not be seen in a log.
    if (event.character == U' ')
        return text + QStringLiteral("Space");
    char32_t ch = event.character;
    return text + QString::fromUcs4(&ch, 1);
}

QString describeKeys(const QVector<KeyEvent>& events)
{
    QStringList parts;
    for (const KeyEvent& e : events)
        parts << describeKey(e);
    return parts.join(QStringLiteral(", "));
}

} // namespace platform

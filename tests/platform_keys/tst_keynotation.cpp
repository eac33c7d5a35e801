#include "platform/KeyNotation.h"

#include <QTest>

using namespace platform;

// Each row gives a keystroke string and the keys it stands for, written as
// describeKeys() writes them, so a wrong modifier or a lost key shows in the diff.
class KeyNotationTest : public QObject {
    Q_OBJECT

private slots:
    // table() and check() are not slots, so Qt Test does not run them by themselves; this pair
    // gives them a name in the results.
    void clientStrings_data() { table(); }
    void clientStrings() { check(); }

    void notation_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        // The examples of the notation itself.
        QTest::newRow("modifier-takes-next-key-only") << "%WC"
                                                      << "Alt+W, C";
        // A plain space is a key like any other: in (% ) it takes the Alt, and the group ends
        // before R.
        QTest::newRow("alt-space-then-r") << "(% )(R)"
                                          << "Alt+Space, R";
        QTest::newRow("second-copy-restore") << "% R"
                                             << "Alt+Space, R";
        QTest::newRow("alt-f4-then-y") << "(%{F4})y"
                                       << "Alt+F4, y";
        QTest::newRow("ctrl-a-then-ctrl-c") << "(^A)(^C)"
                                            << "Ctrl+A, Ctrl+C";
        QTest::newRow("enter-mixed-case") << "{Enter}"
                                          << "Enter";
        QTest::newRow("enter-lower-case") << "{enter}"
                                          << "Enter";
        QTest::newRow("tilde-is-enter") << "a~b"
                                        << "a, Enter, b";
        QTest::newRow("modifier-on-group") << "+(ab)c"
                                           << "Shift+a, Shift+b, c";
        QTest::newRow("modifiers-combine") << "^%{DEL}"
                                           << "Ctrl+Alt+Delete";
        // Modifiers add up through the groups: b has Ctrl from the group and Shift from its own +,
        // while a has Ctrl alone.
        QTest::newRow("modifier-inside-modified-group") << "^(a+b)"
                                                        << "Ctrl+a, Ctrl+Shift+b";
        QTest::newRow("nested-groups") << "((a)(b))"
                                       << "a, b";
        QTest::newRow("empty-group") << "x()y"
                                     << "x, y";
        // An empty string is valid and yields no events.
        QTest::newRow("empty-string") << ""
                                      << "";
        // Characters that have a meaning in the notation, written in braces.
        QTest::newRow("brace-plus") << "{+}"
                                    << "+";
        QTest::newRow("brace-caret") << "{^}"
                                     << "^";
        QTest::newRow("brace-percent") << "{%}"
                                       << "%";
        QTest::newRow("brace-tilde") << "{~}"
                                     << "~";
        QTest::newRow("brace-open-paren") << "{(}"
                                          << "(";
        QTest::newRow("brace-close-paren") << "{)}"
                                           << ")";
        QTest::newRow("brace-open-brace") << "{{}"
                                          << "{";
        // The first } is the key and the second one closes the braces; {} alone is refused, as
        // invalid_data() checks.
        QTest::newRow("brace-close-brace") << "{}}"
                                           << "}";
        QTest::newRow("brace-space") << "{ }"
                                     << "Space";
        // In the expected text the first plus joins the modifier to its key and the second is the
        // key.
        QTest::newRow("ctrl-on-braced-plus") << "^{+}"
                                             << "Ctrl++";
        // The standard key names and their aliases.
        QTest::newRow("backspace-aliases") << "{BACKSPACE}{BS}{BKSP}"
                                           << "Backspace, Backspace, Backspace";
        QTest::newRow("delete-aliases") << "{DELETE}{DEL}"
                                        << "Delete, Delete";
        QTest::newRow("insert-aliases") << "{INSERT}{INS}"
                                        << "Insert, Insert";
        QTest::newRow("locks") << "{CAPSLOCK}{NUMLOCK}{SCROLLLOCK}"
                               << "CapsLock, NumLock, ScrollLock";
        QTest::newRow("arrows") << "{UP}{DOWN}{LEFT}{RIGHT}"
                                << "Up, Down, Left, Right";
        QTest::newRow("paging") << "{HOME}{END}{PGUP}{PGDN}"
                                << "Home, End, PageUp, PageDown";
        QTest::newRow("others") << "{BREAK}{ESC}{HELP}{PRTSC}"
                                << "Break, Esc, Help, PrintScreen";
        QTest::newRow("f1-and-f16") << "{F1}{f16}"
                                    << "F1, F16";
        // The repeat form.
        QTest::newRow("repeat-named") << "{TAB 3}"
                                      << "Tab, Tab, Tab";
        QTest::newRow("repeat-character") << "{x 2}"
                                          << "x, x";
        QTest::newRow("repeat-with-modifier") << "+{LEFT 2}"
                                              << "Shift+Left, Shift+Left";
        // A count of 0 is valid and leaves the key out, so a and b follow each other directly.
        QTest::newRow("repeat-zero") << "a{TAB 0}b"
                                     << "a, b";
        // The first space is the key, the second separates it from the count.
        QTest::newRow("repeat-space") << "{  2}"
                                      << "Space, Space";
        // Text as a signature holds it.
        QTest::newRow("signature") << "Best, Ann"
                                   << "B, e, s, t, ,, Space, A, n, n";
        QTest::newRow("non-ascii")
            << QString::fromUtf8("Grü\u00df") << QString::fromUtf8("G, r, ü, \u00df");
        // QString holds this character as two UTF-16 units, yet it must come out as one key; two
        // events would show a comma between them.
        QTest::newRow("outside-the-bmp")
            << QString::fromUtf8("\U0001F600") << QString::fromUtf8("\U0001F600");
        // The pair \r\n gives one Enter, not two, and a lone \n gives one as well.
        QTest::newRow("line-ends-are-enter") << "a\r\nb\nc"
                                             << "a, Enter, b, Enter, c";
        QTest::newRow("tab-character") << "a\tb"
                                       << "a, Tab, b";
        // Exactly MaxGroupDepth groups still pass; invalid_data() has the rows with one more.
        QTest::newRow("groups-as-deep-as-allowed")
            << nested(MaxGroupDepth, QStringLiteral("^a")) << "Ctrl+a";
    }
    void notation() { check(); }

    void invalid_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("position");
        // Positions count from 0, and a fault inside braces is placed at the opening brace: here a
        // and b are 0 and 1, so the brace is 2.
        QTest::newRow("undefined-name") << "ab{FOO}" << 2;
        QTest::newRow("f17") << "{F17}" << 0;
        QTest::newRow("unclosed-brace") << "{TAB" << 0;
        QTest::newRow("lone-close-brace") << "ab}" << 2;
        QTest::newRow("empty-braces") << "{}" << 0;
        QTest::newRow("unclosed-paren") << "x(^A" << 1;
        // The inner group takes the only closing parenthesis, so the outer one at 0 is the one
        // left open.
        QTest::newRow("unclosed-nested-paren") << "((a)" << 0;
        QTest::newRow("lone-close-paren") << "a)" << 1;
        QTest::newRow("modifier-at-end") << "abc^" << 3;
        // For a run of modifiers without a key, the position is that of the first in the run.
        QTest::newRow("modifiers-at-end") << "^%" << 0;
        QTest::newRow("modifier-before-close") << "(a%)" << 2;
        // The unclosed parenthesis at 1 is reported, not the modifier before it.
        QTest::newRow("modifier-on-unclosed-group") << "%(a" << 1;
        QTest::newRow("count-too-large") << "{TAB 1001}" << 0;
        // This count does not fit in 32 bits, so it must be refused rather than wrapped to some
        // smaller number.
        QTest::newRow("count-huge") << "{a 99999999999}" << 0;
        QTest::newRow("name-with-bad-count") << "{TAB x}" << 0;
        // The good part has 4 + 4 + 5 = 13 characters, so the bad brace is at 13; the keys before
        // it must not come through either.
        QTest::newRow("fault-after-good-keys") << "(^M)(^V){TAB}{TABB}" << 13;
        // The "(" one level too deep is where the string is refused.
        QTest::newRow("groups-one-too-deep")
            << nested(MaxGroupDepth + 1, QStringLiteral("a")) << MaxGroupDepth;
        // Each level takes two characters, so the parenthesis of level n, counted from 0, is at 2n
        // + 1; the first level too many is n = MaxGroupDepth.
        QTest::newRow("modified-groups-one-too-deep")
            << QStringLiteral("^(").repeated(MaxGroupDepth + 1) + QStringLiteral("a")
                + QStringLiteral(")").repeated(MaxGroupDepth + 1)
            << 2 * MaxGroupDepth + 1;
        // Far too deep for the stack, were the depth not bounded.
        QTest::newRow("fifty-thousand-open-groups") << QString(50000, u'(') << MaxGroupDepth;
    }
    void invalid()
    {
        QFETCH(QString, keys);
        QFETCH(int, position);
        KeystrokeParse p = parseKeystrokes(keys);
        QVERIFY(!p.ok());
        QCOMPARE(p.errorPosition, position);
        // A refused string yields no keys at all, so nothing of it can be sent.
        QVERIFY(p.events.isEmpty());
    }

    void modifiersAndCharacters()
    {
        KeystrokeParse p = parseKeystrokes(QStringLiteral("^{F4}R"));
        QVERIFY(p.ok());
        // A failed QCOMPARE leaves the function, so the indexing below is reached only with two
        // events present.
        QCOMPARE(p.events.size(), 2);
        // A named key has 0 as its character; only Key::Character uses that field.
        QCOMPARE(p.events[0], (KeyEvent { Key::F4, 0, CtrlModifier }));
        // A capital letter is the character itself; the backend decides about Shift.
        QCOMPARE(p.events[1], (KeyEvent { Key::Character, U'R', NoModifier }));
    }

    // A plain text escaped into the notation types exactly that text back, line ends as Enter
    // ("\n" when read back); `escaped` is the string written, where the row shows it.
    void escapingRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("typed");
        QString ascii;
        for (char16_t c = 0x20; c < 0x7f; ++c)
            ascii += QChar(c);
        QTest::newRow("every-printable-ascii") << ascii << QString() << ascii;
        QTest::newRow("parentheses") << "(Rheinland)"
                                     << "{(}Rheinland{)}"
                                     << "(Rheinland)";
        QTest::newRow("modifier-characters") << "a+b^c%d~e"
                                             << "a{+}b{^}c{%}d{~}e"
                                             << "a+b^c%d~e";
        QTest::newRow("braces-and-brackets") << "{}[]"
                                             << "{{}{}}{[}{]}"
                                             << "{}[]";
        QTest::newRow("non-ascii-letters")
            << QString::fromUtf8("Zoë Ångström, Straße, Ωμέγα, 名前")
            << QString::fromUtf8("Zoë Ångström, Straße, Ωμέγα, 名前")
            << QString::fromUtf8("Zoë Ångström, Straße, Ωμέγα, 名前");
        QTest::newRow("surrogate-pairs")
            << QString::fromUtf8("😀𝄞") << QString::fromUtf8("😀𝄞") << QString::fromUtf8("😀𝄞");
        QTest::newRow("crlf") << "Best,\r\nJo"
                              << "Best,~Jo"
                              << "Best,\nJo";
        QTest::newRow("lone-cr") << "Best,\rJo"
                                 << "Best,~Jo"
                                 << "Best,\nJo";
        QTest::newRow("lf-and-blank-lines") << "a\n\nb\n"
                                            << "a~~b~"
                                            << "a\n\nb\n";
        QTest::newRow("cr-cr-lf") << "a\r\r\nb"
                                  << "a~~b"
                                  << "a\n\nb";
        QTest::newRow("tab-is-a-character") << "a\tb"
                                            << "a{\t}b"
                                            << "a\tb";
        QTest::newRow("other-control-characters-left-out") << QString::fromUtf8("a\x01"
                                                                                "b\x7f\u0085c")
                                                           << "abc"
                                                           << "abc";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void escapingRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, typed);
        const QString keys = escapeKeystrokes(text);
        if (!escaped.isNull())
            QCOMPARE(keys, escaped);
        QCOMPARE(typedText(keys), std::optional<QString>(typed));
    }

    void typedTextRefusesKeysBesideText_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("named-key") << "Jo{TAB}";
        QTest::newRow("raw-tab-is-the-tab-key") << "Jo\t";
        QTest::newRow("shift") << "+jo";
        QTest::newRow("ctrl-group") << "^(ab)";
        QTest::newRow("fault") << "Jo{";
    }
    void typedTextRefusesKeysBesideText()
    {
        QFETCH(QString, keys);
        QCOMPARE(typedText(keys), std::nullopt);
    }

private:
    // `keys` inside `depth` groups, each directly in the one around it.
    static QString nested(int depth, const QString& keys)
    {
        return QString(depth, u'(') + keys + QString(depth, u')');
    }

    // The fixed strings that Postlyne sends to the client.
    void table()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new-mail") << "(^M)"
                                  << "Ctrl+M";
        QTest::newRow("paste") << "(^V)"
                               << "Ctrl+V";
        QTest::newRow("tab") << "{TAB}"
                             << "Tab";
        QTest::newRow("space-in-parens") << "( )"
                                         << "Space";
        QTest::newRow("enter-in-file-dialog") << "{Enter}"
                                              << "Enter";
        QTest::newRow("select-all-copy") << "(^A)(^C)"
                                         << "Ctrl+A, Ctrl+C";
        // The group has no modifier before it, so the Alt inside it still ends after W and C is
        // sent plain.
        QTest::newRow("window-close-all") << "(%WC)"
                                          << "Alt+W, C";
        QTest::newRow("sign-on-menu") << "(%G{ENTER})"
                                      << "Alt+G, Enter";
        QTest::newRow("sign-on") << "{ENTER}"
                                 << "Enter";
        QTest::newRow("close-client") << "(%{F4})y"
                                      << "Alt+F4, y";
        QTest::newRow("restore-client") << "(% )(R)"
                                        << "Alt+Space, R";
    }
    void check()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        KeystrokeParse p = parseKeystrokes(keys);
        // A refusal ends the row here with the parser's own message, before an empty key list
        // could be compared.
        QVERIFY2(p.ok(), qPrintable(p.error));
        QCOMPARE(describeKeys(p.events), expected);
    }
};

// The parser needs no window or display, so this main makes only a QCoreApplication.
QTEST_GUILESS_MAIN(KeyNotationTest)
#include "tst_keynotation.moc"

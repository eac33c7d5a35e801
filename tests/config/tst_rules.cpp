/*
 * Checks the small text rules that the settings rest on: booleans, numbers, archive file names,
 * screen names, signatures and archive folders. Most slots come in pairs, where a _data slot fills
 * a table and its partner runs once for each row and calls one function. The signature and
 * folder-owner tests also build a ConfigFixture, because their values have to survive a trip
 * through a real settings file. Two outcomes recur: a rule that finds no valid answer gives -1 or
 * an empty optional, and "?" stands for a value that is not stored.
 */
#include "ConfigFixture.h"

#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "config/Signatures.h"
#include "config/StartUp.h"

#include <QTest>

#include <limits>

using namespace config;

class RulesTest : public QObject {
    Q_OBJECT

private slots:
    // The rule has three outcomes, 1, 0 and -1, so a caller can tell an invalid or missing value
    // from a stored false. Letter case is ignored, but the whole text must match.
    void booleanRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("true") << "true" << 1;
        QTest::newRow("upper-case-TRUE") << "TRUE" << 1;
        // Of the numbers, -1 and 1 both count as true and 0 as false; 2 is invalid and not simply
        // "non-zero".
        QTest::newRow("minus-one") << "-1" << 1;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("mixed-case-On") << "On" << 1;
        QTest::newRow("false") << "false" << 0;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("OFF") << "OFF" << 0;
        QTest::newRow("yes-is-invalid") << "yes" << -1;
        QTest::newRow("two-is-invalid") << "2" << -1;
        QTest::newRow("missing-is-invalid") << "?" << -1;
        QTest::newRow("empty-is-invalid") << "" << -1;
        QTest::newRow("true-with-text-after") << "truely" << -1;
    }
    void booleanRule()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(booleanValue(text), value);
    }

    // A valid name has a base of one to eight characters and, if there is a dot, exactly one dot
    // with an extension of one to three characters after it.
    void archiveNameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain-8.3") << "inmail.txt" << true;
        QTest::newRow("eight-characters-no-extension") << "abcdefgh" << true;
        QTest::newRow("starts-with-bang") << "!mail.txt" << true;
        // The base here is exactly eight characters and the extension exactly three, so the row
        // tests the permitted characters at the full length.
        QTest::newRow("special-characters-in-8.3") << "$~#%&{}@.'`(" << true;
        QTest::newRow("caret-parens-hyphen-underscore") << "^(a)-_.txt" << true;
        QTest::newRow("bar-is-not-allowed") << "a|b.txt" << false;
        QTest::newRow("blank-inside") << "in mail.txt" << false;
        QTest::newRow("ends-in-dot") << "inmail." << false;
        QTest::newRow("starts-with-dot") << ".txt" << false;
        QTest::newRow("two-dots") << "in.mail.txt" << false;
        QTest::newRow("nine-character-base") << "incomings.txt" << false;
        QTest::newRow("four-character-extension") << "inmail.text" << false;
        QTest::newRow("nine-characters-no-extension") << "abcdefghi" << false;
        QTest::newRow("con") << "con" << false;
        QTest::newRow("LPT2-upper-case") << "LPT2" << false;
        QTest::newRow("Clock$") << "Clock$" << false;
        // Device names are refused only when they are the whole name; with an extension the same
        // word passes.
        QTest::newRow("con-with-extension-passes") << "con.txt" << true;
        QTest::newRow("com5-is-no-device") << "com5" << true;
        QTest::newRow("question-mark") << "?" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "a/b.txt" << false;
        // The two escaped bytes decode to one letter, so the base has four characters and the name
        // is refused for the letter, not for its length.
        QTest::newRow("non-ascii-letter") << QString::fromUtf8("m\xc3\xa4il.txt") << false;
    }
    void archiveNameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(archiveNameIsValid(name), valid);
    }

    void validDosName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid-name") << "a.b" << true;
        QTest::newRow("device-aux") << "AUX" << false;
        QTest::newRow("empty-extension") << "a." << false;
        // This check lets a blank through where archiveNameIsValid refuses one, so the two cannot
        // stand in for each other.
        QTest::newRow("blank-is-not-its-business") << "a b" << true;
    }
    void validDosName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(ValidDosName(name), valid);
    }

    // Zero and positive numbers carry a blank in the place of the sign. The geometry values are
    // stored in this form, for example " 1500" beside "-15".
    void signedDecimal_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << " 0";
        QTest::newRow("positive") << qint64(1500) << " 1500";
        QTest::newRow("negative") << qint64(-15) << "-15";
    }
    void signedDecimal()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(config::signedDecimal(value), text);
    }

    void numericValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "30000" << true << qint64(30000);
        QTest::newRow("blank-before") << " 7" << true << qint64(7);
        QTest::newRow("negative") << "-1" << true << qint64(-1);
        // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Plain rounding up
        // would give 3 for the first.
        QTest::newRow("half-rounds-to-even-down") << "2.5" << true << qint64(2);
        QTest::newRow("half-rounds-to-even-up") << "3.5" << true << qint64(4);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("digits-then-letters") << "12ab" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("int32-max") << "2147483647" << true << qint64(2147483647);
        // One above the upper bound gives no value at all; the number is neither clamped nor
        // wrapped.
        QTest::newRow("int32-overflow") << "2147483648" << false << qint64(0);
        QTest::newRow("nan-text") << "nan" << false << qint64(0);
    }
    void numericValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(qint64, value);
        // The bounds are arguments, so the same function serves the 32-bit rows here and the
        // 64-bit rows below. The qualifier reaches past the slot of the same name.
        const auto result = config::numericValue(
            text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        QCOMPARE(result.has_value(), isNumber);
        // An empty optional must not be dereferenced. The comparison above has already returned if
        // the optional and isNumber disagree.
        if (isNumber)
            QCOMPARE(*result, value);
    }

    // Values near the ends of 64 bits are checked before they are converted: INT64_MAX
    // itself rounds to 2^63 in a double, which no 64-bit integer holds.
    void numericValueAtTheEndsOf64Bits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<qint64>("value");
        QTest::newRow("int64-max") << "9223372036854775807" << false << qint64(0);
        QTest::newRow("two-to-the-63") << "9223372036854775808" << false << qint64(0);
        // Unlike the maximum, -2^63 is a power of two that a double holds exactly, so it is
        // accepted.
        QTest::newRow("int64-min")
            << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        // This is -2^63 - 2048, the next double below the minimum. A number closer to the minimum
        // could round back onto it and be accepted.
        QTest::newRow("below-int64-min") << "-9223372036854777856" << false << qint64(0);
        // Doubles just below 2^63 are 1024 apart, so 2^63 - 1024 is the largest that still fits.
        QTest::newRow("largest-below-2^63")
            << "9223372036854774784" << true << qint64(9223372036854774784);
        QTest::newRow("exponent") << "1e19" << false << qint64(0);
        QTest::newRow("huge-exponent") << "-1e308" << false << qint64(0);
        QTest::newRow("beyond-double") << "1e400" << false << qint64(0);
    }
    void numericValueAtTheEndsOf64Bits()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(qint64, value);
        const auto result = config::numericValue(
            text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        QCOMPARE(result.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*result, value);
        // Holds for the rejected rows too: whether a text is a number is a separate question from
        // whether it fits the range.
        QVERIFY(isNumberText(text));
    }

    void screenNameMatching_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("match");
        // Stored: "Jo Smith", "BigDog", "guest"
        QTest::newRow("exact") << "Jo Smith" << 0;
        QTest::newRow("other-letter-case") << "JO SMITH" << 0;
        QTest::newRow("missing-blank") << "josmith" << 0;
        QTest::newRow("extra-blanks") << " Big  Dog " << 1;
        QTest::newRow("first-of-equals-wins") << "GUEST" << 2;
        QTest::newRow("no-match") << "Jo Smyth" << -1;
        QTest::newRow("empty-matches-nothing") << "" << -1;
    }
    void screenNameMatching()
    {
        QFETCH(QString, typed);
        QFETCH(int, match);
        // The result is a zero-based index into this list. "guest" and "Guest" are equal once case
        // and blanks are ignored, so the typed "GUEST" must give 2 and not 3.
        QCOMPARE(matchScreenName(typed, { "Jo Smith", "BigDog", "guest", "Guest" }), match);
    }

    // A plain-text signature as the settings file holds it, and read back from a real file.
    void signatureValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Jo"
                               << "Jo";
        // Only the outermost blank at each end is put in braces. Of the two leading blanks the
        // second stays bare, because the braces now shield it from the edge of the value.
        QTest::newRow("blanks-at-both-ends") << "  Jo "
                                             << "{ } Jo{ }";
        QTest::newRow("single-blank") << " "
                                      << "{ }";
        // A bare "?" would look the same as a value that is not stored, so it is braced; inside
        // longer text it needs nothing.
        QTest::newRow("lone-question-mark") << "?"
                                            << "{?}";
        QTest::newRow("question-mark-inside") << "Jo?"
                                              << "Jo?";
        QTest::newRow("line-end-last") << "Jo\n"
                                       << "Jo~";
        QTest::newRow("empty") << ""
                               << "";
    }
    void signatureValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(signatureValue(text), value);
        ConfigFixture f;
        // WriteIni returns 0 on success. The value is then read back through GetIni, so the
        // notation is tested together with what the file does to the text.
        QCOMPARE(WriteIni(QStringLiteral("Jo"), QStringLiteral("Signature1"), value), 0);
        QCOMPARE(signatureText(GetIni(QStringLiteral("Jo"), QStringLiteral("Signature1"))),
            std::optional<QString>(text));
    }

    // A signature that is not what the preferences write for some text was written in the
    // notation by hand: it is shown as it stands.
    void handWrittenSignatures_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("plain");
        // "~" is how a line end is written, so this is exactly the value for "Best", a line end
        // and "Jo", and it counts as plain.
        QTest::newRow("tilde-line-end-as-written") << "Best~Jo" << true;
        QTest::newRow("parentheses-as-a-group") << "(Rheinland)" << false;
        // The key is the same line end, but the writer would have used "~", so the spelling marks
        // the value as written by hand.
        QTest::newRow("enter-by-name") << "Jo{ENTER}" << false;
        QTest::newRow("keys-beside-text") << "{TAB}Jo" << false;
        QTest::newRow("fault") << "Jo{NOSUCHKEY}" << false;
    }
    void handWrittenSignatures()
    {
        QFETCH(QString, value);
        QFETCH(bool, plain);
        QCOMPARE(signatureText(value).has_value(), plain);
    }

    // The folder name loses its blanks and goes to lower case, and separators and signs with a
    // meaning in the settings file become "_". Letters of other scripts are kept.
    void screenNameFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::newRow("blanks-and-case") << "Jo Smith"
                                         << "josmith";
        QTest::newRow("slash") << "a\\b/c"
                               << "a_b_c";
        QTest::newRow("equals-and-semicolon") << "x;y=z"
                                              << "x_y_z";
        QTest::newRow("leading-dot") << ".Jo"
                                     << "_jo";
        // Replacing the first dot is enough, as "_." no longer names the parent directory.
        QTest::newRow("dot-dot") << ".."
                                 << "_.";
        QTest::newRow("accented") << QString::fromUtf8("Zoë Ång") << QString::fromUtf8("zoëång");
        QTest::newRow("other-script") << QString::fromUtf8("名前") << QString::fromUtf8("名前");
        // Removing the blanks would leave an empty name, and so the parent directory itself; "_"
        // takes its place.
        QTest::newRow("blanks-only") << "  "
                                     << "_";
    }
    void screenNameFolders()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QCOMPARE(screenNameFolder(name), folder);
    }

    // The owner of an archive folder, found in a real settings file however its path is
    // spelt, and the numbered folder a new name gets when its own is taken.
    void archiveFolderOwners()
    {
        ConfigFixture f;
        const QString zed = f.makeDirectory(QStringLiteral("data/zed"));
        // The same directory with a "./" step and a closing slash, so comparing the paths as text
        // would miss it.
        const QString spelt = f.path(QStringLiteral("data/./zed/"));
        const QString link = f.path(QStringLiteral("link"));
        // Through this link "link/zed" and "data/zed" are one directory, which only resolving the
        // link can show.
        QVERIFY(QFile::link(f.path(QStringLiteral("data")), link));
        WriteIni(UsersSection, QStringLiteral("ScreenName1"), QStringLiteral("Zed"));
        WriteIni(UsersSection, QStringLiteral("ScreenName2"), QStringLiteral("Jo Smith"));
        WriteIni(QStringLiteral("Zed"), ArchivePathKey, spelt);
        // This folder is recorded but never created on disk. It still counts as taken when a new
        // folder is chosen below.
        WriteIni(QStringLiteral("Jo Smith"), ArchivePathKey, f.path(QStringLiteral("data/zed-2")));

        QCOMPARE(archiveFolderOwner(zed, QStringLiteral("Amy")), QStringLiteral("Zed"));
        QCOMPARE(archiveFolderOwner(link + QStringLiteral("/zed"), QStringLiteral("Amy")),
            QStringLiteral("Zed"));
        // The name's own folder is no other name's.
        QCOMPARE(archiveFolderOwner(zed, QStringLiteral("ZED")), QString());
        // Only the folder itself has an owner; its parent "data" belongs to nobody although two
        // owned folders lie under it.
        QCOMPARE(
            archiveFolderOwner(f.path(QStringLiteral("data")), QStringLiteral("Amy")), QString());
        // "zed" and "zed-2" are taken by other names: a new "Z ed" gets "zed-3".
        QCOMPARE(newArchiveFolder(f.path(QStringLiteral("data")), QStringLiteral("Z ed")),
            f.path(QStringLiteral("data/zed-3")));
        // A free name gets no number. Numbers start at 2, and only when the plain name is taken.
        QCOMPARE(newArchiveFolder(f.path(QStringLiteral("data")), QStringLiteral("Amy")),
            f.path(QStringLiteral("data/amy")));
    }

    void removeSpacesTakesOnlyBlanks()
    {
        QCOMPARE(RemoveSpaces(QStringLiteral(" a b\tc ")), QStringLiteral("ab\tc"));
    }
};

int runRulesTests(int argc, char** argv)
{
    RulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rules.moc"

/*
 * Runs settings files with chosen defects through VerifyIniInfo and config::readUserSettings and
 * compares the message boxes, the setup runs and the values that come out. Each file starts as
 * GoodSection, is altered by settingsWith and is written into the fixture's temporary directory
 * before the code under test reads it. VerifyIniInfo takes no screen name, so a test sets
 * CurrentScreenName before calling it. It is handed recordingSetup, which shares two globals with
 * the tests: one counts its runs, the other holds the repair it makes, and init resets both.
 */
#include "ConfigFixture.h"

#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "doubles/FaultyFiles.h"
#include "doubles/ScriptedMessageBoxes.h"

using namespace config;

// The test tables carry these types in their columns, which needs them known to Qt's meta-type
// system. The macro must stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(config::ArchiveFolderCheck)
Q_DECLARE_METATYPE(config::SettingsProblem)

namespace {

// Cancelled runs count too, so brokenValues can expect one run for each reported problem.
int g_setupRuns = 0;
QString g_repairedArchivePath; // what the stand-in setup stores as the archive path, when set

// The stand-in for the preferences: counts its runs and repairs the archive path as the user
// would, in the settings file.
SetupAnswer recordingSetup()
{
    ++g_setupRuns;
    // With no repair set, the setup changes nothing. The values expected in brokenValues are
    // therefore what VerifyIniInfo itself falls back to, not something the setup stored.
    if (g_repairedArchivePath.isEmpty())
        return SetupAnswer::Cancelled;
    // The repair goes to the file and not to User, so VerifyIniInfo sees it only by reading the
    // setting again. The section is that of CurrentScreenName, which must still be the user under
    // test.
    WriteIni(CurrentScreenName, QStringLiteral("archive path"), g_repairedArchivePath);
    return SetupAnswer::Done;
}

// The booleans are spelled in different ways on purpose: true, false, off and -1 give the flags
// 1001 in the tables. "waol20" must stay the last line, because the test without a final newline
// relies on it to end the file.
const QStringList GoodSection {
    "archive path=%A",
    "incoming archive=inmail.txt",
    "outgoing archive=outmail.txt",
    "Online Buttons= 3",
    "maximum archive size=45000",
    "archive incoming=true",
    "archive outgoing=false",
    "auto logon=off",
    "waol20=-1",
};

// The good section with lines replaced: "key=value" replaces the key's line, "key" alone
// removes it, "+line" adds a line at the end.
QByteArray settingsWith(const QStringList& changes, const QString& archive)
{
    QStringList lines = GoodSection;
    for (const QString& change : changes) {
        // Tested first, so that "+archive incoming=junk" adds a second line with a key that is
        // already there and leaves the first one alone. "+[Jo]" opens a second section in the same
        // way.
        if (change.startsWith('+')) {
            lines << change.mid(1);
            continue;
        }
        // For a change without "=" this is the whole text. "incoming archive=" still contains the
        // sign, so it leaves the key with an empty value, while "incoming archive" takes the line
        // out.
        const QString key = change.section('=', 0, 0);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The key must match exactly, letter case included. A key that matches no line changes
            // nothing and raises no error, so a misspelt row would test the good section.
            if (lines[i].section('=', 0, 0) == key) {
                if (change.contains('='))
                    lines[i] = change;
                else
                    lines.removeAt(i);
                // Stops at the first match. After removeAt the index already stands on the
                // following line, so going on would skip one.
                break;
            }
        }
    }
    QString text = QStringLiteral("[Users]\nScreenName1=Jo\n[Jo]\n") + lines.join('\n') + '\n';
    // Done on the finished text, so a changed line may use %A as well. %D is not known here; the
    // tests replace it before they call this function.
    text.replace(QLatin1String("%A"), archive);
    return text.toUtf8();
}

// Cuts the closing request off the texts that end with it, so that the tables need to give only
// the sentence that differs. Other texts, such as the one for shutting down, are returned whole.
QStringList reportTexts(const platform::ScriptedMessageBoxes& boxes)
{
    QStringList texts;
    for (const auto& box : boxes.shown()) {
        const QString suffix
            = QStringLiteral("\nPlease enter the correct information in the setup dialog box.");
        texts << (box.text.endsWith(suffix) ? box.text.chopped(suffix.size()) : box.text);
    }
    return texts;
}

} // namespace

// A slot whose name has a partner ending in _data runs once for each row of that partner's table.
// Rows are independent, as each run builds its own fixture.
class VerifyTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row, so neither a
    // count nor a repair carries over to the next row.
    void init()
    {
        g_setupRuns = 0;
        g_repairedArchivePath.clear();
    }

    void brokenValues_data()
    {
        QTest::addColumn<QStringList>("changes");
        // In the order in which they must appear. The length of the list is also the expected
        // number of setup runs.
        QTest::addColumn<QStringList>("reports");
        // InArchiveName, OutArchiveName, OnlineButtons, MaxArchiveSize, then the four booleans as
        // "1010".
        QTest::addColumn<QString>("values");

        const QString in
            = QStringLiteral("The Archive filename for your incoming mail is missing or invalid");
        const QString out
            = QStringLiteral("The Archive filename for your outgoing mail is missing or invalid");
        const QString buttonsMissing
            = QStringLiteral("Your selection for the online buttons location is missing.");
        const QString buttonsBad = QStringLiteral(
            "Your selection for the online buttons location is missing or invalid.");
        const QString size = QStringLiteral("The maximum archive filesize is missing or invalid");
        const QString archIn = QStringLiteral("Your preference for archiving the incoming mail is "
                                              "missing from the .ini File or invalid");
        const QString autoLogon = QStringLiteral(
            "Your preference for Auto-Logon is missing from the .ini File or invalid");

        QTest::newRow("all-good") << QStringList {} << QStringList {}
                                  << "inmail.txt outmail.txt 3 45000 1001";
        // The value comes out as "inmail.txt" although the file no longer has it, so this is the
        // fallback name. The problem is reported all the same.
        QTest::newRow("incoming-missing")
            << QStringList { "incoming archive" } << QStringList { in }
            << "inmail.txt outmail.txt 3 45000 1001";
        QTest::newRow("incoming-empty-value")
            << QStringList { "incoming archive=" } << QStringList { in }
            << "inmail.txt outmail.txt 3 45000 1001";
        // A missing key reads back as "?", so a stored question mark counts as missing.
        QTest::newRow("incoming-question-mark")
            << QStringList { "incoming archive=?" } << QStringList { in }
            << "inmail.txt outmail.txt 3 45000 1001";
        // A bad name is reported but not replaced by the fallback. The space shows as "_" because
        // brokenValues separates the five values with spaces.
        QTest::newRow("outgoing-invalid-name-kept")
            << QStringList { "outgoing archive=out mail.txt" } << QStringList { out }
            << "inmail.txt out_mail.txt 3 45000 1001";
        QTest::newRow("buttons-missing")
            << QStringList { "Online Buttons" } << QStringList { buttonsMissing }
            << "inmail.txt outmail.txt 0 45000 1001";
        // Text that is no number reads as 0, which is a valid choice, so nothing is reported. Only
        // a missing key or a number out of range is a problem.
        QTest::newRow("buttons-letters-read-as-0")
            << QStringList { "Online Buttons=abc" } << QStringList {}
            << "inmail.txt outmail.txt 0 45000 1001";
        QTest::newRow("buttons-8")
            << QStringList { "Online Buttons= 8" } << QStringList { buttonsBad }
            << "inmail.txt outmail.txt 0 45000 1001";
        QTest::newRow("buttons-minus-1")
            << QStringList { "Online Buttons=-1" } << QStringList { buttonsBad }
            << "inmail.txt outmail.txt 0 45000 1001";
        // 65539 is 65536 + 3. Cut to 16 bits it would become 3 and pass for a good value, so the
        // range has to be checked on the full number.
        QTest::newRow("buttons-too-big-for-16-bits")
            << QStringList { "Online Buttons=65539" } << QStringList { buttonsBad }
            << "inmail.txt outmail.txt 0 45000 1001";
        QTest::newRow("buttons-int64-max")
            << QStringList { "Online Buttons=9223372036854775807" } << QStringList { buttonsBad }
            << "inmail.txt outmail.txt 0 45000 1001";
        // The exponent is understood, and the result fits no integer type. Converting such a
        // floating-point number to an integer is undefined in C++, so the range test has to come
        // before the conversion.
        QTest::newRow("buttons-beyond-any-integer")
            << QStringList { "Online Buttons=-1e300" } << QStringList { buttonsBad }
            << "inmail.txt outmail.txt 0 45000 1001";
        // 6.5 must become 6. Rounding halves upwards would give 7 and fail this row.
        QTest::newRow("buttons-rounds-into-range")
            << QStringList { "Online Buttons= 6.5" } << QStringList {}
            << "inmail.txt outmail.txt 6 45000 1001";
        QTest::newRow("size-int64-max")
            << QStringList { "maximum archive size=9223372036854775807" } << QStringList { size }
            << "inmail.txt outmail.txt 3 30000 1001";
        // 2147483648 is one more than the largest signed 32-bit number and would turn negative if
        // it were cut to that width. Like zero, a negative size or a missing one, it is reported
        // and replaced by 30000.
        QTest::newRow("size-too-large-for-32-bits")
            << QStringList { "maximum archive size=2147483648" } << QStringList { size }
            << "inmail.txt outmail.txt 3 30000 1001";
        QTest::newRow("size-zero") << QStringList { "maximum archive size=0" }
                                   << QStringList { size } << "inmail.txt outmail.txt 3 30000 1001";
        QTest::newRow("size-missing")
            << QStringList { "maximum archive size" } << QStringList { size }
            << "inmail.txt outmail.txt 3 30000 1001";
        QTest::newRow("size-negative")
            << QStringList { "maximum archive size=-5" } << QStringList { size }
            << "inmail.txt outmail.txt 3 30000 1001";
        // "yes" is not among the accepted spellings, so it is reported and the flag becomes false:
        // 1001 turns into 0001.
        QTest::newRow("boolean-yes-invalid")
            << QStringList { "archive incoming=yes" } << QStringList { archIn }
            << "inmail.txt outmail.txt 3 45000 0001";
        QTest::newRow("boolean-upper-case-ON")
            << QStringList { "archive outgoing=ON" } << QStringList {}
            << "inmail.txt outmail.txt 3 45000 1101";
        QTest::newRow("auto-logon-missing")
            << QStringList { "auto logon" } << QStringList { autoLogon }
            << "inmail.txt outmail.txt 3 45000 1001";
        // Unlike the other three booleans, this one is never reported in these rows: a value that
        // is not understood just counts as false.
        QTest::newRow("waol20-yes-silently-false") << QStringList { "waol20=yes" } << QStringList {}
                                                   << "inmail.txt outmail.txt 3 45000 1000";
        QTest::newRow("waol20-signed-zero") << QStringList { "waol20= 0" } << QStringList {}
                                            << "inmail.txt outmail.txt 3 45000 1000";
        // The added lines hold bad values, yet nothing is reported, because the first line with a
        // key decides. The next row expects the same of a second section with the same name.
        QTest::newRow("duplicate-key-first-wins")
            << QStringList { "+archive incoming=junk", "+Online Buttons=9" } << QStringList {}
            << "inmail.txt outmail.txt 3 45000 1001";
        QTest::newRow("duplicate-section-first-wins")
            << QStringList { "+[Jo]", "+archive incoming=junk", "+incoming archive=a b" }
            << QStringList {} << "inmail.txt outmail.txt 3 45000 1001";
        // Reports follow the order in which the settings are read, not the order of the lines in
        // the file. "con" contains no forbidden character but is still refused as a name, and is
        // kept like any other bad one.
        QTest::newRow("several-problems-in-order")
            << QStringList { "incoming archive=con", "Online Buttons", "auto logon=maybe" }
            << QStringList { in, buttonsMissing, autoLogon } << "con outmail.txt 0 45000 1001";
    }
    // Checks the reports, the look of the boxes, the number of setup runs and the values left in
    // User. The setup cancels here, and VerifyIniInfo must still go on to the end, since a bad
    // value other than the archive path does not stop the program.
    void brokenValues()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, reports);
        QFETCH(QString, values);
        ConfigFixture fixture;
        const QString archive = fixture.makeDirectory("archive");
        fixture.writeSettings(settingsWith(changes, archive));
        CurrentScreenName = QStringLiteral("Jo");

        VerifyIniInfo(recordingSetup);

        QCOMPARE(reportTexts(fixture.boxes), reports);
        for (const auto& box : fixture.boxes.shown()) {
            QCOMPARE(box.title, QStringLiteral("Postlyne! Message"));
            QCOMPARE(box.icon, platform::Icon::Warning);
            QCOMPARE(box.buttons, platform::Buttons::Ok);
        }
        QCOMPARE(g_setupRuns, int(reports.size()));
        const QString flags = QString::number(User.ArchiveIncoming)
            + QString::number(User.ArchiveOutgoing) + QString::number(User.AutoLogon)
            + QString::number(User.Waol20);
        // Copies, because replace changes the string it is called on and User should stay as
        // VerifyIniInfo left it.
        QString inName = User.InArchiveName, outName = User.OutArchiveName;
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(inName.replace(' ', '_'), outName.replace(' ', '_'))
                     .arg(User.OnlineButtons)
                     .arg(User.MaxArchiveSize)
                     .arg(flags),
            values);
        // The file stores the directory without a final slash; the value in use has one.
        QCOMPARE(User.ArchivePath, archive + '/');
    }

    // The one read of a section that the start-up, the setup's closing check and the
    // preferences share: which problems it finds, and the values it gives.
    void readUserSettings_data()
    {
        QTest::addColumn<QStringList>("changes");
        // Look has the archive directory tested on disk, Skip takes the stored path as it is. The
        // two "archive-path-gone" rows differ in this alone.
        QTest::addColumn<ArchiveFolderCheck>("check");
        QTest::addColumn<QList<SettingsProblem>>("problems");
        QTest::addColumn<QString>("stored"); // the first problem's stored text
        // ArchivePath relative to the temporary directory, OnlineButtons, MaxArchiveSize,
        // Waol20, ServiceMailSuffix.
        QTest::addColumn<QString>("values");
        using P = SettingsProblem;
        const auto look = ArchiveFolderCheck::Look;
        QTest::newRow("good") << QStringList {} << look << QList<P> {} << QString()
                              << "archive/ 3 45000 1 @aol.com";
        QTest::newRow("suffix-lower-cased")
            << QStringList { "+service mail suffix=@Example.NET" } << look << QList<P> {}
            << QString() << "archive/ 3 45000 1 @example.net";
        QTest::newRow("archive-path-missing")
            << QStringList { "archive path" } << look << QList<P> { P::ArchivePathUnknown } << "?"
            << "? 3 45000 1 @aol.com";
        // The directory that was not found is still returned, with its slash, so a caller must go
        // by the list of problems and not by an empty path.
        QTest::newRow("archive-path-gone") << QStringList { "archive path=%D/gone" } << look
                                           << QList<P> { P::ArchivePathInvalid } << "%D/gone"
                                           << "gone/ 3 45000 1 @aol.com";
        QTest::newRow("archive-path-gone-not-looked-at")
            << QStringList { "archive path=%D/gone" } << ArchiveFolderCheck::Skip << QList<P> {}
            << QString() << "gone/ 3 45000 1 @aol.com";
        // The stored text comes back as "9", without the space that the file has before it, while
        // the value in use falls back to 0.
        QTest::newRow("buttons-out-of-range-mean-the-first")
            << QStringList { "Online Buttons= 9" } << look << QList<P> { P::OnlineButtonsInvalid }
            << "9"
            << "archive/ 0 45000 1 @aol.com";
        QTest::newRow("size-zero-means-30000") << QStringList { "maximum archive size=0" } << look
                                               << QList<P> { P::MaxArchiveSize } << "0"
                                               << "archive/ 3 30000 1 @aol.com";
        QTest::newRow("version-in-any-letter-case")
            << QStringList { "waol20=On" } << look << QList<P> {} << QString()
            << "archive/ 3 45000 1 @aol.com";
        // Eight defects in one section: the read does not stop at the first one, and it lists them
        // in the order in which it takes the settings. The stored text checked here belongs to the
        // first, the missing path.
        QTest::newRow("every-problem-in-reading-order")
            << QStringList { "archive path", "incoming archive=a b", "outgoing archive",
                   "Online Buttons", "maximum archive size=x", "archive incoming=yes",
                   "archive outgoing=", "auto logon=2" }
            << look
            << QList<P> { P::ArchivePathUnknown, P::IncomingArchiveName, P::OutgoingArchiveName,
                   P::OnlineButtonsMissing, P::MaxArchiveSize, P::ArchiveIncoming,
                   P::ArchiveOutgoing, P::AutoLogon }
            << "?"
            << "? 0 30000 1 @aol.com";
    }
    void readUserSettings()
    {
        QFETCH(QStringList, changes);
        QFETCH(ArchiveFolderCheck, check);
        QFETCH(QList<SettingsProblem>, problems);
        QFETCH(QString, stored);
        QFETCH(QString, values);
        ConfigFixture fixture;
        const QString archive = fixture.makeDirectory("archive");
        // The temporary directory exists only once the fixture does, so the table can't name it.
        // The replacement has to come before settingsWith builds the file from these lines.
        changes.replaceInStrings("%D", fixture.dir.path());
        stored.replace("%D", fixture.dir.path());
        fixture.writeSettings(settingsWith(changes, archive));

        // The namespace must be written out: inside this class the plain name means the test slot,
        // which hides the function brought in by the using directive.
        const UserSettingsRead read = config::readUserSettings(QStringLiteral("Jo"), check);

        QList<SettingsProblem> found;
        for (const SettingsReport& report : read.problems)
            found << report.kind;
        QCOMPARE(found, problems);
        // A good row has no first problem, and calling first on an empty list is not allowed.
        if (!problems.isEmpty())
            QCOMPARE(read.problems.first().stored, stored);
        const UserSettings& user = read.settings;
        QString path = user.ArchivePath;
        // Takes the temporary directory off the front, so "<temporary directory>/archive/"
        // compares as "archive/", the form used in the table.
        path.remove(fixture.dir.path() + '/');
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(path == "?/" ? "?" : path)
                     .arg(user.OnlineButtons)
                     .arg(user.MaxArchiveSize)
                     .arg(int(user.Waol20))
                     .arg(user.ServiceMailSuffix),
            values);
        // Reading reports nothing by itself and takes up nothing.
        QVERIFY(fixture.boxes.shown().isEmpty());
        // The global settings must still be empty: the values are in the returned object, and it
        // is for the caller to make them current.
        QCOMPARE(User.ArchivePath, QString());
        QVERIFY(!read.programPathStored);
    }

    // Lines of 100000 characters must neither break the reading nor hide what follows them: one
    // stands before the first section, the other is a value inside the user's section.
    void lineOfHundredThousandCharactersAndNoFinalNewline()
    {
        ConfigFixture fixture;
        const QString archive = fixture.makeDirectory("archive");
        QByteArray content = settingsWith({ "incoming archive=" + QString(100000, 'x') }, archive);
        content.prepend(QByteArray(100000, 'y') + '\n');
        // Drops the last line feed, so the file ends right after "waol20=-1".
        content.chop(1);
        fixture.writeSettings(content);
        CurrentScreenName = QStringLiteral("Jo");
        VerifyIniInfo(recordingSetup);
        QCOMPARE(reportTexts(fixture.boxes),
            QStringList { "The Archive filename for your incoming mail is missing or invalid" });
        // The overlong name is reported as invalid and still kept, cut to 254 characters.
        QCOMPARE(User.InArchiveName.size(), 254); // what the old buffer let through
        QCOMPARE(User.Waol20, true); // the last line, without its line end
    }

    void binaryJunkBeforeTheSections()
    {
        ConfigFixture fixture;
        const QString archive = fixture.makeDirectory("archive");
        QByteArray junk;
        // 37 is odd, so the sum runs through all 256 byte values in every 256 steps, 16 times in
        // 4096. Line feeds become zero bytes, which leaves the junk free of them until the one
        // added below puts "[Users]" at the start of a line.
        for (int i = 0; i < 4096; ++i)
            junk += char((i * 37 + 11) % 256 == '\n' ? 0 : (i * 37 + 11) % 256);
        fixture.writeSettings(junk + '\n' + settingsWith({}, archive));
        CurrentScreenName = QStringLiteral("Jo");
        VerifyIniInfo(recordingSetup);
        QCOMPARE(reportTexts(fixture.boxes), QStringList {});
        QCOMPARE(User.MaxArchiveSize, 45000);
    }

    void archivePath_data()
    {
        QTest::addColumn<QString>("path"); // %D the temporary directory
        QTest::addColumn<QString>("report");
        // An empty path makes archivePath remove the key instead of storing an empty value.
        QTest::newRow("missing") << ""
                                 << "The Archive Path is unknown!";
        QTest::newRow("does-not-exist") << "%D/nowhere"
                                        << "The Archive Path: \"%D/nowhere\" is invalid.";
        // The settings file itself serves as the path: it exists, but it is not a directory.
        QTest::newRow("is-a-file") << "%D/postlyne.ini"
                                   << "The Archive Path: \"%D/postlyne.ini\" is invalid.";
    }
    // An unusable archive path is the one problem that can end the program. Both outcomes run on
    // the same file: first the setup cancels, then it stores a good directory.
    void archivePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, report);
        ConfigFixture fixture;
        path.replace("%D", fixture.dir.path());
        report.replace("%D", fixture.dir.path());
        fixture.writeSettings(
            settingsWith({ path.isEmpty() ? "archive path" : "archive path=" + path }, ""));
        CurrentScreenName = QStringLiteral("Jo");

        // Without a repair the program ends.
        bool ended = false;
        // In the tests the end of the program arrives as an exception, so the checks after it can
        // still run.
        try {
            VerifyIniInfo(recordingSetup);
        } catch (const platform::ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        // The report comes first, then the setup runs once, and the shutdown follows because the
        // path is still bad afterwards.
        QCOMPARE(reportTexts(fixture.boxes),
            QStringList({ report, "Unexpected Error # 0 in VerifyIniInfo. Shutting down." }));
        QCOMPARE(fixture.boxes.shown().last().icon, platform::Icon::Stop);
        QCOMPARE(g_setupRuns, 1);

        // With a repair it goes on, with the repaired directory.
        fixture.boxes.clear();
        // The file still holds the bad path, so the same report appears again. This time the setup
        // stores a directory that exists, and the second test of the path passes.
        g_repairedArchivePath = fixture.makeDirectory("repaired");
        VerifyIniInfo(recordingSetup);
        QCOMPARE(reportTexts(fixture.boxes), QStringList { report });
        QCOMPARE(User.ArchivePath, g_repairedArchivePath + '/');
    }

    void driveNotReady_data()
    {
        // The number matters only as one or more than one: with 2, driveNotReady makes every
        // matching look-up fail.
        QTest::addColumn<int>("failingCalls"); // how many look-ups fail with 71
        QTest::addColumn<QList<platform::Answer>>("answers");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<bool>("ends");
        const QString door = config::InsertDiskText;
        // The single failure is used up by the first look-up, so the one repeated after Retry
        // finds the directory and no setup is needed.
        QTest::newRow("retry-succeeds") << 1 << QList<platform::Answer> { platform::Answer::Retry }
                                        << QStringList { door } << false;
        // Cancel makes the path count as invalid, which brings up the setup. The setup changes
        // nothing, but the look-up after it no longer fails, so the unchanged path passes.
        QTest::newRow("cancel-counts-as-bad-then-repair-test-passes")
            << 1 << QList<platform::Answer> { platform::Answer::Cancel }
            << QStringList { door, "The Archive Path: \"%A\" is invalid." } << false;
        // Answers go to the boxes in turn: Cancel to the disk prompt, Ok to the report, Cancel to
        // the second prompt. With the path still unusable after the setup, the program ends.
        QTest::newRow("cancel-in-the-second-test-shuts-down")
            << 2
            << QList<platform::Answer> { platform::Answer::Cancel, platform::Answer::Ok,
                   platform::Answer::Cancel }
            << QStringList { door, "The Archive Path: \"%A\" is invalid.", door,
                   config::ShuttingDown }
            << true;
    }
    void driveNotReady()
    {
        QFETCH(int, failingCalls);
        QFETCH(QList<platform::Answer>, answers);
        QFETCH(QStringList, reports);
        QFETCH(bool, ends);
        ConfigFixture fixture;
        const QString archive = fixture.makeDirectory("archive");
        fixture.writeSettings(settingsWith({}, archive));
        CurrentScreenName = QStringLiteral("Jo");
        auto real = platform::createPosixFileSystem();
        // Keeps a reference to the real file system, so that one must be declared first and
        // destroyed last.
        platform::FaultyFileSystem faulty(*real);
        // One failing look-up, or every one of them.
        faulty.fail(platform::FaultyFileSystem::Op::Info, 71, "archive", 1, failingCalls > 1);
        // Installed after the settings file has been written, so that preparing the test does not
        // use up the failure.
        platform::setFiles(&faulty);
        for (auto a : answers)
            fixture.boxes.script({ a });
        bool ended = false;
        try {
            VerifyIniInfo(recordingSetup);
        } catch (const platform::ProgramEnded&) {
            ended = true;
        }
        // Must come before the comparisons: a failed QCOMPARE leaves the function at once, and the
        // global would go on pointing at a local object that is gone.
        platform::setFiles(nullptr);
        reports.replaceInStrings("%A", archive);
        QCOMPARE(reportTexts(fixture.boxes), reports);
        QCOMPARE(ended, ends);
    }
};

// Returns what qExec returns, which is 0 when every test passed.
int runVerifyTests(int argc, char** argv)
{
    VerifyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_verify.moc"

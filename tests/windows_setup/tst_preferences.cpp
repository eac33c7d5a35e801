// The preferences dialog: loading from stored values, the typing rules, OK and its
// checks, the drive boxes and the auto-logon warning.
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/Signatures.h"
#include "doubles/FaultyFiles.h"
#include "windows/setup/FRMSETUP.h"
#include "windows/setup/FRMUSRST.h"
#include "windows/setup/SetupBoxes.h"
#include "windows/setup/SetupSignatures.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

using platform::Answer;
using platform::Icon;
using windows::frmUserSetup;

namespace {
// Checks the preferences dialog of one screen name: what it shows for stored, missing or invalid
// settings, which characters its fields take, and what OK refuses or confirms. The tests store
// their INI values first and construct the dialog afterwards, because it loads them on
// construction. They then work its controls by name and call its handlers directly instead of
// running it modally. The outcome is read from result() and confirmed(), and from the boxes, beeps
// and help calls that the fixture records. Before OK the result is often set to -1, which is
// neither Accepted nor Rejected, so that a dialog that stayed open can be told from one that
// closed.
const QString Zed = QStringLiteral("Zed");
}

namespace {

// The place of the on-line panel chosen in the preferences.
int selectedOption(const QWidget* dialog)
{
    for (int i = 0; i < 8; ++i) {
        if (control<QRadioButton>(dialog, "optOnLine", i)->isChecked())
            return i;
    }
    // Not a valid place, so a dialog with no button chosen fails against every expected value from
    // 0 to 7.
    return -1;
}

// Types like the keyboard does, one key event per character, any character.
void typeText(QWidget* widget, const QString& text)
{
    // The key code is left unknown and the character travels as the event's text, so the dialog's
    // filter is tested on the character itself, for letters without a key of their own too.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack.
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// The dialogs are locals of the test functions and so are gone before cleanup() drops the fixture
// whose files, boxes and volumes they use.
class TestPreferencesDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<SetupFixture> f;

private slots:
    void init() { f = std::make_unique<SetupFixture>(); }
    void cleanup() { f.reset(); }

    // With nothing stored for the name, the dialog must show its built-in values. These are also
    // the values that the loading tests expect when a stored entry is rejected.
    void opensWithTheDesignValues()
    {
        frmUserSetup d(Zed, 1, f->programPlace());
        QCOMPARE(control<QLineEdit>(&d, "txtInMailFileName")->text(), QStringLiteral("inmail.txt"));
        QCOMPARE(
            control<QLineEdit>(&d, "txtOutMailFileName")->text(), QStringLiteral("outmail.txt"));
        QCOMPARE(control<QLineEdit>(&d, "txtMaxFileSize")->text(), QStringLiteral("30000"));
        QCOMPARE(control<QCheckBox>(&d, "chkIncoming")->isChecked(), false);
        QCOMPARE(control<QCheckBox>(&d, "chkOutgoing")->isChecked(), true);
        QCOMPARE(control<QCheckBox>(&d, "chkAutoLogon")->isChecked(), false);
        QCOMPARE(selectedOption(&d), 0);
        QCOMPARE(control<QRadioButton>(&d, "optVersion", 0)->isChecked(), true);
        QCOMPARE(d.windowTitle(), QStringLiteral("Zed"));
        QCOMPARE(control<QLabel>(&d, "lblUserSetupHelp")->text(),
            QStringLiteral("Push F1 for help on User Setup"));
        QCOMPARE(
            control<QLabel>(&d, "lblGenericHelp")->text(), QStringLiteral("Push F1 for more help"));
        // Twelve characters hold the longest DOS name: eight, the dot and three. Nine digits allow
        // sizes up to 999999999.
        QCOMPARE(control<QLineEdit>(&d, "txtInMailFileName")->maxLength(), 12);
        QCOMPARE(control<QLineEdit>(&d, "txtMaxFileSize")->maxLength(), 9);
        // Nothing stored: the client boxes are on the program's directory, the archive boxes on
        // a folder of the name's own there.
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirWAOLPath")->path(), f->programDir);
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->programDir + "/zed");
        QCOMPARE(control<QLabel>(&d, "lblArchivePath")->toolTip(), f->programDir + "/zed");
    }

    // The numbers run around a window's edge from the bottom right corner, and the stored place is
    // such a number. Moving a button without its number would therefore change what a stored value
    // means.
    void ringOfLocations()
    {
        frmUserSetup d(Zed, 1, f->programPlace());
        // Top row 4 5 6, middle 3 and 7, bottom 2 1 0.
        auto at
            = [&](int i) { return control<QRadioButton>(&d, "optOnLine", i)->geometry().center(); };
        // Centres are compared, so the size of a button does not matter. In Qt y grows downwards,
        // and a smaller y means a higher row.
        QVERIFY(at(4).y() == at(5).y() && at(5).y() == at(6).y());
        QVERIFY(at(2).y() == at(1).y() && at(1).y() == at(0).y());
        QVERIFY(at(4).y() < at(3).y() && at(3).y() < at(2).y());
        QVERIFY(at(3).y() == at(7).y());
        QVERIFY(at(4).x() == at(3).x() && at(3).x() == at(2).x());
        QVERIFY(at(5).x() == at(1).x());
        QVERIFY(at(6).x() == at(7).x() && at(7).x() == at(0).x());
        QVERIFY(at(2).x() < at(1).x() && at(1).x() < at(0).x());
        for (int i = 0; i < 8; ++i)
            QVERIFY(control<QRadioButton>(&d, "optOnLine", i)->text().isEmpty());
    }

    // One stored key per row. What "expected" means depends on the key: a version, the text of a
    // field, a button's number, or the state of a check box.
    void loadsStoredValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("waol20-true") << "waol20"
                                     << "true"
                                     << "2.x";
        QTest::newRow("waol20-minus-one") << "waol20"
                                          << "-1"
                                          << "2.x";
        QTest::newRow("waol20-one") << "waol20"
                                    << "1"
                                    << "2.x";
        QTest::newRow("waol20-on") << "waol20"
                                   << "on"
                                   << "2.x";
        // Letter case does not count, as the start-up reads the version.
        QTest::newRow("waol20-upper-TRUE") << "waol20"
                                           << "TRUE"
                                           << "2.x";
        QTest::newRow("waol20-On") << "waol20"
                                   << "On"
                                   << "2.x";
        // The leading blank is the form in which the dialog's own numbers are written, as in
        // "Online Buttons= 0", so it must not upset the reading.
        QTest::newRow("waol20-signed-zero") << "waol20"
                                            << " 0"
                                            << "1.x";
        // "yes" does not count as true, and the version falls back to 1.x.
        QTest::newRow("waol20-yes") << "waol20"
                                    << "yes"
                                    << "1.x";
        QTest::newRow("size-largest") << "maximum archive size"
                                      << "999999999"
                                      << "999999999";
        // One more than the largest size needs a tenth digit, which the field cannot hold, so the
        // default of 30000 is shown and not a cut-off number.
        QTest::newRow("size-one-billion") << "maximum archive size"
                                          << "1000000000"
                                          << "30000";
        QTest::newRow("size-ten-digits") << "maximum archive size"
                                         << "9999999999"
                                         << "30000";
        QTest::newRow("size-zero") << "maximum archive size"
                                   << "0"
                                   << "30000";
        QTest::newRow("size-negative") << "maximum archive size"
                                       << "-5"
                                       << "30000";
        QTest::newRow("size-letters") << "maximum archive size"
                                      << "lots"
                                      << "30000";
        QTest::newRow("size-one") << "maximum archive size"
                                  << "1"
                                  << "1";
        // The value is read as a number and not as a string of digits: 5e3 is 5 times 1000 and
        // appears written out as 5000.
        QTest::newRow("size-exponent") << "maximum archive size"
                                       << "5e3"
                                       << "5000";
        QTest::newRow("in-valid") << "incoming archive"
                                  << "!mail.txt"
                                  << "!mail.txt";
        QTest::newRow("in-device") << "incoming archive"
                                   << "CON"
                                   << "inmail.txt";
        QTest::newRow("in-blank") << "incoming archive"
                                  << "in mail.txt"
                                  << "inmail.txt";
        // The part before the dot has nine characters, one more than a DOS name allows.
        QTest::newRow("in-long-base") << "incoming archive"
                                      << "incoming1.txt"
                                      << "inmail.txt";
        QTest::newRow("in-long-extension") << "incoming archive"
                                           << "in.text"
                                           << "inmail.txt";
        // "?" is also what reading an unset key gives, so a stored question mark ends in the same
        // default as a missing entry.
        QTest::newRow("in-question-mark") << "incoming archive"
                                          << "?"
                                          << "inmail.txt";
        QTest::newRow("out-two-dots") << "outgoing archive"
                                      << "a.b.c"
                                      << "outmail.txt";
        // Only the bare device name is refused. With an extension the name is accepted, in
        // contrast to the "CON" row above.
        QTest::newRow("out-con-with-extension") << "outgoing archive"
                                                << "con.txt"
                                                << "con.txt";
        QTest::newRow("buttons-three") << "Online Buttons"
                                       << " 3"
                                       << "3";
        QTest::newRow("buttons-seven") << "Online Buttons"
                                       << "7"
                                       << "7";
        // The places run from 0 to 7, so 8 is the first number too large and falls back to 0.
        QTest::newRow("buttons-eight") << "Online Buttons"
                                       << "8"
                                       << "0";
        QTest::newRow("buttons-minus-one") << "Online Buttons"
                                           << "-1"
                                           << "0";
        // A half is not rounded up here: 6.5 gives 6 and not 7, the place the start-up would use
        // for the same entry.
        QTest::newRow("buttons-fraction-rounds-as-at-the-start") << "Online Buttons"
                                                                 << " 6.5"
                                                                 << "6";
        QTest::newRow("buttons-letters") << "Online Buttons"
                                         << "x"
                                         << "0";
        QTest::newRow("incoming-TRUE") << "archive incoming"
                                       << "TRUE"
                                       << "checked";
        // A word that is neither true nor false leaves the box as designed. For incoming mail that
        // is unchecked, and for outgoing mail checked, as the "junk" row shows.
        QTest::newRow("incoming-yes-stays") << "archive incoming"
                                            << "yes"
                                            << "unchecked";
        QTest::newRow("outgoing-off") << "archive outgoing"
                                      << "off"
                                      << "unchecked";
        QTest::newRow("outgoing-junk-stays") << "archive outgoing"
                                             << "junk"
                                             << "checked";
        QTest::newRow("autologon-1") << "auto logon"
                                     << "1"
                                     << "checked";
    }
    // Stores one value, opens the dialog and reads back the control that belongs to the key. The
    // values not stored keep their defaults, so a row tests one setting by itself.
    void loadsStoredValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        f->store("Zed", { { key, value } });
        // Two names are passed on purpose. With one name the auto-logon warning does not appear at
        // all, and the check for no boxes at the end would prove nothing.
        frmUserSetup d(Zed, 2, f->programPlace());
        QString actual;
        if (key == "waol20")
            actual = control<QRadioButton>(&d, "optVersion", 1)->isChecked() ? "2.x" : "1.x";
        else if (key == "maximum archive size")
            actual = control<QLineEdit>(&d, "txtMaxFileSize")->text();
        else if (key == "incoming archive")
            actual = control<QLineEdit>(&d, "txtInMailFileName")->text();
        else if (key == "outgoing archive")
            actual = control<QLineEdit>(&d, "txtOutMailFileName")->text();
        else if (key == "Online Buttons")
            actual = QString::number(selectedOption(&d));
        else {
            // The last branch takes any key not named before it, which in the rows above is "auto
            // logon" alone.
            QCheckBox* box = key == "archive incoming" ? control<QCheckBox>(&d, "chkIncoming")
                : key == "archive outgoing"            ? control<QCheckBox>(&d, "chkOutgoing")
                                                       : control<QCheckBox>(&d, "chkAutoLogon");
            actual = box->isChecked() ? "checked" : "unchecked";
        }
        QCOMPARE(actual, expected);
        // Loading never warns about auto-logon, whatever it loads.
        QVERIFY(f->boxes.shown().isEmpty());
    }

    // Qt Test calls the data function before init(), when there is no fixture yet. The rows
    // therefore hold placeholders such as @client, which the test replaces with real paths.
    void programPathFallbacks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("programPath");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored") << "@client"
                                << ""
                                << "@archive"
                                << "@client";
        // A stored directory that no longer exists leads to the program's directory. The path of
        // the loaded settings, though set in this row, is not used in its place.
        QTest::newRow("stored-missing-directory") << "@client/gone"
                                                  << "@archive/"
                                                  << ""
                                                  << "@program";
        QTest::newRow("unset-no-fallback") << ""
                                           << ""
                                           << ""
                                           << "@program";
        QTest::newRow("unset-shared-path") << ""
                                           << "@archive/"
                                           << ""
                                           << "@archive";
        // With nothing usable stored, the path handed to the constructor comes before the one in
        // the loaded settings. A stored path beats both, as the first row shows.
        QTest::newRow("unset-pending-wins") << ""
                                            << "@archive/"
                                            << "@client"
                                            << "@client";
    }
    void programPathFallbacks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, programPath);
        QFETCH(QString, pending);
        QFETCH(QString, expected);
        // The text is taken by value because QString::replace changes the string it is called on,
        // and the row's own text is needed again for the second check.
        auto fill = [&](QString s) {
            return s.replace("@client", f->clientDir)
                .replace("@archive", f->archiveDir)
                .replace("@program", f->programDir);
        };
        f->store("Zed", { { "program path", fill(stored) } });
        config::User.ProgramPath = fill(programPath);
        // The last argument is the program path to suggest when the name has none stored.
        frmUserSetup d(Zed, 1, f->programPlace(), fill(pending));
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirWAOLPath")->path(), fill(expected));
        QCOMPARE(control<QLabel>(&d, "lblProgPath")->toolTip(), fill(expected));
    }

    // Nothing stored, as for a new screen name: a copy run from its own folder opens both
    // lists there; an installed copy, whose data folder the user may not write to (or must
    // not, when the user is root), opens the client's list where a user keeps Windows
    // programs and the archive list in the user's own data folder, made for its owner only.
    // Either way the archive list opens on a folder of the name's own.
    void defaultFoldersFollowTheProgramsPlace_data()
    {
        // Two conditions decide: the program must lie in its own folder, and that folder must be
        // writable. The second row fails one and the last row the other, and both end in the
        // user's data folder.
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("winePrefix");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("archive");
        QTest::newRow("build-tree") << "@program" << true << true << "@program"
                                    << "@program/zed";
        QTest::newRow("own-folder-read-only") << "@program" << false << false << "@home"
                                              << "@data/zed";
        QTest::newRow("installed-with-a-wine-prefix") << "@bin" << false << true << "@wine"
                                                      << "@data/zed";
        QTest::newRow("installed-without-wine") << "@bin" << false << false << "@home"
                                                << "@data/zed";
        // Root could write to the program's folder, so the writable flag alone must not be
        // trusted. The program being in another folder is what sends the archive to the data
        // folder.
        QTest::newRow("installed-run-by-root") << "@bin" << true << false << "@home"
                                               << "@data/zed";
    }
    void defaultFoldersFollowTheProgramsPlace()
    {
        QFETCH(QString, executable);
        QFETCH(bool, writable);
        QFETCH(bool, winePrefix);
        QFETCH(QString, client);
        QFETCH(QString, archive);
        const QString home = f->makeDirectory("home");
        // The prefix is created in every row, but the dialog learns of it only through the
        // ProgramPlace. This shows that it goes by what it is told and does not look on the disk
        // by itself.
        const QString wine = f->makeDirectory("home/.wine/drive_c");
        // Just a path, not yet a folder; whether the dialog creates it is part of what is tested.
        const QString data = f->path("home/.local/share/postlyne");
        auto fill = [&](QString s) {
            return s.replace("@program", f->programDir)
                .replace("@bin", f->path("bin"))
                .replace("@home", home)
                .replace("@wine", wine)
                .replace("@data", data);
        };
        const platform::ProgramPlace place { f->programDir, fill(executable), writable, home,
            winePrefix ? wine : QString(), data };

        frmUserSetup d(Zed, 1, place);
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirWAOLPath")->path(), fill(client));
        QCOMPARE(control<QLabel>(&d, "lblProgPath")->toolTip(), fill(client));
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), fill(archive));
        QCOMPARE(control<QLabel>(&d, "lblArchivePath")->toolTip(), fill(archive));
        if (archive == "@data/zed") {
            // Each folder in this list has to be created by the dialog, and each has to get the
            // owner-only mode. A parent made with looser rights would fail even if the last folder
            // were right.
            for (const QString& made : { data + "/zed", data, f->path("home/.local/share") }) {
                struct stat st { };
                QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
                // st_mode also holds the file type; the mask leaves the nine permission bits, and
                // 0700 means access for the owner alone.
                QCOMPARE(int(st.st_mode & 0777), 0700);
            }
        } else {
            // When the program's own folder serves, opening the dialog must not create a data
            // folder as a side effect.
            QVERIFY(!QFileInfo::exists(data));
        }
    }

    // The user's data folder cannot be made (a file stands where a parent belongs): the
    // archive list stays on the current directory, and the user chooses another.
    void userDataFolderThatCannotBeMade()
    {
        // A plain file takes the place of the home folder, so nothing can be created below it,
        // whoever runs the test.
        f->writeFile("home", "a file, not a folder");
        frmUserSetup d(Zed, 1,
            platform::ProgramPlace { f->programDir, f->path("bin"), false, f->path("home"),
                QString(), f->path("home/.local/share/postlyne") });
        // No message appears either: opening the dialog does not fail over this, and the box is
        // left on a folder that exists.
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->temp.path());
        QVERIFY(f->boxes.texts().isEmpty());
    }

    void archivePathOnADiskThatIsNotReady_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("retry-finds-it") << Answer::Retry << "@archive";
        QTest::newRow("cancel-own-folder") << Answer::Cancel << "@program/zed";
    }
    // The stored archive folder does exist, but the first look at it fails. Retry then finds it,
    // while Cancel gives it up for the name's own folder.
    void archivePathOnADiskThatIsNotReady()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, expected);
        // replace works on the string in place, so "expected" holds the real path from here on.
        expected.replace("@archive", f->archiveDir).replace("@program", f->programDir);
        f->store("Zed", { { "archive path", f->archiveDir } });
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(platform::FaultyFileSystem::Op::Info, 71, "/archive", 1, false);
        // The dialog looks the path up while it is being constructed, so the faulty file system
        // must be in use before that and be taken out again before the checks, which may return
        // early.
        platform::setFiles(&faulty);
        f->boxes.script({ answer });
        frmUserSetup d(Zed, 1, f->programPlace());
        platform::setFiles(nullptr);
        // One box for either answer: after Retry the second look succeeds, and after Cancel the
        // same folder is not asked about again.
        QCOMPARE(f->boxes.texts(), QStringList { config::InsertDiskText });
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), expected);
    }

    // "refused" is the number of characters turned away. Each one costs a beep and a message box
    // of its own, so it also gives the number of boxes.
    void archiveNameTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("refused");
        QTest::newRow("allowed-punctuation") << "!#$%&'()-.@^"
                                             << "!#$%&'()-.@^" << 0;
        QTest::newRow("braces-tilde-backquote") << "{}~`_AZaz09"
                                                << "{}~`_AZaz09" << 0;
        QTest::newRow("blank") << "my mail"
                               << "mymail" << 1;
        QTest::newRow("quote-star-slash") << "a\"*/b"
                                          << "ab" << 3;
        // Seven of the nine characters are refused and the two letters around them stay, so a
        // refusal does not stop the typing that follows.
        QTest::newRow("plus-comma-semicolon") << "a+,;=[]|b"
                                              << "ab" << 7;
        // Decoded from UTF-8, the accented letter is one character and is refused once, not once
        // for each of its two bytes.
        QTest::newRow("non-ascii") << QString::fromUtf8("pé") << "p" << 1;
    }
    void archiveNameTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, refused);
        frmUserSetup d(Zed, 1, f->programPlace());
        // The field starts with a default name and takes 12 characters. The first row types
        // exactly 12, so anything left in the field would push some of them out.
        control<QLineEdit>(&d, "txtInMailFileName")->clear();
        typeText(control<QLineEdit>(&d, "txtInMailFileName"), typed);
        QCOMPARE(control<QLineEdit>(&d, "txtInMailFileName")->text(), expected);
        QCOMPARE(f->system.beeps, refused);
        QCOMPARE(f->boxes.shown().size(), refused);
        for (const platform::MessageBox& box : f->boxes.shown()) {
            QCOMPARE(box.text,
                QStringLiteral(
                    "The archive filename can contain only valid DOS filename characters."));
            QCOMPARE(box.icon, Icon::Information);
            QCOMPARE(box.title, config::MsgTitle);
        }
        // Keys for editing must get past the character filter; a filter that refused them would
        // make a typing mistake impossible to take back.
        QTest::keyClick(control<QLineEdit>(&d, "txtInMailFileName"), Qt::Key_Backspace);
        QCOMPARE(control<QLineEdit>(&d, "txtInMailFileName")->text(), expected.chopped(1));
    }

    // Of "12a3 -4.5" the letter, the blank, the minus and the dot are refused, which makes four
    // beeps and leaves 12345. Unlike the file names, this field shows no message.
    void sizeTypingTakesDigitsOnly()
    {
        frmUserSetup d(Zed, 1, f->programPlace());
        control<QLineEdit>(&d, "txtMaxFileSize")->clear();
        QTest::keyClicks(control<QLineEdit>(&d, "txtMaxFileSize"), QStringLiteral("12a3 -4.5"));
        QCOMPARE(control<QLineEdit>(&d, "txtMaxFileSize")->text(), QStringLiteral("12345"));
        QCOMPARE(f->system.beeps, 4);
        QVERIFY(f->boxes.shown().isEmpty());
        QTest::keyClicks(control<QLineEdit>(&d, "txtMaxFileSize"), QStringLiteral("67890"));
        // Five more digits would make ten, but the field holds nine, so the closing 0 is dropped.
        QCOMPARE(control<QLineEdit>(&d, "txtMaxFileSize")->text(), QStringLiteral("123456789"));
    }

    void okWithoutClientProgramKeepsTheDialogOpen()
    {
        // The folder exists but contains no waol.exe, so the refusal comes from the missing
        // program.
        f->store("Zed", { { "program path", f->archiveDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        d.show();
        // A widget gets the focus only in an active window, so the focus check below depends on
        // waiting here.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(
            f->boxes.texts(), QStringList { "Can't find waol.exe in \"" + f->archiveDir + "\"!" });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Warning);
        QCOMPARE(d.result(), -1);
        // A refused OK must lead the user to the control at fault. The check is repeated for a
        // while because the focus may arrive only after events have been handled.
        QTRY_VERIFY(control<windows::DirectoryBox>(&d, "dirWAOLPath")->hasFocus());
        d.cmdCancel_Click();
    }

    // File names on this system differ by letter case, so WAOL.EXE is another name than waol.exe
    // and is found only by a search that ignores case.
    void okFindsTheClientInAnyLetterCase()
    {
        const QString upper = f->makeDirectory("upper");
        f->writeFile("upper/WAOL.EXE", "#!/bin/sh\n");
        // The client must be startable, not just present. The script line makes it a program of
        // this system, and without the owner's permission to run it OK would be refused.
        QFile::setPermissions(f->path("upper/WAOL.EXE"), QFile::ReadOwner | QFile::ExeOwner);
        f->store("Zed", { { "program path", upper } });
        frmUserSetup d(Zed, 1, f->programPlace());
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.confirmed().ProgramPath, upper);
    }

    // Highlighting a folder in the tree does not choose it yet. The first OK opens the entry and
    // keeps the dialog up, and the second confirms it, so a user sees which folder is taken.
    void okOpensAHighlightedEntryFirst()
    {
        // Created before the dialog, so that the tree has exactly one entry below the archive
        // folder when it is built.
        f->makeDirectory("archive/letters");
        f->store("Zed", { { "program path", f->clientDir }, { "archive path", f->archiveDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        QTreeWidgetItem* current = control<windows::DirectoryBox>(&d, "dirArchive")->currentItem();
        QCOMPARE(current->childCount(), 1);
        control<windows::DirectoryBox>(&d, "dirArchive")->setCurrentItem(current->child(0));
        d.setResult(-1);
        d.cmdOK_Click();
        // Still the marker: this OK was spent on opening the folder.
        QCOMPARE(d.result(), -1);
        QCOMPARE(
            control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->archiveDir + "/letters");
        QCOMPARE(control<QLabel>(&d, "lblArchivePath")->toolTip(), f->archiveDir + "/letters");
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.confirmed().ArchivePath, f->archiveDir + "/letters");
    }

    // An archive folder chosen that is another name's is named and asked about; the folder a
    // name has already (shared from an older setup) is kept without a word.
    void archiveFolderOfAnotherName_data()
    {
        QTest::addColumn<QString>("stored"); // Zed's archive path before
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("another-names-no") << ""
                                          << "@amy" << Answer::No << true << false;
        // The added "/." spells the same folder differently, so this row fails if the folders are
        // compared as plain text.
        QTest::newRow("another-names-yes") << ""
                                           << "@amy/." << Answer::Yes << true << true;
        // The answer waiting is No, though no question should come. If one did, it would stop the
        // dialog and the row would fail on the result as well.
        QTest::newRow("own-folder-shared-before") << "@amy"
                                                  << "@amy" << Answer::No << false << true;
        QTest::newRow("a-folder-of-its-own") << ""
                                             << "@archive" << Answer::No << false << true;
    }
    void archiveFolderOfAnotherName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(Answer, answer);
        QFETCH(bool, asked);
        QFETCH(bool, confirmed);
        const QString amy = f->makeDirectory("amy");
        auto fill
            = [&](QString s) { return s.replace("@amy", amy).replace("@archive", f->archiveDir); };
        // Both names have to be in the list of users, since the folder is compared with those of
        // the other names set up.
        f->store("Users", { { "ScreenName1", "Amy" }, { "ScreenName2", "Zed" } });
        f->store("Amy", { { "archive path", amy } });
        f->store("Zed", { { "program path", f->clientDir } });
        // Only a row with an earlier folder stores one. In the others the folder chosen below is
        // new for Zed, and that is what makes the question due.
        if (!stored.isEmpty())
            f->store("Zed", { { "archive path", fill(stored) } });
        frmUserSetup d(Zed, 2, f->programPlace());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->setPath(fill(chosen)), 0);
        f->boxes.script({ answer });
        d.setResult(-1);
        d.cmdOK_Click();
        if (asked) {
            QCOMPARE(f->boxes.texts(),
                QStringList { "The folder \"" + amy
                    + "\" is already the archive folder of Amy. Screen names that share a folder "
                      "see each other's kept mail and queued letters, and a log-on would type the "
                      "letters of one under the other.\nUse it for Zed all the same?" });
            QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::YesNo);
            // The second of the Yes and No buttons is the default, so pressing Enter without
            // reading does not share the folder.
            QCOMPARE(f->boxes.shown().first().defaultButton, platform::DefaultButton::Second);
        } else {
            QVERIFY(f->boxes.texts().isEmpty());
        }
        // Yes closes the dialog with the shared folder, while No leaves the marker in place and
        // the dialog open for another choice.
        QCOMPARE(d.result(), confirmed ? int(QDialog::Accepted) : -1);
        if (!confirmed) {
            QTRY_VERIFY(control<windows::DirectoryBox>(&d, "dirArchive")->hasFocus());
            d.cmdCancel_Click();
        }
    }

    // A client program that is there but cannot be started keeps the dialog open, named with
    // the reason.
    void okRefusesAClientThatCannotStart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not-marked-executable")
            << QByteArray("#!/bin/sh\n")
            << "The client program \"@dir/waol.exe\" cannot be started: it is not executable "
               "(its permission to run is not set).";
        // The file is written the same way as in the first row, so it is not marked executable
        // either. The message still speaks of the content, which means that the content is judged
        // before the permission.
        QTest::newRow("not-a-program")
            << QByteArray("not a program")
            << "\"waol.exe\" is not a program: it is neither a Windows program nor a program of "
               "this system.";
    }
    void okRefusesAClientThatCannotStart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString dir = f->makeDirectory("bad");
        f->writeFile("bad/waol.exe", bytes);
        f->store("Zed", { { "program path", dir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.setResult(-1);
        d.cmdOK_Click();
        // The reason is completed with the folder while the list is built; a text without the
        // placeholder stays as it is.
        QCOMPARE(f->boxes.texts(),
            QStringList {
                "Can't start waol.exe in \"" + dir + "\"!\n" + reason.replace("@dir", dir) });
        QCOMPARE(d.result(), -1);
        QTRY_VERIFY(control<windows::DirectoryBox>(&d, "dirWAOLPath")->hasFocus());
        d.cmdCancel_Click();
    }

    // Each signature as stored: one the preferences wrote shows as its plain text; one written
    // in the notation by hand shows as it stands, with what it does.
    void signaturesShowAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("note"); // a part of it
        // Contains characters with a meaning in the notation, parentheses and a plus sign, and a
        // line break, so the round trip through signatureValue has something to protect.
        const QString plain = QStringLiteral("Best,\nJo (Rheinland) +49");
        QTest::newRow("written-from-plain-text") << config::signatureValue(
            plain) << plain << "Typed into your letter exactly as written here.";
        QTest::newRow("none") << ""
                              << ""
                              << "Typed into your letter exactly as written here.";
        // By hand, parentheses only group, so the letter would get the word without them. The box
        // shows them and the note tells the difference.
        QTest::newRow("group-by-hand") << "(Rheinland)"
                                       << "(Rheinland)"
                                       << "it types \"Rheinland\". It is kept as it is unless you "
                                          "change it";
        QTest::newRow("keys-by-hand") << "{TAB}Jo"
                                      << "{TAB}Jo"
                                      << "with keys as well as text";
        // A faulty entry is shown with its fault and not dropped, so the user can see it and mend
        // it.
        QTest::newRow("fault-by-hand") << "Jo{NOSUCHKEY}"
                                       << "Jo{NOSUCHKEY}"
                                       << "with a fault: \"{NOSUCHKEY}\" is not a key name.";
    }
    void signaturesShowAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, note);
        f->store("Zed", { { "program path", f->clientDir }, { "Signature4", stored } });
        frmUserSetup d(Zed, 1, f->programPlace());
        windows::SignaturesBox* box = control<windows::SignaturesBox>(&d, "fraSignatures");
        // The box opens on the first signature, for which nothing is stored; the fourth one
        // appears after its button is clicked.
        QCOMPARE(control<QPlainTextEdit>(box, "txtSignature")->toPlainText(), QString());
        // The buttons count from 0 and the keys from 1, so button 3 belongs to Signature4.
        control<QRadioButton>(box, "optSignature", 3)->click();
        QCOMPARE(control<QPlainTextEdit>(box, "txtSignature")->toPlainText(), shown);
        QVERIFY2(control<QLabel>(box, "lblSignatureNote")->text().contains(note),
            qPrintable(control<QLabel>(box, "lblSignatureNote")->text()));
        // Confirmed unchanged, nothing is written.
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // A signature without a value means "not changed". Writing the shown text back instead
        // would turn notation written by hand into plain text.
        for (const auto& value : d.confirmed().Signatures)
            QVERIFY(!value);
    }

    // Once edited, even back to the same text, a hand-written signature is the plain text the
    // box shows, and the note says so at once.
    void editingANotationSignatureMakesItPlainText()
    {
        f->store("Zed", { { "program path", f->clientDir }, { "Signature1", "(Rheinland)" } });
        frmUserSetup d(Zed, 1, f->programPlace());
        windows::SignaturesBox* box = control<windows::SignaturesBox>(&d, "fraSignatures");
        QVERIFY(control<QLabel>(box, "lblSignatureNote")
                    ->text()
                    .startsWith("Written in the keystroke notation"));
        control<QPlainTextEdit>(box, "txtSignature")->setFocus();
        // The cursor goes to the end first, so that Backspace removes the x just typed. The text
        // is then the same as before, yet it counts as edited.
        QTest::keyClick(control<QPlainTextEdit>(box, "txtSignature"), Qt::Key_End);
        QTest::keyClicks(control<QPlainTextEdit>(box, "txtSignature"), QStringLiteral("x"));
        QTest::keyClick(control<QPlainTextEdit>(box, "txtSignature"), Qt::Key_Backspace);
        QCOMPARE(control<QLabel>(box, "lblSignatureNote")->text(),
            QStringLiteral("Typed into your letter exactly as written here."));
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // As plain text the parentheses have to be typed themselves, so each is put in braces;
        // before the edit the same characters were a group and typed nothing.
        QCOMPARE(d.confirmed().Signatures[0], QStringLiteral("{(}Rheinland{)}"));
    }

    // The limit applies to the signature as written for typing, not as shown: each parenthesis
    // becomes three characters, so 100 of them need 300 where 254 are allowed.
    void signatureTooLongForASetting()
    {
        f->store("Zed", { { "program path", f->clientDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        windows::SignaturesBox* box = control<windows::SignaturesBox>(&d, "fraSignatures");
        control<QRadioButton>(box, "optSignature", 2)->click();
        // 100 parentheses take 300 characters once braced.
        control<QPlainTextEdit>(box, "txtSignature")->setPlainText(QString(100, u'('));
        // Moves to another signature before OK. The long text must be remembered for the third one
        // and be checked although it is no longer on show.
        control<QRadioButton>(box, "optSignature", 0)->click();
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(f->boxes.texts(),
            QStringList {
                "Signature 3 is too long: written for typing it takes 300 characters, and "
                "a setting holds at most 254. Please shorten it." });
        QCOMPARE(d.result(), -1);
        // The refusal brings the third signature back into the box with its text intact, ready to
        // be shortened.
        QVERIFY(control<QRadioButton>(box, "optSignature", 2)->isChecked());
        QCOMPARE(control<QPlainTextEdit>(box, "txtSignature")->toPlainText(), QString(100, u'('));
        // 84 of them fit.
        control<QPlainTextEdit>(box, "txtSignature")->setPlainText(QString(84, u'('));
        // 84 parentheses take 252 characters, within the limit; one more would take 255.
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.confirmed().Signatures[2], QString(84, u'(').replace("(", "{(}"));
    }

    void okRefusesAnInvalidArchiveName_data()
    {
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("outgoing");
        QTest::addColumn<QString>("message");
        QTest::newRow("incoming-device")
            << "con"
            << "outmail.txt"
            << "\"con\" is not a valid DOS filename. Please try again.";
        QTest::newRow("incoming-empty") << ""
                                        << "outmail.txt"
                                        << "\"\" is not a valid DOS filename. Please try again.";
        // A dot with nothing after it is refused, although "outgoing1" without any dot fails in
        // the next row only for its length.
        QTest::newRow("outgoing-no-extension-after-dot")
            << "inmail.txt"
            << "out."
            << "\"out.\" is not a valid DOS filename. Please try again.";
        QTest::newRow("outgoing-nine-characters")
            << "inmail.txt"
            << "outgoing1"
            << "\"outgoing1\" is not a valid DOS filename. Please try again.";
    }
    void okRefusesAnInvalidArchiveName()
    {
        QFETCH(QString, incoming);
        QFETCH(QString, outgoing);
        QFETCH(QString, message);
        // A valid client folder, so that the file name is the one thing left to refuse.
        f->store("Zed", { { "program path", f->clientDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        // setText sends no key events and so goes round the filter on typing. The check made by OK
        // has to catch these names by itself.
        control<QLineEdit>(&d, "txtInMailFileName")->setText(incoming);
        control<QLineEdit>(&d, "txtOutMailFileName")->setText(outgoing);
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(f->boxes.texts(), QStringList { message });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Information);
        QCOMPARE(f->system.beeps, 1);
        QCOMPARE(d.result(), -1);
    }

    // Each control is moved away from its design value, so a setting that OK forgot to pass on
    // would show up as the old default.
    void okConfirmsEveryValue()
    {
        f->store("Zed", { { "program path", f->clientDir }, { "archive path", f->archiveDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        control<QCheckBox>(&d, "chkIncoming")->setChecked(true);
        control<QCheckBox>(&d, "chkOutgoing")->setChecked(false);
        control<QCheckBox>(&d, "chkAutoLogon")->setChecked(true);
        control<QRadioButton>(&d, "optOnLine", 5)->setChecked(true);
        control<QRadioButton>(&d, "optVersion", 1)->setChecked(true);
        control<QLineEdit>(&d, "txtInMailFileName")->setText("in.txt");
        control<QLineEdit>(&d, "txtOutMailFileName")->setText("out.txt");
        control<QLineEdit>(&d, "txtMaxFileSize")->setText("4096");
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const auto& p = d.confirmed();
        QCOMPARE(p.ProgramPath, f->clientDir);
        QCOMPARE(p.ArchivePath, f->archiveDir);
        // Check boxes are confirmed as the words that go into the INI file, while the version
        // stays a bool.
        QCOMPARE(p.ArchiveIncoming, QStringLiteral("true"));
        QCOMPARE(p.ArchiveOutgoing, QStringLiteral("false"));
        QCOMPARE(p.AutoLogon, QStringLiteral("true"));
        QCOMPARE(int(p.OnlineButtons), 5);
        QCOMPARE(p.Waol20, true);
        QCOMPARE(p.IncomingArchive, QStringLiteral("in.txt"));
        QCOMPARE(p.OutgoingArchive, QStringLiteral("out.txt"));
        QCOMPARE(p.MaxArchiveSize, QStringLiteral("4096"));
    }

    void cancelChangesNothing()
    {
        f->store("Zed", { { "program path", f->clientDir } });
        frmUserSetup d(Zed, 1, f->programPlace(), QStringLiteral("/kept"));
        d.cmdCancel_Click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // After Cancel the confirmed values are empty, even with a path handed in to suggest. A
        // caller must look at the result before using them.
        QCOMPARE(d.confirmed().ProgramPath, QString());
    }

    void autoLogonWarning_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("warnings");
        QTest::newRow("one-name") << 1 << 0;
        QTest::newRow("two-names") << 2 << 2;
    }
    // Clicks the box on, off and on again. With two names that makes two warnings, one for each
    // time it is switched on; with a single name there is nobody else to warn about.
    void autoLogonWarning()
    {
        QFETCH(int, names);
        QFETCH(int, warnings);
        frmUserSetup d(Zed, names, f->programPlace());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        control<QCheckBox>(&d, "chkAutoLogon")->click(); // checked: warns
        control<QCheckBox>(&d, "chkAutoLogon")->click(); // unchecked: no warning
        control<QCheckBox>(&d, "chkAutoLogon")->click(); // checked again: warns again
        QCOMPARE(f->boxes.shown().size(), warnings);
        QCOMPARE(f->system.beeps, warnings);
        for (const platform::MessageBox& box : f->boxes.shown()) {
            QCOMPARE(box.text,
                QStringLiteral("Using Auto-Logon is NOT recommended in multiple user setups! Click "
                               "OK and push F1 for more info."));
            QCOMPARE(box.icon, Icon::Warning);
            QCOMPARE(box.title, config::MsgTitle);
        }
        d.cmdCancel_Click();
    }

    void unreadableDriveGoesBackToTheDirectorysDrive()
    {
        // The volumes and their state are set before the dialog is built, since its drive boxes
        // are filled from them.
        f->volumes.list = { { "/", QString() }, { "/mnt/floppy/", "floppy" } };
        f->volumes.unreadable = { "/mnt/floppy/" };
        f->store("Zed", { { "archive path", f->archiveDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        QCOMPARE(control<windows::DriveBox>(&d, "drvArchive")->count(), 2);
        QCOMPARE(control<windows::DriveBox>(&d, "drvArchive")->itemText(1),
            QStringLiteral("/mnt/floppy/ [floppy]"));
        control<windows::DriveBox>(&d, "drvArchive")->setCurrentIndex(1);
        // Retry meets the same unreadable drive and asks again, and Cancel then gives up, which
        // makes two boxes in all.
        f->boxes.script({ Answer::Retry, Answer::Cancel });
        // Called by hand with the new drive, because setting the index from code is not the user's
        // choice that normally leads here.
        d.drvArchive_Change("/mnt/floppy/");
        QCOMPARE(
            f->boxes.texts(), (QStringList { config::InsertDiskText, config::InsertDiskText }));
        // The drive box returns to the volume of the folder still shown. If it stayed on the
        // floppy, the two boxes would contradict each other.
        QCOMPARE(control<windows::DriveBox>(&d, "drvArchive")->drive(), QStringLiteral("/"));
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->archiveDir);
    }

    void readableDriveMovesTheDirectoryBox()
    {
        // An ordinary folder plays the second volume. It lies below "/" as well, so the drive box
        // has to name the closer of the two once the folder is chosen.
        f->volumes.list = { { "/", QString() }, { f->archiveDir + "/", "disk" } };
        f->makeDirectory("archive/sub");
        f->store("Zed", { { "archive path", f->clientDir } });
        frmUserSetup d(Zed, 1, f->programPlace());
        QCOMPARE(control<windows::DriveBox>(&d, "drvArchive")->drive(), QStringLiteral("/"));
        d.drvArchive_Change(f->archiveDir + "/");
        // The directory box gives the path without the closing slash that the volume's name has.
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->archiveDir);
        QCOMPARE(control<windows::DriveBox>(&d, "drvArchive")->drive(), f->archiveDir + "/");
        // The tree starts at the volume's root, with its subdirectories below.
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->topLevelItemCount(), 1);
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->topLevelItem(0)->text(0),
            f->archiveDir + "/");
        QCOMPARE(
            control<windows::DirectoryBox>(&d, "dirArchive")->topLevelItem(0)->child(0)->text(0),
            QStringLiteral("sub"));
    }

    // Hidden directories stay out of the tree, but for a Wine prefix, where a
    // client that is a Windows program is installed.
    void winePrefixIsListed()
    {
        f->makeDirectory("home/.cache");
        f->makeDirectory("home/.wine/drive_c/WAOL");
        f->makeDirectory("home/Documents");
        frmUserSetup d(Zed, 1, f->programPlace());
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirWAOLPath")->setPath(f->path("home")), 0);
        QStringList listed;
        for (int i = 0;
             i < control<windows::DirectoryBox>(&d, "dirWAOLPath")->currentItem()->childCount();
             ++i)
            listed << control<windows::DirectoryBox>(&d, "dirWAOLPath")
                          ->currentItem()
                          ->child(i)
                          ->text(0);
        // The order in which the folders are listed is not under test, so the names are sorted
        // before they are compared.
        listed.sort();
        QCOMPARE(listed, (QStringList { ".wine", "Documents" }));
    }

    void archiveDirectoryThatVanishesWhileOpen()
    {
        const QString disk = f->makeDirectory("disk/mail/old");
        f->store(
            "Zed", { { "program path", f->clientDir }, { "archive path", f->path("disk/mail") } });
        frmUserSetup d(Zed, 1, f->programPlace());
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->path("disk/mail"));
        // Fetched while the folder still exists. The tree keeps the entry after the folder is
        // deleted, which is the situation the test needs.
        QTreeWidgetItem* old
            = control<windows::DirectoryBox>(&d, "dirArchive")->currentItem()->child(0);
        QVERIFY(QDir(f->path("disk")).removeRecursively());
        // The entry cannot be opened any more: the box stays where it was, with a beep.
        control<windows::DirectoryBox>(&d, "dirArchive")->setCurrentItem(old);
        control<windows::DirectoryBox>(&d, "dirArchive")->openHighlighted();
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), f->path("disk/mail"));
        // The highlight has to return to the folder that the box still reports, so that the tree
        // and the path agree.
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->currentItem()->text(0),
            QStringLiteral("mail"));
        QCOMPARE(f->system.beeps, 1);
        // The dialog stays usable: the user picks another directory and confirms.
        d.drvArchive_Change("/");
        // The other folder is reached by way of the drive box, since the branch that was open has
        // vanished from the disk.
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->path(), QStringLiteral("/"));
        QCOMPARE(control<windows::DirectoryBox>(&d, "dirArchive")->setPath(f->archiveDir), 0);
        d.cmdOK_Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.confirmed().ArchivePath, f->archiveDir);
    }

    void helpLineFollowsTheFocus()
    {
        frmUserSetup d(Zed, 1, f->programPlace());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Each control with the help line it should bring up when it receives the focus.
        const QList<QPair<QWidget*, QString>> cases {
            { control<QCheckBox>(&d, "chkAutoLogon"), "Check if you use WAOL's Auto-Logon." },
            { control<QCheckBox>(&d, "chkIncoming"),
                "Check to archive all INCOMING mail automatically." },
            { control<QCheckBox>(&d, "chkOutgoing"),
                "Check to archive all OUTGOING mail automatically." },
            { control<QPushButton>(&d, "cmdCancel"),
                "Click to cancel any changes to this screen name's preferences." },
            { control<QPushButton>(&d, "cmdOK"), "Click to memorize your preference settings." },
            { control<windows::DirectoryBox>(&d, "dirArchive"),
                "Choose the directory for your archive and address book files." },
            { control<windows::DriveBox>(&d, "drvArchive"),
                "Choose the drive for your archive and address book files." },
            { control<windows::DirectoryBox>(&d, "dirWAOLPath"),
                "Choose the directory for this screen name's WAOL software." },
            { control<windows::DriveBox>(&d, "drvWAOLPath"),
                "Choose the drive for this screen name's WAOL software." },
            { control<QRadioButton>(&d, "optOnLine", 3), "Choose location in WAOL's window." },
            { control<QRadioButton>(&d, "optVersion", 1), "Choose WAOL Version." },
            { control<QLineEdit>(&d, "txtInMailFileName"), "INCOMING mail archive's filename." },
            { control<QLineEdit>(&d, "txtOutMailFileName"), "OUTGOING mail archive's filename." },
            { control<QLineEdit>(&d, "txtMaxFileSize"),
                "You'll be advised when archives exceed this size." },
        };
        QLabel* help = control<QLabel>(&d, "lblUserSetupHelp");
        for (const auto& [focused, text] : cases) {
            // The help line reacts to the focus event, which a control gets only in an active
            // window; hence the wait after show() and the repeated comparison.
            focused->setFocus();
            QTRY_COMPARE(help->text(), text);
        }
        QTest::keyClick(control<QLineEdit>(&d, "txtMaxFileSize"), Qt::Key_F1);
        // F1 in one of the fields asks for help exactly once; moving the focus through all the
        // controls above has not called for it.
        QCOMPARE(f->help.calls, QStringList { "topic 170" });
        d.cmdCancel_Click();
    }
};

// Hands the class to main(), which cannot see it, and leaves the object to the caller to delete.
QObject* makeTestPreferencesDialog() { return new TestPreferencesDialog; }

#include "tst_preferences.moc"

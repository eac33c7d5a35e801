// The setup dialog: its buttons through Add, Edit and Delete, SaveUserSettings, the
// closing check and the reload.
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

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using platform::Answer;
using platform::Icon;
using windows::frmSetup;

namespace {

// A snapshot of four buttons, filled by position both in statesOf and in the expected values of
// the tests. A field added or moved here shifts the brace lists everywhere, and two swapped bool
// fields would still compile.
struct ButtonStates {
    QString add;
    bool addEnabled;
    QString edit;
    bool editEnabled;
    bool deleteEnabled;
    bool okEnabled;
};

// Copies the captions and flags as they are at the moment of the call, finding the buttons by
// object name. A snapshot does not follow later changes, so a test takes a new one after each step
// it wants to check.
ButtonStates statesOf(const frmSetup& d)
{
    return { control<QPushButton>(&d, "cmdAddUser")->text(),
        control<QPushButton>(&d, "cmdAddUser")->isEnabled(),
        control<QPushButton>(&d, "cmdEditUser")->text(),
        control<QPushButton>(&d, "cmdEditUser")->isEnabled(),
        control<QPushButton>(&d, "cmdDeleteUser")->isEnabled(),
        control<QPushButton>(&d, "cmdOK")->isEnabled() };
}

// A macro and not a function because QCOMPARE returns from the function it stands in when it
// fails: here that ends the test itself, while in a helper the test would go on. The two locals
// evaluate the arguments once. Callers put parentheses around the ButtonStates list, since the
// preprocessor would otherwise take its commas as separators between macro arguments.
#define COMPARE_STATES(actual, expected)                                                           \
    do {                                                                                           \
        const ButtonStates a = (actual), e = (expected);                                           \
        QCOMPARE(a.add, e.add);                                                                    \
        QCOMPARE(a.addEnabled, e.addEnabled);                                                      \
        QCOMPARE(a.edit, e.edit);                                                                  \
        QCOMPARE(a.editEnabled, e.editEnabled);                                                    \
        QCOMPARE(a.deleteEnabled, e.deleteEnabled);                                                \
        QCOMPARE(a.okEnabled, e.okEnabled);                                                        \
    } while (false)

// Selects a listed name as a user would. Qt emits its activated signal for a user's choice but not
// for setCurrentIndex, so the click handler is called by hand afterwards, when the box already
// shows the new name.
void pick(frmSetup& d, const QString& name)
{
    const int index = control<QComboBox>(&d, "cboUsers")->findText(name);
    // findText gives -1 for a name that is not listed. A failure here returns from pick alone: the
    // test is marked as failed, but its caller still runs its next lines.
    QVERIFY2(index >= 0, qPrintable(name));
    control<QComboBox>(&d, "cboUsers")->setCurrentIndex(index);
    d.cboUsers_Click(index);
}

} // namespace

// Each private slot without the _data suffix is a test, run once for each row of the _data slot of
// the same name, if there is one. The tests keep one order: store the settings, set the shared
// config values, build the dialog, script the answers, call a handler, compare. Storing comes
// before building because the dialog reads its list of names while it is constructed.
class TestSetupDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<SetupFixture> f;

private slots:
    // Runs before each test and each data row, so no row sees files or recorded boxes of the one
    // before. Qt Test calls a _data slot before this, at a time when f is still null; the rows
    // must therefore not use the fixture.
    void init() { f = std::make_unique<SetupFixture>(); }
    // Runs after the test has returned, also after a failed comparison. The dialog is a local of
    // the test and so is already gone when the fixture is destroyed.
    void cleanup() { f.reset(); }

    // With an empty list the name in use still stands in the box. As it is not stored, it is
    // offered for adding, while Edit, Delete and OK stay off.
    void loadsWithNoNamesStored()
    {
        config::CurrentScreenName = QStringLiteral("Jo Smith");
        frmSetup d(f->programPlace());
        QCOMPARE(d.windowTitle(), QStringLiteral("Setup Postlyne!"));
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QStringLiteral("Jo Smith"));
        COMPARE_STATES(
            statesOf(d), (ButtonStates { "&Add 'Jo Smith'", true, "&Edit", false, false, false }));
        QCOMPARE(control<QLabel>(&d, "lblSetupHelp")->text(),
            QStringLiteral("Push F1 for Help on Setup"));
        QCOMPARE(control<QPushButton>(&d, "cmdOK")->isDefault(), true);
    }

    void loadsStoredNamesInFileOrderWithoutEmptyOnes()
    {
        // The empty ScreenName2 must leave no blank entry in the list and must not end the reading
        // either: Amy, stored after it, is still found.
        f->store(QStringLiteral("Users"),
            { { "ScreenName1", "Zed" }, { "ScreenName2", "" }, { "ScreenName3", "Amy" } });
        config::CurrentScreenName = QStringLiteral("Zed");
        frmSetup d(f->programPlace());
        QCOMPARE(d.listedNames(), (QStringList { "Zed", "Amy" }));
        // The name in use is already listed, so it is not put forward in the box. The box opens
        // empty, with the captions "&Add New User" and "&Edit User"; a box emptied later shows
        // "&Edit" instead, as buttonsFollowTheBox checks.
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QString());
        COMPARE_STATES(statesOf(d),
            (ButtonStates { "&Add New User", false, "&Edit User", false, false, false }));
    }

    void buttonsFollowTheBox()
    {
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy" } });
        frmSetup d(f->programPlace());
        // Real key events go to the box's line edit, so the captions are checked to follow typing
        // and not just a call of a handler.
        QTest::keyClicks(control<QComboBox>(&d, "cboUsers")->lineEdit(), QStringLiteral("Bob"));
        COMPARE_STATES(
            statesOf(d), (ButtonStates { "&Add 'Bob'", true, "&Edit", false, false, false }));
        // A listed name turns the buttons round: Edit and Delete come on and Add goes off, though
        // its caption still shows the name.
        pick(d, QStringLiteral("Amy"));
        COMPARE_STATES(
            statesOf(d), (ButtonStates { "&Add 'Amy'", false, "&Edit 'Amy'", true, true, false }));
        // An emptied box names nobody to add.
        control<QComboBox>(&d, "cboUsers")->lineEdit()->clear();
        COMPARE_STATES(
            statesOf(d), (ButtonStates { "&Add New User", false, "&Edit", false, false, false }));
    }

    void typingStopsAtTenCharacters()
    {
        frmSetup d(f->programPlace());
        control<QComboBox>(&d, "cboUsers")->lineEdit()->clear();
        // Twelve letters are sent and the first ten stay. The last two, k and l, are refused with
        // one beep each, which gives the 2 compared below.
        QTest::keyClicks(
            control<QComboBox>(&d, "cboUsers")->lineEdit(), QStringLiteral("abcdefghijkl"));
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QStringLiteral("abcdefghij"));
        QCOMPARE(f->system.beeps, 2);
        QTest::keyClick(control<QComboBox>(&d, "cboUsers")->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QStringLiteral("abcdefghi"));
        // The Backspace left nine characters, so there is room for one more. A blank counts as a
        // character like any other, and one at the end can be typed; it is refused later, at Add.
        QTest::keyClicks(control<QComboBox>(&d, "cboUsers")->lineEdit(), QStringLiteral(" "));
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QStringLiteral("abcdefghi "));
    }

    // A new name has at most the service's 10 characters; a longer one (pasted, or from the
    // command line) is refused at Add, and its caption is cut to fit the button. A stored name
    // keeps working whatever its length.
    void newNamesAreLimitedToTenCharacters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("caption"); // empty: not compared
        QTest::newRow("ten") << "abcdefghij" << true << "&Add 'abcdefghij'";
        // Qt takes a single ampersand in a button's text as the mark of the shortcut key, so one
        // that belongs to the name has to be doubled to be seen. The ampersand before "Add" stays
        // single and keeps its meaning.
        QTest::newRow("ampersand-shown-as-itself") << "Jo&Amy" << true << "&Add 'Jo&&Amy'";
        QTest::newRow("eleven") << "abcdefghijk" << false << QString();
        QTest::newRow("256-characters") << QString(256, u'w') << false << QString();
        // Fourteen characters, yet accepted, because the test stores this very name in "Users"
        // first. The limit holds for names that are new.
        QTest::newRow("stored-long-name") << "Storedlongname" << true << QString();
    }
    void newNamesAreLimitedToTenCharacters()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, caption);
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Storedlongname" } });
        frmSetup d(f->programPlace());
        // Puts the name into the box without key events, so the stop at ten typed characters does
        // not come into play and the check at Add is what gets tested.
        d.setScreenName(name);
        QString shown = control<QPushButton>(&d, "cmdAddUser")->text();
        if (!caption.isEmpty())
            QCOMPARE(shown, caption);
        // Measures the caption in the button's own font. The call to remove changes the string in
        // place, which is why the exact caption has to be compared before this point.
        QVERIFY2(control<QPushButton>(&d, "cmdAddUser")
                     ->fontMetrics()
                     .horizontalAdvance(shown.remove(u'&'))
                < control<QPushButton>(&d, "cmdAddUser")->width(),
            qPrintable(shown));
        // Only a name of more than 40 characters is given in full as the tooltip. Among these rows
        // that is the one with 256 characters; the 14 of "Storedlongname" show none.
        QCOMPARE(
            control<QPushButton>(&d, "cmdAddUser")->toolTip(), name.size() > 40 ? name : QString());
        // The Yes is meant for the stored name, whose Add asks whether its setup is to be edited.
        // A name that is refused brings up just the one notice compared at the end.
        f->boxes.script({ Answer::Yes });
        d.cmdAddUser_Click();
        // An empty editScreenName means that Add stopped and passed no name on to the preferences.
        QCOMPARE(d.editScreenName(), accepted ? name : QString());
        if (!accepted)
            QCOMPARE(f->boxes.texts(),
                QStringList {
                    "A screen name has at most 10 characters. Please type a shorter one." });
    }

    void addingAStoredNameOffersToEditIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("other-case-yes") << "AMY LEE" << Answer::Yes << true;
        // Add looks for a stored name without regard to case or blanks, so "amylee" and "A my Lee"
        // both meet "Amy Lee". SaveUserSettings is stricter: there a missing blank makes another
        // name.
        QTest::newRow("without-blank-yes") << "amylee" << Answer::Yes << true;
        QTest::newRow("extra-blanks-no") << "A my Lee" << Answer::No << false;
        QTest::newRow("other-case-cancel") << "amy lee" << Answer::Cancel << false;
    }
    void addingAStoredNameOffersToEditIt()
    {
        QFETCH(QString, typed);
        QFETCH(Answer, answer);
        QFETCH(bool, goesOn);
        f->store(
            QStringLiteral("Users"), { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy Lee" } });
        frmSetup d(f->programPlace());
        d.setScreenName(typed);
        f->boxes.script({ answer });
        d.cmdAddUser_Click();
        QCOMPARE(f->boxes.texts(),
            QStringList { "This user already exists, do you want to edit its setup?" });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Question);
        QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::YesNoCancel);
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
        // The box changes to the stored spelling whatever the answer is, also after No or Cancel.
        // Yes then goes on with that spelling and not with the typed one, so no second section can
        // arise from it.
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QStringLiteral("Amy Lee"));
        QCOMPARE(d.editScreenName(), goesOn ? QStringLiteral("Amy Lee") : QString());
    }

    // The name in use is turned away before any question is asked: no answer is scripted and the
    // notice is the only box. The list and the section on file must both come through unchanged.
    void deleteRefusesTheNameInUse()
    {
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy" } });
        f->storeValidUser(QStringLiteral("Zed"));
        config::CurrentScreenName = QStringLiteral("Zed");
        frmSetup d(f->programPlace());
        pick(d, QStringLiteral("Zed"));
        d.cmdDeleteUser_Click();
        QCOMPARE(f->boxes.texts(),
            QStringList { "You can't delete the screen name you're currently using" });
        QCOMPARE(f->boxes.shown().first().title, config::ProgramTitle);
        QCOMPARE(f->boxes.shown().first().icon, Icon::Information);
        QCOMPARE(d.listedNames(), (QStringList { "Zed", "Amy" }));
        QVERIFY(!f->sectionLines(QStringLiteral("Zed")).isEmpty());
    }

    void deleteAskedAndAnswered_data()
    {
        QTest::addColumn<Answer>("answer");
        // No and Cancel have to act alike and leave both the list and the file as they were.
        QTest::newRow("yes") << Answer::Yes;
        QTest::newRow("no") << Answer::No;
        QTest::newRow("cancel") << Answer::Cancel;
    }
    void deleteAskedAndAnswered()
    {
        QFETCH(Answer, answer);
        f->store(QStringLiteral("Users"),
            { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy" }, { "ScreenName3", "Bo" } });
        // Each name gets a full section of its own, so that the test can tell the removal of Amy's
        // from damage to a neighbour's.
        for (const char* name : { "Zed", "Amy", "Bo" })
            f->storeValidUser(QString::fromLatin1(name));
        config::CurrentScreenName = QStringLiteral("Zed");
        frmSetup d(f->programPlace());
        pick(d, QStringLiteral("Amy"));
        f->boxes.script({ answer });
        d.cmdDeleteUser_Click();
        QCOMPARE(f->boxes.texts(), QStringList { "You have chosen to delete Amy Are you sure?" });
        QCOMPARE(f->boxes.shown().first().title, config::ProgramTitle);
        if (answer != Answer::Yes) {
            QCOMPARE(d.listedNames(), (QStringList { "Zed", "Amy", "Bo" }));
            QCOMPARE(f->sectionLines("Users").size(), 3);
            return;
        }
        // The middle name is gone, its section with it, and the numbering is closed up.
        QCOMPARE(d.listedNames(), (QStringList { "Zed", "Bo" }));
        // Bo was stored as ScreenName3 and moves down to ScreenName2, so the numbers again run
        // from 1 without a gap.
        QCOMPARE(f->sectionLines("Users"), (QStringList { "ScreenName1=Zed", "ScreenName2=Bo" }));
        QVERIFY(f->sectionLines("Amy").isEmpty());
        // Looks at the raw file as well, because the section's header has to go too and not only
        // the keys under it.
        QVERIFY(!f->readFile("postlyne.ini").contains("[Amy]"));
        QCOMPARE(f->sectionLines("Bo").size(), 10);
        // The deleted name is not offered for adding over the emptied box.
        COMPARE_STATES(
            statesOf(d), (ButtonStates { "&Add New User", false, "&Edit", false, false, true }));
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QString());
    }

    // Confirmed preferences wait in the dialog until its OK. Deleting the name must drop them too;
    // otherwise this OK would store Amy again, as ScreenName2 with a section of her own.
    void deleteAfterConfirmedPreferencesDoesNotWriteTheNameBack()
    {
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy" } });
        // Zed needs a valid section, since the OK at the end also checks the stored settings of
        // the name in use and would keep the dialog open without one.
        f->storeValidUser(QStringLiteral("Zed"));
        f->storeValidUser(QStringLiteral("Amy"));
        config::CurrentScreenName = QStringLiteral("Zed");
        frmSetup d(f->programPlace());
        pick(d, QStringLiteral("Amy"));
        // Amy's preferences confirmed, then Amy deleted, then OK.
        ModalScript script(
            { [](QWidget* w) { static_cast<windows::frmUserSetup*>(w)->cmdOK_Click(); },
                [&](QWidget*) {
                    f->boxes.script({ Answer::Yes });
                    d.cmdDeleteUser_Click();
                    d.cmdOK_Click();
                } });
        // Edit is chosen before the dialog is shown. The script's steps then meet the windows in
        // order: first the preferences, then the setup dialog itself.
        d.cmdEditUser_Click();
        d.showModal();
        QCOMPARE(script.done(), 2);
        QVERIFY(!script.overran());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f->sectionLines("Users"), QStringList { "ScreenName1=Zed" });
        QVERIFY(f->sectionLines("Amy").isEmpty());
    }

    // A name the settings file cannot hold as a section is refused with the reason when it
    // is added, and never written, not even when the saving is asked for directly.
    void unstorableNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString bracket
            = QStringLiteral("A screen name can't contain \"]\". Please type it again without it.");
        const QString blank = QStringLiteral(
            "A screen name can't begin or end with a blank. Please type it again without them.");
        // This local hides the control<> helper for the rest of the function. That does no harm
        // here, as the function looks up no widgets.
        const QString control = QStringLiteral("A screen name can't contain tabs, line breaks or "
                                               "other control characters. Please type it again.");
        // The closing bracket alone decides this row. The equals sign and the semicolon are
        // allowed in a name, as the round-trip rows further down show.
        QTest::newRow("bracket-equals-semicolon") << "Ann]X=;1" << bracket;
        QTest::newRow("bracket-only") << "]" << bracket;
        QTest::newRow("leading-blank") << " Jo" << blank;
        QTest::newRow("trailing-blank") << "Mary Lou " << blank;
        QTest::newRow("tab") << "Mary\tLou" << control;
    }
    void unstorableNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The name comes in as the name in use and not by typing. Add stays enabled for it, so the
        // refusal happens with a message that gives the reason and not through a dead button.
        config::CurrentScreenName = name;
        frmSetup d(f->programPlace());
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), name);
        QVERIFY(control<QPushButton>(&d, "cmdAddUser")->isEnabled());
        d.cmdAddUser_Click();
        QCOMPARE(f->boxes.texts(), QStringList { message });
        QCOMPARE(f->boxes.shown().first().icon, Icon::Information);
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
        QCOMPARE(d.editScreenName(), QString());
        // A refused name must not count as a change, or OK would have something to save for it.
        QVERIFY(!d.setupDirty());
        // The name stays in the box to be corrected.
        QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), name);

        // Calls the saving directly, past the check at Add, to show that it refuses the name on
        // its own as well. Nothing was stored in this test, so the file does not exist yet, and
        // its absence afterwards proves that nothing was written.
        windows::PendingUserSettingsRecord settings;
        settings.ProgramPath = f->clientDir;
        QCOMPARE(d.SaveUserSettings(name, settings), false);
        QVERIFY(!QFile::exists(f->path("postlyne.ini")));
        QVERIFY(d.listedNames().isEmpty());
    }

    // Every name that can be held goes through Add, the preferences and OK, and reads back
    // exactly from the file on disk: in "Users", as its own section, as the name in use.
    void storableNamesRoundTripThroughTheSetup_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank-inside") << "Mary Lou";
        QTest::newRow("equals-sign") << "A=B";
        // Stored, this gives the line "ScreenName2==Jo". It reads back correctly only if the line
        // is split at its first equals sign and the rest is left whole.
        QTest::newRow("leading-equals") << "=Jo";
        // A semicolon is no comment here, as it never starts a line: the name stands after
        // "ScreenName2=" in one place and after "[" in the other.
        QTest::newRow("leading-semicolon") << ";Jo";
        QTest::newRow("semicolon-and-equals") << "x;y=z";
        // The header becomes "[[Jo]". An opening bracket inside it is part of the name; only the
        // closing one ends a header.
        QTest::newRow("opening-bracket") << "[Jo";
        QTest::newRow("quotes") << "O'Ne\"il";
        QTest::newRow("slashes") << "a\\b/c";
        QTest::newRow("accented") << "Zoë Ång";
        QTest::newRow("other-script") << "名前";
    }
    void storableNamesRoundTripThroughTheSetup()
    {
        QFETCH(QString, name);
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" } });
        f->storeValidUser(QStringLiteral("Zed"));
        // The preferences would otherwise propose a folder called after the screen name, as
        // okAnswers shows. A folder made here gives one expected path for every row, also for a
        // name with slashes in it.
        const QString ownArchive = f->makeDirectory("own");
        config::CurrentScreenName = name;
        frmSetup d(f->programPlace());
        d.setScreenName(name);
        ModalScript script({
            [&](QWidget* w) {
                auto* p = qobject_cast<windows::frmUserSetup*>(w);
                QVERIFY(p);
                QCOMPARE(p->windowTitle(), name);
                // setPath returns 0 when it has taken the directory. Any other value would mean
                // that the box still stands elsewhere and OK would store the wrong path.
                QCOMPARE(
                    control<windows::DirectoryBox>(p, "dirWAOLPath")->setPath(f->clientDir), 0);
                QCOMPARE(control<windows::DirectoryBox>(p, "dirArchive")->setPath(ownArchive), 0);
                // Presses the real button instead of calling the handler, so the connection
                // between the two is covered as well.
                control<QPushButton>(p, "cmdOK")->click();
            },
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
        });
        d.cmdAddUser_Click();
        d.showModal();
        // Both steps have run, and the next check makes sure that no further window came up that
        // the script did not expect.
        QCOMPARE(script.done(), 2);
        QVERIFY(!script.overran());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f->boxes.texts(),
            QStringList {
                "Adding/Updating user choices for " + name + " to Postlyne! Quit Setup?" });

        // Opens the file afresh, so the values compared below come from the disk and not from
        // anything the dialog or the config functions may still hold.
        auto reader = platform::createProfileFile(f->path("postlyne.ini"));
        QCOMPARE(reader->keys("Users"), (QStringList { "ScreenName1", "ScreenName2" }));
        QCOMPARE(reader->read("Users", "ScreenName2"), name);
        // Ten keys and no signature among them, because none was typed in the preferences.
        QCOMPARE(reader->keys(name).size(), 10);
        QCOMPARE(reader->read(name, "archive path"), ownArchive);
        QCOMPARE(reader->read("Zed", "archive path"), f->archiveDir);
        // Checks the header byte by byte: the file holds names in UTF-8, which matters for the
        // accented row and the one in another script.
        QVERIFY(f->readFile("postlyne.ini").contains(("[" + name + "]\n").toUtf8()));
        QCOMPARE(config::readUserList(), (QStringList { "Zed", name }));
        // The closing reload has put the stored settings into the shared ones, adding the slash at
        // the end that the stored path lacks.
        QCOMPARE(config::User.ProgramPath, f->clientDir + "/");
    }

    // OK while the settings file cannot be read: nothing is written, the user is told,
    // and the dialog stays open instead of closing on settings that were never saved.
    void okWithAnUnreadableSettingsFileSavesNothing()
    {
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" } });
        f->storeValidUser(QStringLiteral("Zed"));
        config::CurrentScreenName = QStringLiteral("Zed");
        const QString settings = f->path("postlyne.ini");
        // The exact bytes are kept, so that even a rewrite with the same settings in another
        // layout would be noticed at the end.
        const QByteArray before = f->readFile("postlyne.ini");
        frmSetup d(f->programPlace());
        pick(d, QStringLiteral("Zed"));
        bool stayedOpen = false;
        ModalScript script({
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
            [&](QWidget*) {
                // A directory in the file's place cannot be read as a file.
                QVERIFY(QDir().rename(settings, settings + ".away"));
                QVERIFY(QDir().mkdir(settings));
                control<QPushButton>(&d, "cmdOK")->click();
                // Noted inside the step, while the dialog is running. After showModal has returned
                // it would no longer show whether OK left the dialog open.
                stayedOpen = d.isVisible();
                // The file goes back into place before Cancel, so that the final comparison reads
                // the original again. The Cancel is needed because showModal does not return while
                // the dialog stays open.
                QVERIFY(QDir().rmdir(settings));
                QVERIFY(QDir().rename(settings + ".away", settings));
                control<QPushButton>(&d, "cmdCancel")->click();
            },
        });
        d.cmdEditUser_Click();
        d.showModal();
        QCOMPARE(script.done(), 2);
        QVERIFY(stayedOpen);
        // Three boxes in all. The first is not compared; the other two must come in this order,
        // the cause before its consequence.
        QCOMPARE(f->boxes.texts().size(), 3);
        QVERIFY(f->boxes.texts()[1].startsWith("Unable to read the settings file"));
        QVERIFY(f->boxes.texts()[2].startsWith("Your settings were not saved"));
        QCOMPARE(f->readFile("postlyne.ini"), before);
    }

    void saveUserSettingsWritesKeysInOrder_data()
    {
        QTest::addColumn<bool>("waol20");
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("waol20Line");
        QTest::addColumn<QString>("buttonsLine");
        // Numbers are written with a place for the sign: 0 becomes " 0" and 6 becomes " 6", while
        // true is written as "-1", where the minus takes that place.
        QTest::newRow("version-1-bottom-right") << false << 0 << "waol20= 0"
                                                << "Online Buttons= 0";
        QTest::newRow("version-2-top-right") << true << 6 << "waol20=-1"
                                             << "Online Buttons= 6";
    }
    void saveUserSettingsWritesKeysInOrder()
    {
        QFETCH(bool, waol20);
        QFETCH(int, location);
        QFETCH(QString, waol20Line);
        QFETCH(QString, buttonsLine);
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" } });
        frmSetup d(f->programPlace());
        // The values fill the record by position, in the same order as the keys expected in the
        // file; the last, empty one stands for the signatures and writes no line. The cast is
        // required because a brace list does not allow an int variable to be narrowed to qint16.
        d.SaveUserSettings(QStringLiteral("New One"),
            { f->clientDir, "true", "false", "true", f->archiveDir, "in.txt", "out.txt", "12345",
                qint16(location), waol20, {} });
        QCOMPARE(
            f->sectionLines("Users"), (QStringList { "ScreenName1=Zed", "ScreenName2=New One" }));
        QCOMPARE(d.listedNames(), (QStringList { "Zed", "New One" }));
        QCOMPARE(f->sectionLines("New One"),
            (QStringList { "program path=" + f->clientDir, "auto logon=true",
                "archive incoming=false", "archive outgoing=true", "archive path=" + f->archiveDir,
                "incoming archive=in.txt", "outgoing archive=out.txt", "maximum archive size=12345",
                buttonsLine, waol20Line }));
        // The start-up reads the version back by the boolean rule.
        QCOMPARE(config::booleanValue(config::GetIni("New One", "waol20")), waol20 ? 1 : 0);
    }

    void saveUserSettingsKnowsANameInOtherCase()
    {
        f->store(
            QStringLiteral("Users"), { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy Lee" } });
        frmSetup d(f->programPlace());
        windows::PendingUserSettingsRecord settings;
        settings.ProgramPath = f->clientDir;
        // Case is ignored here: this is the stored "Amy Lee", so her settings are saved without a
        // third entry in "Users".
        d.SaveUserSettings(QStringLiteral("AMY LEE"), settings);
        QCOMPARE(f->sectionLines("Users").size(), 2);
        // Blanks count here: the same name without its blank is another name.
        d.SaveUserSettings(QStringLiteral("AmyLee"), settings);
        QCOMPARE(f->sectionLines("Users").last(), QStringLiteral("ScreenName3=AmyLee"));
    }

    void saveUserSettingsSkipsATakenNumber()
    {
        // A hand-edited file with a gap: two keys, the second numbered 3.
        f->store(QStringLiteral("Users"), { { "ScreenName1", "Zed" }, { "ScreenName3", "Amy" } });
        frmSetup d(f->programPlace());
        // Counting the two keys would give ScreenName3 for the new name, but Amy holds that number
        // and would be overwritten. The next free one, 4, is taken.
        d.SaveUserSettings(QStringLiteral("Bo"), {});
        QCOMPARE(f->sectionLines("Users"),
            (QStringList { "ScreenName1=Zed", "ScreenName3=Amy", "ScreenName4=Bo" }));
    }

    // Through Edit, the preferences and OK on the settings file: a signature typed is written in
    // the notation and shows as typed next time; one cleared is emptied; one written by hand and
    // left alone stays exactly as it was.
    void signaturesAreWrittenWhenChanged()
    {
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        // Signature2 has bare parentheses, which the dialog would write as "{(}" and "{)}". That
        // difference is what later shows whether an untouched signature was rewritten.
        f->store("Zed", { { "Signature2", "(Rheinland)" }, { "Signature5", "Jo{ENTER}" } });
        config::CurrentScreenName = QStringLiteral("Zed");
        const QString typed = QStringLiteral("Best,\nJo (Rheinland) 100%");
        frmSetup d(f->programPlace());
        pick(d, QStringLiteral("Zed"));
        ModalScript script({
            [&](QWidget* w) {
                auto* p = qobject_cast<windows::frmUserSetup*>(w);
                // The buttons count from 0 and the keys from 1, so button 0 is Signature1 and
                // button 4 is Signature5. One text box serves them all: switching to another
                // button must keep what was typed for the last one.
                control<QRadioButton>(p, "optSignature", 0)->click();
                control<QPlainTextEdit>(p, "txtSignature")->setPlainText(typed);
                control<QRadioButton>(p, "optSignature", 4)->click();
                control<QPlainTextEdit>(p, "txtSignature")->clear();
                control<QPushButton>(p, "cmdOK")->click();
            },
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
        });
        d.cmdEditUser_Click();
        d.showModal();
        QCOMPARE(script.done(), 2);
        QVERIFY(!script.overran());
        const QStringList lines = f->sectionLines("Zed");
        // The line break became "~", and the parentheses and the percent sign were put in braces;
        // the comma and the blanks stay as typed.
        QVERIFY(lines.contains("Signature1=Best,~Jo {(}Rheinland{)} 100{%}"));
        QVERIFY(lines.contains("Signature2=(Rheinland)"));
        // A cleared signature keeps its key with an empty value, whereas one that was never there
        // gets no key, as the check for Signature3 shows. GetIni answers "?" for the empty value.
        QVERIFY(lines.contains("Signature5="));
        QVERIFY(!lines.join('|').contains("Signature3"));
        QCOMPARE(config::GetIni("Zed", "Signature5"), QStringLiteral("?"));

        // A new window has to read the signature from the file again. It opens on the first one,
        // so no button is clicked before the text is compared.
        windows::frmUserSetup again(QStringLiteral("Zed"), 1, f->programPlace());
        QCOMPARE(control<QPlainTextEdit>(&again, "txtSignature")->toPlainText(), typed);
    }

    void warnsOfARunningClientWhenTheNameInUseMovesIt_data()
    {
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("pendingPath");
        QTest::addColumn<bool>("clientRunning");
        QTest::addColumn<bool>("warned");
        // The warning needs three things together: the name saved is the one in use, its directory
        // changes, and a client is running. Each of the other rows takes one of them away and
        // expects silence.
        QTest::newRow("moved-client-running") << "Zed"
                                              << "/elsewhere" << true << true;
        QTest::newRow("moved-no-client") << "Zed"
                                         << "/elsewhere" << false << false;
        // The pending path has no slash at its end while the shared one has. The two must still
        // count as the same directory.
        QTest::newRow("same-path") << "Zed"
                                   << "@client" << true << false;
        QTest::newRow("other-name") << "Amy"
                                    << "/elsewhere" << true << false;
    }
    void warnsOfARunningClientWhenTheNameInUseMovesIt()
    {
        QFETCH(QString, editName);
        QFETCH(QString, pendingPath);
        QFETCH(bool, clientRunning);
        QFETCH(bool, warned);
        config::CurrentScreenName = QStringLiteral("Zed");
        config::User.ProgramPath = f->clientDir + "/";
        // A client counts as running when its window is found, so one scripted window is enough
        // and no process has to be started.
        if (clientRunning)
            f->windowSystem.windows.append(
                platform::ScriptedWindow { 7, "AOL Frame", "America Online" });
        frmSetup d(f->programPlace());
        windows::PendingUserSettingsRecord settings;
        settings.ProgramPath = pendingPath.replace("@client", f->clientDir);
        d.SaveUserSettings(editName, settings);
        QCOMPARE(f->boxes.shown().size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(f->boxes.texts().first(),
                QStringLiteral("Postlyne Setup has detected a copy of waol.exe running! Please "
                               "verify that the currently "
                               "running copy of waol.exe is the right one. If not, remember to "
                               "close it before logging on."));
            QCOMPARE(f->boxes.shown().first().title, config::ProgramTitle);
            QCOMPARE(f->boxes.shown().first().icon, Icon::Information);
        }
    }

    void okAnswers_data()
    {
        QTest::addColumn<Answer>("answer");
        // Cancel goes back to the dialog with nothing saved, No saves and stays for further names,
        // and Yes saves and closes.
        QTest::newRow("cancel") << Answer::Cancel;
        QTest::newRow("no") << Answer::No;
        QTest::newRow("yes") << Answer::Yes;
    }
    void okAnswers()
    {
        QFETCH(Answer, answer);
        config::CurrentScreenName = QStringLiteral("Zed");
        frmSetup d(f->programPlace());
        // Preferences confirmed before in this setup: the client's directory is offered again.
        d.preferencesConfirmed(QStringLiteral("Amy"),
            { f->clientDir, "false", "false", "true", f->archiveDir, "inmail.txt", "outmail.txt",
                "30000", 0, false, {} });
        ModalScript script(
            { [](QWidget* w) { static_cast<windows::frmUserSetup*>(w)->cmdOK_Click(); },
                [&](QWidget*) {
                    f->boxes.script({ answer });
                    d.cmdOK_Click();
                    // After Cancel or No the dialog is still open, and showModal would not return
                    // without this. After Yes it has already closed with Accepted, which must not
                    // be replaced by another result.
                    if (answer != Answer::Yes)
                        d.cmdCancel_Click();
                } });
        d.cmdAddUser_Click();
        const config::SetupAnswer setup = d.showModal();
        QVERIFY(!script.overran());
        QCOMPARE(f->boxes.texts().first(),
            QStringLiteral("Adding/Updating user choices for Zed to Postlyne! Quit Setup?"));
        QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::YesNoCancel);
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
        if (answer == Answer::Cancel) {
            QVERIFY(f->sectionLines("Zed").isEmpty());
            // The confirmed preferences are still waiting: OK stays on so that they can be saved
            // after all, while Add and Edit are off.
            QVERIFY(!control<QPushButton>(&d, "cmdAddUser")->isEnabled());
            QVERIFY(!control<QPushButton>(&d, "cmdEditUser")->isEnabled());
            QVERIFY(control<QPushButton>(&d, "cmdOK")->isEnabled());
            QCOMPARE(setup, config::SetupAnswer::Cancelled);
        } else if (answer == Answer::No) {
            QCOMPARE(f->sectionLines("Users"), QStringList { "ScreenName1=Zed" });
            QCOMPARE(f->sectionLines("Zed").size(), 10);
            // The name is saved, so the dialog starts over with an empty box, and OK is off again
            // because nothing is waiting.
            QCOMPARE(control<QComboBox>(&d, "cboUsers")->currentText(), QString());
            COMPARE_STATES(statesOf(d),
                (ButtonStates { "&Add New User", false, "&Edit", false, false, false }));
        } else {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(setup, config::SetupAnswer::Done);
            QCOMPARE(f->sectionLines("Zed").size(), 10);
            // The reload put the stored settings into the shared ones.
            // The archive boxes were on a folder of the name's own in the program's directory
            // (no archive path stored yet).
            QCOMPARE(config::User.ArchivePath, f->programDir + "/zed/");
            QCOMPARE(config::User.ProgramPath, f->clientDir + "/");
        }
        QCOMPARE(control<QLabel>(&d, "lblSetupHelp")->text(),
            QStringLiteral("Click 'OK' to memorize or 'Cancel' to back out."));
    }

    void closingCheckMessages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Icon>("icon");
        QTest::addColumn<int>("beeps");
        // Each row spoils one key of an otherwise valid user. The words "@archive" and "@client"
        // stand for the fixture's directories, which do not exist yet when the rows are made.
        QTest::newRow("no-program-path")
            << "program path"
            << ""
            << "Can't find waol.exe: the preferences of 'Zed' name no directory for it! Please "
               "try again."
            << Icon::Warning << 0;
        // The archive directory exists but holds no waol.exe, so it is the missing program that is
        // reported and not a missing directory.
        QTest::newRow("program-path-without-client")
            << "program path"
            << "@archive"
            << "Can't find waol.exe in '@archive/'! Please try again." << Icon::Warning << 0;
        QTest::newRow("archive-path-missing")
            << "archive path"
            << "@archive/gone"
            << "The path to your archive files: \"@archive/gone\" is invalid!\n"
               "Please enter the correct information in the setup dialog boxes."
            << Icon::Warning << 0;
        QTest::newRow("no-archive-path")
            << "archive path"
            << ""
            << "The preferences of 'Zed' name no directory for your archive files!\n"
               "Please enter the correct information in the setup dialog boxes."
            << Icon::Warning << 0;
        // The path exists but is a file. Existence is not enough, it has to be a directory.
        QTest::newRow("archive-path-a-file")
            << "archive path"
            << "@client/waol.exe"
            << "The path to your archive files: \"@client/waol.exe\" is invalid!\n"
               "Please enter the correct information in the setup dialog boxes."
            << Icon::Warning << 0;
        // The stored "con" is what fails, yet the message quotes the name from the confirmed
        // preferences, "pending-in.txt". The two are kept different here so that the source of
        // each can be told. The rows on file names are also the ones that beep.
        QTest::newRow("incoming-device-name")
            << "incoming archive"
            << "con"
            << "Your incoming archive's filename: \"pending-in.txt\" is not a valid "
               "DOS filename! Please try again."
            << Icon::Information << 1;
        QTest::newRow("outgoing-two-dots")
            << "outgoing archive"
            << "a.b.c"
            << "Your outgoing archive's filename: \"pending-out.txt\" is not a valid "
               "DOS filename. Please try again."
            << Icon::Information << 1;
        // The number is larger than a 32-bit integer can hold (2147483647). It has to be reported
        // as invalid, not cut down to something that fits.
        QTest::newRow("size-ten-digits")
            << "maximum archive size"
            << "9999999999"
            << "The maximum archive filesize is invalid." << Icon::Warning << 0;
        QTest::newRow("size-missing")
            << "maximum archive size"
            << ""
            << "The maximum archive filesize is invalid." << Icon::Warning << 0;
        // The start-up's rules: a name with a blank, and a limit of 0, are reported there.
        QTest::newRow("incoming-blank")
            << "incoming archive"
            << "in mail.txt"
            << "Your incoming archive's filename: \"pending-in.txt\" is not a valid "
               "DOS filename! Please try again."
            << Icon::Information << 1;
        QTest::newRow("size-zero")
            << "maximum archive size"
            << "0"
            << "The maximum archive filesize is invalid." << Icon::Warning << 0;
    }
    void closingCheckMessages()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(Icon, icon);
        QFETCH(int, beeps);
        value.replace("@archive", f->archiveDir).replace("@client", f->clientDir);
        message.replace("@archive", f->archiveDir).replace("@client", f->clientDir);
        config::CurrentScreenName = QStringLiteral("Zed");
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        // Must come after storeValidUser, as it replaces one of the keys written there.
        f->store("Zed", { { key, value } });
        frmSetup d(f->programPlace());
        windows::PendingUserSettingsRecord confirmed;
        confirmed.IncomingArchive = QStringLiteral("pending-in.txt");
        confirmed.OutgoingArchive = QStringLiteral("pending-out.txt");
        // Supplies the names quoted in the messages. The record is not written to the file by the
        // OK below: if it were, the stored "con" would be replaced and nothing would be left to
        // report.
        d.preferencesConfirmed(QStringLiteral("Zed"), confirmed);
        // A new QDialog has the result 0, which is also Rejected. With -1, a value no closing
        // sets, "still open" can be told from "cancelled".
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(f->boxes.texts(), QStringList { message });
        QCOMPARE(f->boxes.shown().first().icon, icon);
        QCOMPARE(f->boxes.shown().first().title, config::MsgTitle);
        QCOMPARE(f->system.beeps, beeps);
        QCOMPARE(d.result(), -1); // still open
        QCOMPARE(config::User.ArchivePath, QString()); // nothing reloaded
    }

    void closingCheckOnANameNotSetUpOrAClientThatCannotStart_data()
    {
        QTest::addColumn<bool>("nameSetUp");
        QTest::addColumn<QString>("message");
        QTest::newRow("name-not-set-up")
            << false
            << "The screen name 'Bob' is not set up yet. Please add it, or choose Cancel to log on "
               "with another name.";
        // The program is there but may not be run, so the message says that it can't be started
        // and gives the reason, instead of saying that it can't be found.
        QTest::newRow("client-not-marked-executable")
            << true
            << "Can't start waol.exe in '@dir/'!\nThe client program \"@dir/waol.exe\" cannot be "
               "started: it is not executable (its permission to run is not set).";
    }
    void closingCheckOnANameNotSetUpOrAClientThatCannotStart()
    {
        QFETCH(bool, nameSetUp);
        QFETCH(QString, message);
        const QString dir = f->makeDirectory("noexec");
        f->writeFile("noexec/waol.exe", "#!/bin/sh\n");
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        f->store("Zed", { { "program path", dir } });
        // Bob is in neither the list nor a section, while Zed is set up and gets as far as the
        // check of the client.
        config::CurrentScreenName = nameSetUp ? QStringLiteral("Zed") : QStringLiteral("Bob");
        frmSetup d(f->programPlace());
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(f->boxes.texts(), QStringList { message.replace("@dir", dir) });
        QCOMPARE(d.result(), -1);
    }

    void archiveDirectoryGoneBeforeOkIsReported()
    {
        // The preferences were confirmed while the directory was there; it went away
        // (a disk taken out) before the setup dialog's OK.
        config::CurrentScreenName = QStringLiteral("Zed");
        // Zed has a section here but no entry in "Users", and the check still goes past "not set
        // up yet".
        f->storeValidUser("Zed");
        const QString disk = f->makeDirectory("disk");
        f->store("Zed", { { "archive path", disk } });
        // Removed after the path has been stored, so the file names a directory that was right
        // once and is gone when OK looks at it.
        QVERIFY(QDir(disk).removeRecursively());
        frmSetup d(f->programPlace());
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(f->boxes.texts(),
            QStringList { "The path to your archive files: \"" + disk
                + "\" is invalid!\nPlease enter the correct information in the setup dialog "
                  "boxes." });
        QCOMPARE(d.result(), -1);
        // Cancel still leaves.
        d.cmdCancel_Click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void closingCheckRetriesADiskThatIsNotReady()
    {
        config::CurrentScreenName = QStringLiteral("Zed");
        f->storeValidUser("Zed");
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        // Makes a look at the archive directory fail, with the real file system behind it for the
        // rest. The failure does not last: after Retry the check finds the directory and the
        // dialog closes.
        faulty.fail(platform::FaultyFileSystem::Op::Info, 71, f->archiveDir, 1, false);
        platform::setFiles(&faulty);
        frmSetup d(f->programPlace());
        f->boxes.script({ Answer::Retry });
        d.cmdOK_Click();
        // faulty is a local, so the pointer to it must be taken back before the test ends. It
        // happens ahead of the comparisons because a failing one returns at once and would skip
        // it.
        platform::setFiles(nullptr);
        QCOMPARE(f->boxes.texts(), QStringList { config::InsertDiskText });
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void reloadReadsTheStoredSettings_data()
    {
        QTest::addColumn<QString>("archiveIncoming");
        QTest::addColumn<QString>("waol20");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<bool>("expectIncoming");
        QTest::addColumn<bool>("expectWaol20");
        QTest::addColumn<int>("expectButtons");
        // What keeps the dialog open, as the start-up would report it; empty when it closes.
        QTest::addColumn<QString>("refusal");
        const QString request
            = QStringLiteral("\nPlease enter the correct information in the setup dialog box.");
        // The shared values start as true and 5, so that "left unchanged" shows.
        QTest::newRow("valid-values") << "FALSE"
                                      << "-1"
                                      << " 3" << false << true << 3 << QString();
        // The same word, "yes", is treated in two ways: for waol20 it simply reads as false, but
        // for archiving the incoming mail it is refused, as a later row shows.
        QTest::newRow("waol20-invalid-reads-as-1.x") << "FALSE"
                                                     << "yes"
                                                     << "7" << false << false << 7 << QString();
        // Text that is no number reads as 0, which is a valid location and so is accepted. A
        // number outside the range, such as 9, is refused.
        QTest::newRow("buttons-not-a-number") << "on"
                                              << " 0"
                                              << "left" << true << false << 0 << QString();
        // The rules of the start-up: what it would report is not taken up.
        QTest::newRow("invalid-boolean-refused")
            << "yes"
            << " 0"
            << " 3" << true << true << 5
            << "Your preference for archiving the incoming mail is missing from the .ini File or "
               "invalid"
                + request;
        QTest::newRow("buttons-out-of-range-refused")
            << "on"
            << " 0"
            << "9" << true << true << 5
            << "Your selection for the online buttons location is missing or invalid." + request;
    }
    void reloadReadsTheStoredSettings()
    {
        QFETCH(QString, archiveIncoming);
        QFETCH(QString, waol20);
        QFETCH(QString, buttons);
        QFETCH(bool, expectIncoming);
        QFETCH(bool, expectWaol20);
        QFETCH(int, expectButtons);
        QFETCH(QString, refusal);
        config::CurrentScreenName = QStringLiteral("Zed");
        f->storeValidUser("Zed");
        f->store("Zed",
            { { "archive incoming", archiveIncoming }, { "waol20", waol20 },
                { "Online Buttons", buttons }, { "maximum archive size", "4711" },
                { "incoming archive", "in.txt" } });
        // These three start with values that differ from what most rows store. In the refused rows
        // they must stay at true, true and 5, although the stored " 0" for waol20 would read as
        // false: the settings are taken up together or not at all.
        config::User.ArchiveIncoming = true;
        config::User.Waol20 = true;
        config::User.OnlineButtons = 5;
        frmSetup d(f->programPlace());
        d.setResult(-1);
        d.cmdOK_Click();
        QCOMPARE(config::User.ArchiveIncoming, expectIncoming);
        QCOMPARE(config::User.Waol20, expectWaol20);
        QCOMPARE(int(config::User.OnlineButtons), expectButtons);
        if (!refusal.isEmpty()) {
            QCOMPARE(f->boxes.texts(), QStringList { refusal });
            QCOMPARE(d.result(), -1); // still open
            QCOMPARE(config::User.MaxArchiveSize, 0); // nothing reloaded
            return;
        }
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(config::User.MaxArchiveSize, 4711);
        QCOMPARE(config::User.InArchiveName, QStringLiteral("in.txt"));
        // This and the two values below were not stored by the test itself; they come from
        // storeValidUser and show that the reload covers more than the changed keys.
        QCOMPARE(config::User.OutArchiveName, QStringLiteral("outmail.txt"));
        QCOMPARE(config::User.ArchiveOutgoing, true);
        QCOMPARE(config::User.AutoLogon, false);
    }

    // Zed has no settings stored, so OK would have something to report. Cancel must leave without
    // a box all the same, or a user could not get out of an unfinished setup.
    void cancelSkipsCheckAndReload()
    {
        config::CurrentScreenName = QStringLiteral("Zed");
        frmSetup d(f->programPlace());
        d.cmdCancel_Click();
        QVERIFY(f->boxes.shown().isEmpty());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void helpLineFollowsTheFocus()
    {
        frmSetup d(f->programPlace());
        d.show();
        // A widget receives the keyboard focus only while its window is active, so the test has to
        // wait for that before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // Opening leaves the design's text; moving the focus changes it.
        QCOMPARE(control<QLabel>(&d, "lblSetupHelp")->text(),
            QStringLiteral("Push F1 for Help on Setup"));
        control<QPushButton>(&d, "cmdCancel")->setFocus();
        // The focus change may arrive a little later through the event loop, so this comparison is
        // repeated until it holds or the time runs out.
        QTRY_COMPARE(control<QLabel>(&d, "lblSetupHelp")->text(),
            QStringLiteral("Click here to cancel any changes"));
        control<QComboBox>(&d, "cboUsers")->setFocus();
        QTRY_COMPARE(control<QLabel>(&d, "lblSetupHelp")->text(),
            QStringLiteral("Type a new screen name or select one from the list"));
        QTest::keyClick(&d, Qt::Key_F1);
        QCOMPARE(f->help.calls, QStringList { "topic 160" });
        d.cmdCancel_Click();
    }
};

// The class is known only inside this source file, so the test runner gets an instance through
// this function as a plain QObject and has to delete it. The .moc include below is required
// because a class with Q_OBJECT is defined in a .cpp file.
QObject* makeTestSetupDialog() { return new TestSetupDialog; }

#include "tst_setupdialog.moc"

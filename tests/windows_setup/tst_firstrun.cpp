// The first-run letter and the ways into the setup dialogs: the first run and a new
// name (setupDialog), the repairs (userSetup), and File, "Setup Postlyne!".
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/StartUp.h"
#include "doubles/FaultyFiles.h"
#include "mailtext/ReadLetter.h"
#include "store/MailState.h"
#include "windows/frame/Commands.h"
#include "windows/setup/FRMSETUP.h"
#include "windows/setup/FRMUSRST.h"
#include "windows/setup/SetupBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using platform::Answer;
using windows::frmSetup;
using windows::frmUserSetup;

// Exercises the copy of the first-run letter and the dialogs that set up or repair a screen name,
// then checks the message boxes, the INI lines and the loaded settings they leave behind. Where
// dialogs are expected, a ModalScript is built before the call that opens them; its steps run in
// order, one per dialog, and done() and overran() then tell whether exactly the expected dialogs
// came up. Message boxes are answered and recorded by the fixture in the same way. The full-disk
// test starts this program a second time, and runFirstRunChild does the work there and reports
// back as JSON on standard output.
class TestFirstRun : public QObject {
    Q_OBJECT
    std::unique_ptr<SetupFixture> f;

private slots:
    // Qt Test calls this before each test function and before each data row, so a row starts with
    // its own folders, INI file and recorded boxes.
    void init() { f = std::make_unique<SetupFixture>(); }
    // Runs after a failed check too. QCOMPARE and QVERIFY return from the test at once, so the
    // fixture is torn down here and not at the end of the test bodies.
    void cleanup() { f.reset(); }

    // FirstRun stays true when the letter has been copied and turns false when it has not, so
    // after the call the flag tells whether there is a new letter in the archive.
    void copiesTheLetterIntoAnEmptyArchive()
    {
        // The loaded settings keep directories with a trailing slash, while the fixture's paths
        // and the INI values have none, so a path assigned here by hand needs the slash added.
        config::User.ArchivePath = f->archiveDir + "/";
        config::Run.FirstRun = true;
        windows::CopyFirstRunLetter(f->programDir);
        QCOMPARE(f->readFile("archive/~in$n000.bby"), f->readFile("program/readme.txt"));
        QCOMPARE(config::Run.FirstRun, true);
    }

    // The file already there has another name than the one the copy would write, so the test shows
    // that a different letter is enough to make the archive count as used.
    void leavesAnArchiveWithLettersAlone()
    {
        f->writeFile("archive/~o$t000.bby", "queued");
        config::User.ArchivePath = f->archiveDir + "/";
        config::Run.FirstRun = true;
        windows::CopyFirstRunLetter(f->programDir);
        QVERIFY(f->readFile("archive/~in$n000.bby").isEmpty());
        QCOMPARE(config::Run.FirstRun, false);
    }

    void aMissingLetterEndsTheFirstRunQuietly()
    {
        // The fixture supplies a letter beside the program for the other tests, so it has to be
        // taken away here before the copy is asked for.
        QFile::remove(f->path("program/readme.txt"));
        config::User.ArchivePath = f->archiveDir + "/";
        config::Run.FirstRun = true;
        windows::CopyFirstRunLetter(f->programDir);
        QCOMPARE(config::Run.FirstRun, false);
        QVERIFY(f->boxes.shown().isEmpty());
    }

    // The write fails once and the user answers Retry. A single box in the record together with a
    // complete letter proves that the second attempt went through.
    void aDiskNotReadyIsRetried()
    {
        config::User.ArchivePath = f->archiveDir + "/";
        config::Run.FirstRun = true;
        auto real = platform::createPosixFileSystem();
        // Wraps the real file system and is declared after it, so it is destroyed first. Apart
        // from the fault set up below, calls reach the disk, which is why the retried write leaves
        // a letter that can be read back.
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(platform::FaultyFileSystem::Op::WriteAtomic, 71, QString(), 1, false);
        platform::setFiles(&faulty);
        f->boxes.script({ Answer::Retry });
        windows::CopyFirstRunLetter(f->programDir);
        // The faulty file system is a local, so it must be taken out of use before this function
        // ends. That is done ahead of the checks because a failing QCOMPARE returns at once and
        // would leave a dangling pointer for the next test.
        platform::setFiles(nullptr);
        QCOMPARE(f->boxes.texts(), QStringList { config::InsertDiskText });
        QCOMPARE(f->readFile("archive/~in$n000.bby"), f->readFile("program/readme.txt"));
        QCOMPARE(config::Run.FirstRun, true);
    }

    // A real full disk: a small file system of its own in a private mount namespace.
    // The copy leaves no stub behind, so that the next copy does not take one for the
    // letter and the letter arrives whole once there is room.
    void aFullDiskLeavesNoEmptyLetter()
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            QSKIP("unshare is not installed");
        // Made by this process, but the child mounts its small file system over it in a private
        // namespace. From here the folder keeps looking empty, so the child has to list the files
        // itself.
        const QString dir = f->makeDirectory(QStringLiteral("mnt"));
        QProcess child;
        // setProcessEnvironment replaces the whole environment. The variable is therefore added to
        // a copy of the current one, so that the shell still finds mount and the child keeps its
        // display settings.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // main() looks at this variable before it runs any test. Without it the second process
        // would run the whole suite, this test included, and start yet another process.
        env.insert(QStringLiteral("POSTLYNE_SETUP_CHILD"), dir);
        child.setProcessEnvironment(env);
        // With -r the user appears as root inside the new namespace, which the mount needs, and -m
        // keeps the mount private. After the sh -c script the next argument becomes $0 and the
        // program's path $1. The && means that the program does not run when the mount is refused.
        child.start(unshare,
            { QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$POSTLYNE_SETUP_CHILD\" && "
                               "exec \"$1\""),
                QStringLiteral("sh"), QCoreApplication::applicationFilePath() });
        QVERIFY(child.waitForFinished(60000));
        // When the namespace or the mount is refused, no JSON arrives. fromJson then gives a null
        // document and object() an empty object, which is taken below as a reason to skip and not
        // as a failure.
        const QJsonObject result = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
        if (result.isEmpty())
            QSKIP("no private mount namespace here (unshare -rm)");
        QCOMPARE(result.value("messages").toArray().toVariantList(),
            QVariantList { config::DiskIsFullText });
        QCOMPARE(result.value("firstRun").toBool(), false);
        // The child lists hidden files as well, so this also rules out a leftover temporary file
        // beside the filler.
        QCOMPARE(
            result.value("filesWhenFull").toArray().toVariantList(), QVariantList { "filler" });
        QCOMPARE(result.value("letterWhole").toBool(), true);
        QCOMPARE(result.value("filesWithRoom").toArray().toVariantList(),
            QVariantList { "~in$n000.bby" });
    }

    void theShippedLetterReadsAsAWelcome()
    {
        // The letter that lies beside the program: a received letter addressed to the
        // program's title, which the read window replaces with the user's screen name.
        const QString shipped = QStringLiteral(POSTLYNE_SOURCE_DIR "/data/readme.txt");
        // CurrentLetter is global state. It is emptied first so that the fields checked below can
        // only come from this read.
        store::CurrentLetter = {};
        QCOMPARE(mailtext::readLetterFile(shipped), 0);
        QCOMPARE(store::CurrentLetter.To, config::ProgramTitle);
        QCOMPARE(store::CurrentLetter.Subject, QStringLiteral("Welcome to Postlyne!"));
        QVERIFY(store::CurrentLetter.Body.contains(QStringLiteral("Write A Letter")));
        QVERIFY(store::CurrentLetter.Body.endsWith(QStringLiteral("\r\n")));
    }

    // Follows a new user's whole path: the setup dialog, Add, the preferences, the setup dialog
    // again, OK, and the closing question. The three steps below match those three dialogs.
    void firstRunThroughBothDialogs()
    {
        config::CurrentScreenName = QStringLiteral("Jo Smith");
        config::Run.FirstRun = true;
        ModalScript script({
            [](QWidget* w) {
                // qobject_cast gives null for a dialog of another class, so the check after it
                // also verifies the order of the dialogs. Inside a step a failed check leaves only
                // the lambda, though Qt Test still records the failure.
                auto* d = qobject_cast<frmSetup*>(w);
                QVERIFY(d);
                QCOMPARE(
                    control<QComboBox>(d, "cboUsers")->currentText(), QStringLiteral("Jo Smith"));
                QCOMPARE(control<QPushButton>(d, "cmdAddUser")->text(),
                    QStringLiteral("&Add 'Jo Smith'"));
                control<QPushButton>(d, "cmdAddUser")->click();
            },
            [&](QWidget* w) {
                auto* d = qobject_cast<frmUserSetup*>(w);
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Jo Smith"));
                QCOMPARE(
                    control<windows::DirectoryBox>(d, "dirWAOLPath")->setPath(f->clientDir), 0);
                QCOMPARE(
                    control<windows::DirectoryBox>(d, "dirArchive")->setPath(f->archiveDir), 0);
                control<QRadioButton>(d, "optVersion", 1)->setChecked(true);
                control<QPushButton>(d, "cmdOK")->click();
            },
            [](QWidget* w) {
                auto* d = qobject_cast<frmSetup*>(w);
                QVERIFY(d);
                // Back from the preferences, the new name waits to be memorized: the help line
                // says so, OK is enabled, and Add is disabled for the name just added.
                QCOMPARE(control<QLabel>(d, "lblSetupHelp")->text(),
                    QStringLiteral("Click 'OK' to memorize or 'Cancel' to back out."));
                QVERIFY(control<QPushButton>(d, "cmdOK")->isEnabled());
                QVERIFY(!control<QPushButton>(d, "cmdAddUser")->isEnabled());
                control<QPushButton>(d, "cmdOK")->click(); // the question's default answer is Yes
            },
        });
        // The name to set up is not passed as an argument; the dialogs take it from
        // config::CurrentScreenName, which is why that is assigned before the script is built.
        const config::SetupAnswer answer = windows::setupDialogs(f->programPlace()).setupDialog();
        QCOMPARE(script.done(), 3);
        QVERIFY(!script.overran());
        QCOMPARE(answer, config::SetupAnswer::Done);
        QCOMPARE(f->boxes.texts(),
            QStringList { "Adding/Updating user choices for Jo Smith to Postlyne! Quit Setup?" });
        QCOMPARE(f->sectionLines("Users"), QStringList { "ScreenName1=Jo Smith" });
        // The section is compared line by line, so key order and spelling count. The button place
        // is written with a leading blank, version 2.x as -1, and the directories without the
        // slash that the loaded settings carry.
        QCOMPARE(f->sectionLines("Jo Smith"),
            (QStringList { "program path=" + f->clientDir, "auto logon=false",
                "archive incoming=false", "archive outgoing=true", "archive path=" + f->archiveDir,
                "incoming archive=inmail.txt", "outgoing archive=outmail.txt",
                "maximum archive size=30000", "Online Buttons= 0", "waol20=-1" }));
        QCOMPARE(config::User.ArchivePath, f->archiveDir + "/");
        QCOMPARE(config::User.Waol20, true);
        QCOMPARE(f->readFile("archive/~in$n000.bby"), f->readFile("program/readme.txt"));
    }

    void logInOnAFirstRunGoesThroughTheDialogs_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("completed") << false;
        QTest::newRow("cancelled") << true;
    }
    // Runs the log-in itself instead of the dialogs alone. One row completes the setup, and the
    // other cancels the first dialog, so the preferences are not reached and one step is enough.
    void logInOnAFirstRunGoesThroughTheDialogs()
    {
        QFETCH(bool, cancel);
        // The two callbacks write to these counters through references, so the counters have to
        // outlive the log-in call that receives the callbacks.
        int shown = 0, hidden = 0;
        const config::NameDialogSteps steps { [&] { ++shown; }, [&] { ++hidden; } };
        QList<ModalScript::Step> actions;
        if (cancel) {
            actions = { [](QWidget* w) { control<QPushButton>(w, "cmdCancel")->click(); } };
        } else {
            actions = {
                [](QWidget* w) { control<QPushButton>(w, "cmdAddUser")->click(); },
                [&](QWidget* w) {
                    auto* d = qobject_cast<frmUserSetup*>(w);
                    control<windows::DirectoryBox>(d, "dirWAOLPath")->setPath(f->clientDir);
                    control<windows::DirectoryBox>(d, "dirArchive")->setPath(f->archiveDir);
                    control<QPushButton>(d, "cmdOK")->click();
                },
                [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
            };
        }
        ModalScript script(actions);
        const config::LogInResult result
            = config::logIn(QStringLiteral("Jo"), steps, windows::setupDialogs(f->programPlace()));
        QVERIFY(!script.overran());
        QCOMPARE(f->boxes.texts().first(),
            QStringLiteral(
                "Welcome to Postlyne! Please take a moment to set your preferences. Click OK "
                "to run setup."));
        if (cancel) {
            QCOMPARE(result, config::LogInResult::Stopped);
            QCOMPARE(f->boxes.texts().last(),
                QStringLiteral("You MUST complete the setup procedure to continue."));
            // After a cancelled first run there must be no INI file at all, so the next start is
            // again a first run and not one with a half-written name.
            QVERIFY(!QFile::exists(f->path("postlyne.ini")));
            return;
        }
        QCOMPARE(result, config::LogInResult::OpenMainWindow);
        QCOMPARE(config::User.ProgramPath, f->clientDir + "/");
        QCOMPARE(f->readFile("archive/~in$n000.bby"), f->readFile("program/readme.txt"));
        // The number of times the name dialog is hidden is left open; what matters is that it was
        // out of the way at least once before the main window.
        QVERIFY(hidden >= 1);
    }

    // The steps that used to loop on "Can't find waol.exe in '?/'!": a name that is not set up
    // is typed, Yes sets it up, and in the setup another name is set up instead (a stored one
    // edited, or the box's text changed before Add); OK, then Yes. The check takes the name
    // that was set up, with its own program path, and the log-in goes on with that name.
    void settingUpAnotherNameThanTheTypedOne_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("setUp");
        QTest::newRow("new-name-then-a-stored-one-edited") << false << "Guest";
        QTest::newRow("first-run-another-name-added") << true << "Robert";
    }
    // The typed name is Bob in both rows, but Guest or Robert gets set up. The log-in must then
    // continue with that other name, and no settings may be written for Bob.
    void settingUpAnotherNameThanTheTypedOne()
    {
        QFETCH(bool, firstRun);
        QFETCH(QString, setUp);
        // Guest is stored beforehand in the row without a first run. The other row leaves the INI
        // file as the fixture made it, and that is what makes the log-in greet a first run.
        if (!firstRun) {
            f->store("Users", { { "ScreenName1", "Guest" } });
            f->storeValidUser("Guest");
        }
        int shown = 0, hidden = 0;
        const config::NameDialogSteps steps { [&] { ++shown; }, [&] { ++hidden; } };
        ModalScript script({
            [&](QWidget* w) {
                auto* d = qobject_cast<frmSetup*>(w);
                QVERIFY(d);
                QCOMPARE(control<QComboBox>(d, "cboUsers")->currentText(), QStringLiteral("Bob"));
                // On a first run the text of the box is changed from Bob to Robert before Add is
                // clicked; the return ends this step, not the test.
                if (firstRun) {
                    control<QComboBox>(d, "cboUsers")->setEditText(setUp);
                    control<QPushButton>(d, "cmdAddUser")->click();
                    return;
                }
                const int index = control<QComboBox>(d, "cboUsers")->findText(setUp);
                control<QComboBox>(d, "cboUsers")->setCurrentIndex(index);
                // setCurrentIndex does not emit activated, which QComboBox sends only when the
                // user picks an entry. The signal is sent by hand so that the dialog reacts as it
                // would to a real choice.
                emit control<QComboBox>(d, "cboUsers")->activated(index);
                QVERIFY(control<QPushButton>(d, "cmdEditUser")->isEnabled());
                control<QPushButton>(d, "cmdEditUser")->click();
            },
            [&](QWidget* w) {
                auto* d = qobject_cast<frmUserSetup*>(w);
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), setUp);
                QCOMPARE(
                    control<windows::DirectoryBox>(d, "dirWAOLPath")->setPath(f->clientDir), 0);
                control<QPushButton>(d, "cmdOK")->click();
            },
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
        });
        // The first box: the welcome's OK, or Yes to setting up the new name.
        f->boxes.script({ firstRun ? Answer::Ok : Answer::Yes, Answer::Yes });
        const config::LogInResult result
            = config::logIn(QStringLiteral("Bob"), steps, windows::setupDialogs(f->programPlace()));
        QCOMPARE(script.done(), 3);
        QVERIFY(!script.overran());
        const QString question = firstRun
            ? QStringLiteral("Welcome to Postlyne! Please take a moment to set your preferences. "
                             "Click OK to run setup.")
            : QStringLiteral("This Screen Name - Bob hasn't been established. \nDo you want to set "
                             "up a new one?");
        QCOMPARE(f->boxes.texts(),
            (QStringList { question,
                "Adding/Updating user choices for " + setUp + " to Postlyne! Quit Setup?" }));
        QCOMPARE(result, config::LogInResult::OpenMainWindow);
        QCOMPARE(config::CurrentScreenName, setUp);
        QCOMPARE(config::User.ProgramPath, f->clientDir + "/");
        // GetIni answers "?" for a key that is not stored, so this shows that the typed name was
        // given no program path.
        QCOMPARE(config::GetIni("Bob", "program path"), QStringLiteral("?"));
    }

    void logInWithoutTheClientOpensThePreferences()
    {
        f->store("Users", { { "ScreenName1", "Jo Smith" } });
        f->storeValidUser("Jo Smith");
        // Replaces the valid path from storeValidUser with a directory that exists but holds no
        // waol.exe, so the log-in fails on the missing program and not on a missing folder.
        f->store("Jo Smith", { { "program path", f->archiveDir } });
        int shown = 0, hidden = 0;
        const config::NameDialogSteps steps { [&] { ++shown; }, [&] { ++hidden; } };
        ModalScript script({
            [&](QWidget* w) {
                auto* d = qobject_cast<frmUserSetup*>(w);
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Jo Smith"));
                control<windows::DirectoryBox>(d, "dirWAOLPath")->setPath(f->clientDir);
                control<QPushButton>(d, "cmdOK")->click();
            },
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
        });
        // Typed in other letter case and without the blank: the stored spelling is used.
        const config::LogInResult result = config::logIn(
            QStringLiteral("josmith"), steps, windows::setupDialogs(f->programPlace()));
        QCOMPARE(script.done(), 2);
        QCOMPARE(result, config::LogInResult::OpenMainWindow);
        QCOMPARE(f->boxes.texts(),
            (QStringList { "Can't find waol.exe in the directory specified",
                "Adding/Updating user choices for Jo Smith to Postlyne! Quit Setup?" }));
        QCOMPARE(config::GetIni("Jo Smith", "program path"), f->clientDir);
        // The list still has one entry: "josmith" was matched to the stored "Jo Smith" and not
        // added as a second name.
        QCOMPARE(f->sectionLines("Users"), QStringList { "ScreenName1=Jo Smith" });
    }

    // Backing out of the first dialog must leave no trace: neither the name in the INI file nor a
    // letter in the archive.
    void firstRunCancelled()
    {
        config::CurrentScreenName = QStringLiteral("Jo");
        config::Run.FirstRun = true;
        ModalScript script({ [](QWidget* w) { control<QPushButton>(w, "cmdCancel")->click(); } });
        QCOMPARE(
            windows::setupDialogs(f->programPlace()).setupDialog(), config::SetupAnswer::Cancelled);
        QVERIFY(!f->readFile("postlyne.ini").contains("Jo"));
        QVERIFY(f->readFile("archive/~in$n000.bby").isEmpty());
    }

    // The new name is offered an archive folder of its own, not the stored name's.
    void newNameBesideAStoredOne()
    {
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        config::CurrentScreenName = QStringLiteral("Amy");
        ModalScript script({
            [](QWidget* w) { control<QPushButton>(w, "cmdAddUser")->click(); },
            [&](QWidget* w) {
                auto* d = qobject_cast<frmUserSetup*>(w);
                control<windows::DirectoryBox>(d, "dirWAOLPath")->setPath(f->clientDir);
                control<QPushButton>(d, "cmdOK")->click();
            },
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
        });
        windows::setupDialogs(f->programPlace()).setupDialog();
        QVERIFY(!script.overran());
        QCOMPARE(f->sectionLines("Users"), (QStringList { "ScreenName1=Zed", "ScreenName2=Amy" }));
        QCOMPARE(config::User.ProgramPath, f->clientDir + "/");
        // The folder offered is the screen name in lower case below the program's directory, so
        // Amy gets "amy". The path stored for Zed must not change with it.
        QCOMPARE(config::User.ArchivePath, f->programDir + "/amy/");
        QCOMPARE(config::GetIni("Zed", "archive path"), f->archiveDir);
    }

    // A repair goes the other way round from a new name: the preferences come first, and the setup
    // dialog follows to memorize the result.
    void repairThroughRunUserSetup()
    {
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        // The blank makes this an invalid DOS file name, so the dialog is expected to show its own
        // default, inmail.txt, instead of the stored text.
        f->store("Zed", { { "incoming archive", "in mail.txt" } });
        config::CurrentScreenName = QStringLiteral("Zed");
        ModalScript script({
            [](QWidget* w) {
                auto* d = qobject_cast<frmUserSetup*>(w);
                QVERIFY(d);
                QCOMPARE(d->windowTitle(), QStringLiteral("Zed"));
                QCOMPARE(control<QLineEdit>(d, "txtInMailFileName")->text(),
                    QStringLiteral("inmail.txt"));
                control<QLineEdit>(d, "txtInMailFileName")->setText("fixed.txt");
                control<QPushButton>(d, "cmdOK")->click();
            },
            [](QWidget* w) {
                auto* d = qobject_cast<frmSetup*>(w);
                QVERIFY(d);
                QCOMPARE(control<QComboBox>(d, "cboUsers")->currentText(), QStringLiteral("Zed"));
                QCOMPARE(control<QLabel>(d, "lblSetupHelp")->text(),
                    QStringLiteral("Push F1 for Help on Setup"));
                control<QPushButton>(d, "cmdOK")->click();
            },
        });
        const config::SetupAnswer answer = windows::setupDialogs(f->programPlace()).userSetup();
        QCOMPARE(script.done(), 2);
        QCOMPARE(answer, config::SetupAnswer::Done);
        QCOMPARE(config::GetIni("Zed", "incoming archive"), QStringLiteral("fixed.txt"));
        QCOMPARE(config::User.InArchiveName, QStringLiteral("fixed.txt"));
        QCOMPARE(f->sectionLines("Users"), QStringList { "ScreenName1=Zed" });
    }

    // Here the repair starts from the check of the INI file, which receives the userSetup function
    // and calls it when it meets a value it cannot accept. "yes" is such a value for an on/off
    // setting.
    void verifyIniInfoRepairsThroughThePreferences()
    {
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        f->store("Zed", { { "archive incoming", "yes" } });
        config::CurrentScreenName = QStringLiteral("Zed");
        ModalScript script({
            [](QWidget* w) {
                auto* d = qobject_cast<frmUserSetup*>(w);
                QVERIFY(d);
                control<QCheckBox>(d, "chkIncoming")->setChecked(true);
                control<QPushButton>(d, "cmdOK")->click();
            },
            [](QWidget* w) { control<QPushButton>(w, "cmdOK")->click(); },
        });
        config::VerifyIniInfo(windows::setupDialogs(f->programPlace()).userSetup);
        QCOMPARE(script.done(), 2);
        QCOMPARE(f->boxes.texts(),
            (QStringList {
                "Your preference for archiving the incoming mail is missing from the .ini File or "
                "invalid\nPlease enter the correct information in the setup dialog box.",
                "Adding/Updating user choices for Zed to Postlyne! Quit Setup?" }));
        QCOMPARE(config::GetIni("Zed", "archive incoming"), QStringLiteral("true"));
        QCOMPARE(config::User.ArchiveIncoming, true);
    }

    void repairCancelled()
    {
        f->store("Users", { { "ScreenName1", "Zed" } });
        f->storeValidUser("Zed");
        config::CurrentScreenName = QStringLiteral("Zed");
        // Cancelling the preferences does not end the repair by itself. The setup dialog still
        // opens, with OK disabled as there is nothing to memorize, and has to be cancelled too.
        ModalScript script({
            [](QWidget* w) { control<QPushButton>(w, "cmdCancel")->click(); },
            [](QWidget* w) {
                auto* d = qobject_cast<frmSetup*>(w);
                QVERIFY(!control<QPushButton>(d, "cmdOK")->isEnabled());
                control<QPushButton>(d, "cmdCancel")->click();
            },
        });
        const config::SetupAnswer answer = windows::setupDialogs(f->programPlace()).userSetup();
        QCOMPARE(script.done(), 2);
        QCOMPARE(answer, config::SetupAnswer::Cancelled);
    }

    void setupFromTheMenuListsTheNames()
    {
        f->store("Users", { { "ScreenName1", "Zed" }, { "ScreenName2", "Amy" } });
        config::CurrentScreenName = QStringLiteral("Zed");
        // Filled in by the step, because the dialog is out of reach once showSetupDialog has
        // returned. The text starts as "not read" so that a step that did not run cannot pass for
        // an empty box.
        QStringList listed;
        QString boxText = "not read";
        ModalScript script({ [&](QWidget* w) {
            auto* d = qobject_cast<frmSetup*>(w);
            listed = d->listedNames();
            boxText = control<QComboBox>(d, "cboUsers")->currentText();
            // QDialog treats Escape as a rejection, which is expected to come back as Cancelled.
            QTest::keyClick(d, Qt::Key_Escape);
        } });
        QCOMPARE(windows::showSetupDialog(), config::SetupAnswer::Cancelled);
        QCOMPARE(listed, (QStringList { "Zed", "Amy" }));
        QCOMPARE(boxText, QString());
    }
};

// The class is private to this source file because its moc output is included below, so main()
// gets it through this function. The caller owns the object and deletes it after the run.
QObject* makeTestFirstRun() { return new TestFirstRun; }

// The child's side of aFullDiskLeavesNoEmptyLetter, with `dir` a file system of 64 KB.
int runFirstRunChild(const QString& dir)
{
    // This process needs a fixture of its own. The letter's source lies in the fixture's folders,
    // outside the small file system, so filling that disk does not touch it.
    SetupFixture fixture;
    // The header takes 35 bytes, so the letter has 16384 + 35 = 16419 bytes: too many for the full
    // disk, yet well within the 64 KB once the filler is gone.
    const QByteArray readme = "To: Postlyne!\r\nSubject: Welcome\r\n\r\n" + QByteArray(16384, 'w');
    fixture.writeFile(QStringLiteral("program/readme.txt"), readme);
    config::User.ArchivePath = dir + QLatin1Char('/');
    QFile filler(dir + QStringLiteral("/filler"));
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(4096, 'f');
    // QFile buffers what it is given, so a full disk may show only when the block is flushed. Both
    // results are tested, and the loop ends at the first block that does not get through.
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    // Reads the directory anew at each call, once while the disk is full and once after there is
    // room. Hidden files are included so that temporary files would show.
    auto files = [&] {
        return QJsonArray::fromStringList(QDir(dir).entryList(QDir::Files | QDir::Hidden));
    };

    QJsonObject result;
    config::Run.FirstRun = true;
    windows::CopyFirstRunLetter(fixture.programDir);
    result.insert("messages", QJsonArray::fromStringList(fixture.boxes.texts()));
    result.insert("firstRun", config::Run.FirstRun);
    result.insert("filesWhenFull", files());

    // The next first run, with room on the disk.
    QFile::remove(dir + QStringLiteral("/filler"));
    // The failed copy has switched the flag off, as the parent process checks, so it has to be set
    // again before a second first run can be played.
    config::Run.FirstRun = true;
    windows::CopyFirstRunLetter(fixture.programDir);
    QFile letter(dir + QStringLiteral("/~in$n000.bby"));
    // False when the letter is missing and also when it is cut short, since the whole content is
    // compared with the source.
    result.insert("letterWhole", letter.open(QIODevice::ReadOnly) && letter.readAll() == readme);
    result.insert("filesWithRoom", files());
    // The parent parses everything on standard output as one JSON document, so nothing else may be
    // printed there. It judges by this result and does not look at the exit code.
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

#include "tst_firstrun.moc"

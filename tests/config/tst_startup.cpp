#include "ConfigFixture.h"

#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "config/StartUp.h"
#include "doubles/FaultyFiles.h"

using namespace config;
using platform::Answer;

namespace {

int g_setupDialogRuns = 0;
int g_userSetupRuns = 0;
bool g_setupCancels = false;

// Stand-ins for the setup dialogs that count their runs and give the scripted answer.
SetupDialogs standInSetups()
{
    auto answer = [] { return g_setupCancels ? SetupAnswer::Cancelled : SetupAnswer::Done; };
    // The position in the braces decides the role: the first function is the user setup, the
    // second the full setup. Swapping them would swap the two counters.
    return { [answer] {
                ++g_userSetupRuns;
                return answer();
            },
        [answer] {
            ++g_setupDialogRuns;
            return answer();
        } };
}

struct DialogLog {
    QStringList steps;
    // The functions capture this, so the log must outlive the logIn call that receives them.
    NameDialogSteps steps_()
    {
        return { [this] { steps << "show"; }, [this] { steps << "hide"; } };
    }
};

} // namespace

class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so no count or cancelled
    // answer leaks from one row into the next.
    void init()
    {
        g_setupDialogRuns = g_userSetupRuns = 0;
        g_setupCancels = false;
    }

    // With no settings file at all, logIn takes the run for a first one: it hides the name dialog,
    // runs the full setup and shows the dialog again once setup is cancelled.
    void firstRunWelcomesAndRunsSetup()
    {
        ConfigFixture fixture;
        DialogLog dialog;
        g_setupCancels = true;
        QCOMPARE(logIn("Guest", dialog.steps_(), standInSetups()), LogInResult::Stopped);
        QVERIFY(Run.FirstRun);
        QCOMPARE(fixture.boxes.texts(),
            QStringList({ "Welcome to Postlyne! Please take a moment to set your preferences. "
                          "Click OK to run setup.",
                "You MUST complete the setup procedure to continue." }));
        QCOMPARE(fixture.boxes.shown().first().icon, platform::Icon::Information);
        QCOMPARE(dialog.steps, QStringList({ "hide", "show" }));
        QCOMPARE(g_setupDialogRuns, 1);
        // Nothing has been written.
        QVERIFY(!QFile::exists(fixture.settingsPath()));
    }

    void storedSpellingOfTheName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("exact") << "Jo Smith"
                               << "Jo Smith";
        QTest::newRow("case-and-blanks") << "  jOSMITH"
                                         << "Jo Smith";
        QTest::newRow("second-entry") << "big dog"
                                      << "BigDog";
    }
    void storedSpellingOfTheName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ConfigFixture fixture;
        const QString client = fixture.makeDirectory("client");
        // The file is in upper case here and in lower case in other tests, so the client program
        // must be found whatever the case of its name.
        ConfigFixture::writeFile(client + "/WAOL.EXE", "stand-in");
        // Both names get the same directory, because a single arg() call replaces every %1.
        fixture.writeSettings(
            QStringLiteral("[Users]\nScreenName1=Jo Smith\nScreenName2=BigDog\n[Jo Smith]\n"
                           "program path=%1\n[BigDog]\nprogram path=%1\n")
                .arg(client)
                .toUtf8());
        DialogLog dialog;
        QCOMPARE(logIn(typed, dialog.steps_(), standInSetups()), LogInResult::OpenMainWindow);
        QCOMPARE(CurrentScreenName, stored);
        // The stored path has no closing slash; loading adds one so that file names can be
        // appended directly.
        QCOMPARE(User.ProgramPath, client + '/');
        QVERIFY(fixture.boxes.shown().isEmpty());
        QVERIFY(!Run.FirstRun);
        QCOMPARE(g_setupDialogRuns + g_userSetupRuns, 0);
    }

    void everyConfiguredNameIsSeen()
    {
        // Thirty names need far more than the 255 characters the old key list passed through.
        ConfigFixture fixture;
        // Only the last of the thirty names gets a section with a program path, so the log-in can
        // succeed only if the list is read to its end.
        const QString client = fixture.makeDirectory("client");
        ConfigFixture::writeFile(client + "/waol.exe", "");
        QByteArray settings = "[Users]\n";
        for (int i = 1; i <= 30; ++i)
            settings
                += "ScreenName" + QByteArray::number(i) + "=Member " + QByteArray::number(i) + "\n";
        settings += "[Member 30]\nprogram path=" + client.toUtf8() + "\n";
        fixture.writeSettings(settings);
        DialogLog dialog;
        // "member30" has to match the whole name; stopping at the similar "Member 3" would find no
        // program path.
        QCOMPARE(logIn("member30", dialog.steps_(), standInSetups()), LogInResult::OpenMainWindow);
        QCOMPARE(CurrentScreenName, QStringLiteral("Member 30"));
        const QStringList users = readUserList();
        QCOMPARE(users.size(), 30);
        QCOMPARE(users.last(), QStringLiteral("Member 30"));
    }

    void unknownName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("setupRuns");
        QTest::newRow("no") << "Stranger" << Answer::No << 0;
        QTest::newRow("cancel") << "Stranger" << Answer::Cancel << 0;
        QTest::newRow("empty-name") << "" << Answer::No << 0;
        // Yes is the one answer that runs the full setup; No and Cancel both lead straight back to
        // the name dialog.
        QTest::newRow("yes-then-setup-cancelled") << "Stranger" << Answer::Yes << 1;
    }
    void unknownName()
    {
        QFETCH(QString, typed);
        QFETCH(Answer, answer);
        QFETCH(int, setupRuns);
        ConfigFixture fixture;
        fixture.writeSettings("[Users]\nScreenName1=Jo\n");
        fixture.boxes.script({ answer });
        g_setupCancels = true;
        DialogLog dialog;
        QCOMPARE(logIn(typed, dialog.steps_(), standInSetups()), LogInResult::Stopped);
        // One box is expected in every row. A setup cancelled here brings no reminder that it must
        // be completed, unlike on a first run.
        QCOMPARE(fixture.boxes.texts(),
            QStringList { "This Screen Name - " + typed
                + " hasn't been established. \nDo you want to set up a new one?" });
        const auto& box = fixture.boxes.shown().first();
        QCOMPARE(box.title, QStringLiteral("Postlyne!"));
        QCOMPARE(box.icon, platform::Icon::Question);
        QCOMPARE(box.buttons, platform::Buttons::YesNoCancel);
        QCOMPARE(g_setupDialogRuns, setupRuns);
        QCOMPARE(
            dialog.steps.last(), QStringLiteral("show")); // the dialog stays open for another name
        // The typed text stays in CurrentScreenName even though the log-in stopped.
        QCOMPARE(CurrentScreenName, typed);
    }

    void clientProgramMissing_data()
    {
        QTest::addColumn<bool>("withSection");
        QTest::addColumn<bool>("setupCancels");
        QTest::addColumn<int>("result");
        // A listed name without a section has no program path, and it is handled just like a path
        // that leads to the wrong directory.
        QTest::newRow("configured-name-without-section-cancelled")
            << false << true << int(LogInResult::Stopped);
        QTest::newRow("wrong-directory-cancelled") << true << true << int(LogInResult::Stopped);
        QTest::newRow("wrong-directory-repaired")
            << true << false << int(LogInResult::OpenMainWindow);
    }
    void clientProgramMissing()
    {
        QFETCH(bool, withSection);
        QFETCH(bool, setupCancels);
        QFETCH(int, result);
        ConfigFixture fixture;
        QByteArray settings = "[Users]\nScreenName1=Jo\n";
        if (withSection)
            settings += "[Jo]\nprogram path=" + fixture.makeDirectory("empty").toUtf8() + "\n";
        fixture.writeSettings(settings);
        g_setupCancels = setupCancels;
        DialogLog dialog;
        QCOMPARE(int(logIn("jo", dialog.steps_(), standInSetups())), result);
        QStringList expected { "Can't find waol.exe in the directory specified" };
        if (setupCancels)
            expected << "You MUST complete the setup procedure to continue.";
        QCOMPARE(fixture.boxes.texts(), expected);
        QCOMPARE(fixture.boxes.shown().first().icon, platform::Icon::Warning);
        QCOMPARE(fixture.boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
        // A known name with a bad path gets the user setup, not the full setup that a first run or
        // a new name gets.
        QCOMPARE(g_userSetupRuns, 1);
        QCOMPARE(dialog.steps.first(), QStringLiteral("hide"));
    }

    void leftoverMail()
    {
        ConfigFixture fixture;
        // The closing slash matters, as the file names below are appended to the path as they are.
        User.ArchivePath = fixture.makeDirectory("archive") + '/';
        // Three kinds of mail file and one ordinary file: "~o$t" is the outgoing queue, plain
        // "~in" with digits is what the question is about, and the "~in$" files are left alone by
        // it. One name is in upper case to show that case is ignored.
        for (const char* name : { "~o$t000.bby", "~in000.bby", "~IN001.BBY", "~in$n000.bby",
                 "~in$a001.bby", "inmail.txt" })
            ConfigFixture::writeFile(User.ArchivePath + name, "x");
        QStringList calls;
        fixture.boxes.script({ Answer::No });
        // The handlers go by position: old outgoing mail, recovery, old incoming mail. After No
        // the recovery is skipped, but the other two are still called.
        lookForLeftoverMail({ [&] { calls << "OldMail"; }, [&] { calls << "RecoverMail"; },
            [&] { calls << "OldInMail"; } });
        QCOMPARE(calls, QStringList({ "OldMail", "OldInMail" }));
        QCOMPARE(fixture.boxes.texts(),
            QStringList { "Old incoming mail detected! Attempt to recover it?" });
        // No deleted this run's incoming files, and only those.
        QCOMPARE(QDir(User.ArchivePath).entryList(QDir::Files, QDir::Name),
            QStringList({ "inmail.txt", "~in$a001.bby", "~in$n000.bby", "~o$t000.bby" }));

        calls.clear();
        fixture.boxes.clear();
        // The No above deleted the incoming files, so a new one is needed for the question to be
        // asked again.
        ConfigFixture::writeFile(User.ArchivePath + "~in002.bby", "x");
        fixture.boxes.script({ Answer::Yes });
        lookForLeftoverMail({ [&] { calls << "OldMail"; }, [&] { calls << "RecoverMail"; },
            [&] { calls << "OldInMail"; } });
        QCOMPARE(calls, QStringList({ "OldMail", "RecoverMail", "OldInMail" }));
    }

    // A session's end that a crash cut short goes first: the queue files it deletes are
    // those of sent letters, and they must not come back as letters to send.
    void cutShortSessionEndGoesFirst()
    {
        ConfigFixture fixture;
        User.ArchivePath = fixture.makeDirectory("archive") + '/';
        ConfigFixture::writeFile(User.ArchivePath + "~o$t000.bby", "sent");
        QStringList calls;
        // The optional fourth handler runs before the queue is searched. It removes the only queue
        // file, so OldMail is never called; in the other order it would be.
        lookForLeftoverMail({ [&] { calls << "OldMail"; }, [] {}, [] {},
            [&] {
                calls << "SessionEnd";
                QFile::remove(User.ArchivePath + "~o$t000.bby");
                return true;
            } });
        QCOMPARE(calls, QStringList { "SessionEnd" });
    }

    // Every temporary file of ours goes at start-up, in the settings directory at the
    // log-in and in the archive directory with the leftover mail, however young it is
    // and whether or not a queue file is there.
    void temporaryFilesGoAtStart()
    {
        ConfigFixture fixture;
        const QString client = fixture.makeDirectory("client");
        ConfigFixture::writeFile(client + "/waol.exe", "");
        fixture.writeSettings(QStringLiteral("[Users]\nScreenName1=Jo\n[Jo]\nprogram path=%1\n")
                                  .arg(client)
                                  .toUtf8());
        const QString temp = QLatin1String(platform::FileSystem::TempPrefix);
        // This one lies beside the settings file, which must survive the clean-up at the log-in.
        ConfigFixture::writeFile(fixture.path(temp + "1f2e"), "half a settings file");
        User.ArchivePath = fixture.makeDirectory("archive") + '/';
        ConfigFixture::writeFile(User.ArchivePath + temp + "3d4c", "half a letter");
        ConfigFixture::writeFile(User.ArchivePath + "friends.adr", "ann");
        DialogLog dialog;
        QCOMPARE(logIn("jo", dialog.steps_(), standInSetups()), LogInResult::OpenMainWindow);
        QVERIFY(!QFile::exists(fixture.path(temp + "1f2e")));
        QVERIFY(QFile::exists(fixture.settingsPath()));
        lookForLeftoverMail({ [] {}, [] {}, [] {} });
        // Hidden files are listed too, so that a leftover whose name starts with a dot could not
        // go unnoticed.
        QCOMPARE(QDir(User.ArchivePath).entryList(QDir::Files | QDir::Hidden),
            QStringList { "friends.adr" });
    }

    void archiveDirectoryGone_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("ends");
        const QString floppy = config::FloppyCheckText;
        // Error 0 means that no fault is injected: the path really leads to a directory that was
        // never made.
        QTest::newRow("missing-directory-cancel")
            << 0 << QList<Answer> { Answer::Cancel } << QStringList { floppy, "Shutting Down." }
            << true;
        // After Retry the second attempt succeeds, so there is one box and the program goes on.
        QTest::newRow("not-ready-retry") << 71 << QList<Answer> { Answer::Retry }
                                         << QStringList { config::InsertDiskText } << false;
        // No answer is scripted, because this error leaves no choice: a message is shown and the
        // program ends.
        QTest::newRow("other-error-is-unexpected")
            << 70 << QList<Answer> {}
            << QStringList { "Unexpected Error # 70 in MDIForm_Load. Shutting down." } << true;
    }
    void archiveDirectoryGone()
    {
        QFETCH(int, error);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, texts);
        QFETCH(bool, ends);
        ConfigFixture fixture;
        // Declared before the faulty file system, which wraps it and so must be destroyed first.
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        if (error) {
            User.ArchivePath = fixture.makeDirectory("archive") + '/';
            faulty.fail(platform::FaultyFileSystem::Op::List, error, "archive", 1, false);
        } else {
            User.ArchivePath = fixture.path("vanished/");
        }
        platform::setFiles(&faulty);
        for (Answer a : answers)
            fixture.boxes.script({ a });
        bool ended = false;
        // The end of the program reaches the test as an exception, which lets the boxes shown
        // before it be checked.
        try {
            lookForLeftoverMail({ [] {}, [] {}, [] {} });
        } catch (const platform::ProgramEnded&) {
            ended = true;
        }
        // This has to come before the comparisons. A failed QCOMPARE returns at once, and the
        // global pointer would be left on the local faulty file system after its destruction.
        platform::setFiles(nullptr);
        QCOMPARE(fixture.boxes.texts(), texts);
        QCOMPARE(ended, ends);
    }
};

int runStartUpTests(int argc, char** argv)
{
    StartUpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"

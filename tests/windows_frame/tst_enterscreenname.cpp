#include "windows/dialogs/ENTERSCR.h"
#include "windows/frame/MDIWAOLM.h"

#include "client/ClientState.h"
#include "config/Settings.h"
#include "doubles/TestEnvironment.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace windows;

namespace {

// A control of the dialog by its design name.
template <class Control> Control* control(QWidget* dialog, const char* name)
{
    auto* found = dialog->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

class EnterScreenNameTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, because the settings are globals that outlive a
    // test.
    void init()
    {
        config::resetSettingsState();
        m_env = std::make_unique<platform::TestEnvironment>();
    }
    // Destroys the environment before init() makes the next one. Without this, make_unique would
    // build the new environment while the old one still existed.
    void cleanup() { m_env.reset(); }

    void startUpDesign()
    {
        EnterScreenName dialog;
        QVERIFY(dialog.inStartUpMode());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Welcome to Postlyne!"));
        QCOMPARE(control<QLabel>(&dialog, "lblScreenName")->text(),
            QStringLiteral("Please Enter Your Screen Name"));
        QCOMPARE(control<QPushButton>(&dialog, "cmdBegin")->text(), QStringLiteral("&OK"));
        QCOMPARE(control<QPushButton>(&dialog, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QVERIFY(control<QPushButton>(&dialog, "cmdBegin")->isDefault());
        QCOMPARE(control<QLineEdit>(&dialog, "txtScreenName")->maxLength(), 10);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Every key is accepted in start-up mode.
        QTest::keyClicks(control<QLineEdit>(&dialog, "txtScreenName"), "Jo.Sm|th!xyz");
        QCOMPARE(
            control<QLineEdit>(&dialog, "txtScreenName")->text(), QStringLiteral("Jo.Sm|th!x"));
        QCOMPARE(m_env->system.beeps, 0);
        QVERIFY(m_env->boxes.shown().isEmpty());
        // The border lines sit one pixel inside the client area.
        auto* top = dialog.findChild<QWidget*>("linFormTop");
        auto* right = dialog.findChild<QWidget*>("linFormRight");
        QVERIFY(top && right);
        QCOMPARE(top->geometry(), QRect(1, 1, dialog.width() - 1, 1));
        QCOMPARE(right->geometry(), QRect(dialog.width() - 2, 2, 2, dialog.height() - 2));
    }

    void addressListTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        QTest::newRow("valid-characters") << "a!#$%&'()"
                                          << "a!#$%&'(" << 0; // at most 8
        QTest::newRow("dot-refused") << "my.list"
                                     << "mylist" << 1;
        QTest::newRow("blank-and-bar-refused") << "a b|c"
                                               << "abc" << 2;
        QTest::newRow("braces-tilde-caret-underscore") << "{}~^_`@-"
                                                       << "{}~^_`@-" << 0;
    }
    void addressListTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        EnterScreenName dialog;
        dialog.setAddressListMode();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Address List"));
        QCOMPARE(control<QLabel>(&dialog, "lblScreenName")->text(),
            QStringLiteral("Enter Name of New List"));
        QCOMPARE(dialog.property("helpContext").toInt(), 110);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(control<QLineEdit>(&dialog, "txtScreenName"), typed);
        QCOMPARE(control<QLineEdit>(&dialog, "txtScreenName")->text(), text);
        QCOMPARE(m_env->system.beeps, beeps);
        // The message comes once per use of the dialog.
        QCOMPARE(m_env->boxes.texts(),
            beeps ? QStringList { "The Address List's name can contain only valid DOS filename "
                                  "characters" }
                  : QStringList {});
    }

    void addressListOk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("con-refused-silently") << "con" << false;
        QTest::newRow("AUX-refused-silently") << "AUX" << false;
        QTest::newRow("clock$-refused-silently") << "clock$" << false;
        QTest::newRow("ordinary-name") << "friends" << true;
        QTest::newRow("com5-is-allowed") << "com5" << true;
    }
    void addressListOk()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        EnterScreenName dialog;
        dialog.setAddressListMode();
        dialog.show();
        control<QLineEdit>(&dialog, "txtScreenName")->setText(name);
        QSignalSpy spy(&dialog, &QDialog::accepted);
        control<QPushButton>(&dialog, "cmdBegin")->click();
        QCOMPARE(spy.count(), accepted ? 1 : 0);
        QCOMPARE(dialog.isVisible(), !accepted);
        QVERIFY(m_env->boxes.shown().isEmpty());
    }

    void askNewAddressListName()
    {
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<EnterScreenName*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QTest::keyClicks(control<QLineEdit>(d, "txtScreenName"), "family");
            control<QPushButton>(d, "cmdBegin")->click();
        });
        QCOMPARE(EnterScreenName::askNewAddressListName(), QStringLiteral("family"));

        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<EnterScreenName*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QTest::keyClicks(control<QLineEdit>(d, "txtScreenName"), "family");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Cancelled: no name comes back, whatever was typed.
        QCOMPARE(EnterScreenName::askNewAddressListName(), QString());
    }

    void commandLineName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("configured-name-logs-in-without-the-dialog")
            << "big dog" << true << QStringList {};
        QTest::newRow("unknown-name-shows-the-dialog-and-the-question")
            << "Stranger" << false
            << QStringList { "This Screen Name - Stranger hasn't been established. \nDo you want "
                             "to set up a new one?" };
    }
    void commandLineName()
    {
        QFETCH(QString, name);
        QFETCH(bool, mainWindow);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("client");
        QFile(dir.filePath("client/waol.exe")).open(QIODevice::WriteOnly);
        platform::ProfileStore* profile = &m_env->useProfileFile(dir.filePath("postlyne.ini"));
        profile->write("Users", "ScreenName1", "BigDog");
        for (const auto& [key, value] :
            QList<QPair<QString, QString>> { { "program path", dir.filePath("client") },
                { "archive path", dir.path() }, { "incoming archive", "inmail.txt" },
                { "outgoing archive", "outmail.txt" }, { "Online Buttons", " 0" },
                { "maximum archive size", "30000" }, { "archive incoming", "true" },
                { "archive outgoing", "true" }, { "auto logon", "false" }, { "waol20", " 0" } })
            profile->write("BigDog", key, value);
        m_env->boxes.script({ platform::Answer::No });

        startProgram(name);

        QCOMPARE(m_env->boxes.texts(), texts);
        EnterScreenName* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<EnterScreenName*>(w))
                dialog = d;
        }
        MDIWaolMail* frame = existingMainFrame();
        if (mainWindow) {
            QVERIFY(frame && frame->isVisible());
            QCOMPARE(frame->windowTitle(), QStringLiteral("Postlyne! - BigDog"));
            QTRY_VERIFY(!dialog || !dialog->isVisible());
        } else {
            QVERIFY(!frame || !frame->isVisible());
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(control<QLineEdit>(dialog, "txtScreenName")->text(), name);
        }
        delete dialog;
        delete frame;
    }

    // The start gives the settings, the mail text rules and the client their start values
    // before anything reads them.
    void startGivesEverySubsystemItsStartValues()
    {
        QTemporaryDir dir;
        m_env->useProfileFile(dir.filePath("postlyne.ini")).write("Users", "ScreenName1", "BigDog");
        config::User.ArchiveIncoming = true;
        config::User.ServiceMailSuffix = QStringLiteral("@example.org");
        client::Session.AlreadyOnline = true;
        client::Session.ClientHwnd = 9;
        m_env->boxes.script({ platform::Answer::No });

        startProgram(QStringLiteral("Stranger"));

        QVERIFY(!config::User.ArchiveIncoming);
        QCOMPARE(config::User.ServiceMailSuffix, config::DefaultServiceMailSuffix);
        QVERIFY(!client::Session.AlreadyOnline);
        QCOMPARE(client::Session.ClientHwnd, platform::WindowHandle(0));
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<EnterScreenName*>(w))
                delete d;
        }
    }

    void startUpCancelEndsTheProgram()
    {
        EnterScreenName dialog;
        dialog.show();
        QSignalSpy spy(&dialog, &EnterScreenName::programCancelled);
        control<QPushButton>(&dialog, "cmdCancel")->click();
        QCOMPARE(spy.count(), 1);
    }

private:
    std::unique_ptr<platform::TestEnvironment> m_env;
};

// The result is zero when all tests passed, so main can add it to the others.
int runEnterScreenNameTests(int argc, char** argv)
{
    EnterScreenNameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enterscreenname.moc"

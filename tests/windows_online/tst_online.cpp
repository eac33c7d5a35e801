/*
 * Plays an on-line session against a scripted window system and scripted message boxes, and checks
 * what the on-line panel, the copying, the end of the session and the note after it show and leave
 * on disk. QtTest calls init() before a test or data row and cleanup() after it, so a row starts
 * with reset global state, an empty directory and a client window in place. The tests then press
 * real buttons or call the client functions directly, with hooks that answer keystrokes and modal
 * dialogs in the user's place. Results are read from the widgets, the global store and session
 * records, the recorded calls and the files.
 */
#include "../common/Controls.h"

#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "client/GetMail.h"
#include "client/Logon.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "doubles/TestEnvironment.h"
#include "store/MailState.h"
#include "windows/dialogs/FRMNOTDO.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/online/CopyProgressWindow.h"
#include "windows/online/FRMONLIN.h"
#include "windows/online/SentLettersDialog.h"
#include "windows/online/SessionNote.h"
#include "windows/write/REPLY.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using platform::Answer;

class OnlinePanelTest : public QObject {
    Q_OBJECT

private:
    // Stays alive past cleanup(): the old directory is removed when the next init() assigns a new
    // one, or with the test object. Files that a test leaves open or half written are therefore
    // still there while cleanup() takes the windows down.
    std::unique_ptr<QTemporaryDir> dir;
    // Built last of the two in init() and released in cleanup() once the widgets are gone, because
    // the tests' windows report to its scripted boxes, window system and notifications while they
    // live.
    std::unique_ptr<platform::TestEnvironment> env;

    // Gives nullptr when the window is not exposed in time. A QVERIFY cannot stand here, since it
    // returns without a value from the function it is in; the callers therefore check the pointer
    // themselves before using it.
    windows::frmOnLine* showPanel()
    {
        windows::frmOnLine* panel = windows::showOnlinePanel();
        if (!QTest::qWaitForWindowExposed(panel))
            return nullptr;
        return panel;
    }

    QPoint panelPlace(windows::frmOnLine* panel) const { return panel->pos(); }

    // Searches the application's top-level widgets, so it needs no pointer from the code that made
    // the window. The nullptr result is used as well: copyingProgressAndStop() takes it as proof
    // that the window went away with the copying.
    static windows::CopyProgressWindow* progressWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<windows::CopyProgressWindow*>(w))
                return progress;
        }
        return nullptr;
    }

private slots:
    // The resets come first, because a reset after the assignments would throw the values away.
    // The environment must exist before the session windows are installed and the main frame is
    // shown.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        store::resetMailState();
        config::resetSettingsState();
        windows::resetWindowsState();
        client::resetClientState();
        // The slash is part of the setting, while the tests find the same files through
        // dir->filePath(), which puts in its own separator.
        config::User.ArchivePath = dir->path() + QLatin1Char('/');
        config::User.ProgramPath = QStringLiteral("/opt/aol/");
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        config::User.AutoLogon = true;
        env = std::make_unique<platform::TestEnvironment>();
        // The last four numbers are the left, top, right and bottom edges of the client, not a
        // width and height. The panel's expected place follows from them: 8700 by 6870 twips at 15
        // twips a pixel is 580, 458, and with its size of 152 by 64 the panel ends at 732, 522,
        // which is 8 pixels inside the corner at 740, 530.
        env->windowSystem.windows << platform::ScriptedWindow { 7, QStringLiteral("AOL Frame"),
            QStringLiteral("America Online"), false, { 100, 50, 740, 530 } };
        windows::installSessionWindows();
        windows::mainFrame()->resize(800, 600);
        windows::mainFrame()->show();
    }
    // Runs after a failed test too, so it assumes nothing about how far the test came. The order
    // matters: first the running capture, which works on the panel, then the panel, then the write
    // windows, and the environment after the widgets that use it.
    void cleanup()
    {
        if (client::Capture* capture = client::runningCapture())
            capture->cancel();
        if (windows::frmOnLine* panel = windows::onlinePanel())
            delete panel;
        // A driver set by a test may hold references to that test's local variables, which are
        // gone by now. Dropping it before the windows close keeps a dialog from calling into them.
        windows::setModalDriver(nullptr);
        for (windows::MdiChild* child : windows::mainFrame()->childWindows())
            child->closeDecided();
        // Outside an event loop a deleteLater() stays pending. Delivering these events here
        // destroys the widgets while the environment still exists, and keeps them out of the next
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
        client::setSessionWindows(nullptr);
    }

    // The design: caption, size, and the controls at their places.
    void design()
    {
        // Runs with the settings of init(), so the panel is in its state for automatic logon.
        // Hidden buttons are checked too, as caption and geometry do not depend on visibility.
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        QCOMPARE(panel->windowTitle(), QStringLiteral("Postlyne! - OnLine!"));
        QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(panel->size(), QSize(152, 64));
        QCOMPARE(control(panel, "cmdGetMail")->text(), QStringLiteral("&Copy"));
        // The two buttons fill the row evenly: 8 to 73 and 80 to 145, with 7 pixels between them
        // and 7 left of the width of 152. "&Cancel" at 48 to 113 lies across both, which works
        // because it is shown while these two are hidden.
        QCOMPARE(control(panel, "cmdGetMail")->geometry(), QRect(8, 35, 65, 23));
        QCOMPARE(control(panel, "cmdLogOff")->text(), QStringLiteral("&Log Off"));
        QCOMPARE(control(panel, "cmdLogOff")->geometry(), QRect(80, 35, 65, 23));
        QCOMPARE(control(panel, "cmdContinue")->text(), QStringLiteral("&Continue"));
        QCOMPARE(control(panel, "cmdUnstick")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(control(panel, "cmdUnstick")->geometry(), QRect(48, 35, 65, 23));
        // The interval is set from the start but the timer rests; captureAndTimer() finds it
        // running once a letter was saved.
        QCOMPARE(control<QTimer>(panel, "tmrOnLine")->interval(), 5000);
        QVERIFY(!control<QTimer>(panel, "tmrOnLine")->isActive());
        // The outline along the edges and the inner frame 4 pixels inside.
        QCOMPARE(control<QWidget>(panel, "linOutlineTop")->geometry(), QRect(0, 0, 152, 1));
        QCOMPARE(control<QWidget>(panel, "linOutlineBottom")->geometry(), QRect(0, 63, 152, 1));
        // The frame starts at 4 and is 152 - 8 = 144 wide, so its right-hand line stands at 4 +
        // 144 - 1 = 147. Its height of 56 is 64 - 8 in the same way.
        QCOMPARE(control<QWidget>(panel, "linFormTop")->geometry(), QRect(4, 4, 144, 1));
        QCOMPARE(control<QWidget>(panel, "linFormRight")->geometry(), QRect(147, 4, 1, 56));
        // Label centred.
        QCOMPARE(control<QLabel>(panel, "lblStatus")->x()
                + control<QLabel>(panel, "lblStatus")->width() / 2,
            76);
    }

    void loadStates_data()
    {
        QTest::addColumn<bool>("autoLogon");
        QTest::newRow("auto-logon-copy-and-log-off") << true;
        QTest::newRow("manual-sign-on-only-continue") << false;
    }
    void loadStates()
    {
        QFETCH(bool, autoLogon);
        // Must be set before the panel is shown, as the buttons are chosen from the setting when
        // the panel loads. Both rows set it, so neither leans on the value from init().
        config::User.AutoLogon = autoLogon;
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        QCOMPARE(control(panel, "cmdContinue")->isVisible(), !autoLogon);
        QCOMPARE(control(panel, "cmdGetMail")->isVisible(), autoLogon);
        QCOMPARE(control(panel, "cmdLogOff")->isVisible(), autoLogon);
        QVERIFY(!control(panel, "cmdUnstick")->isVisible());
        // The scripted window system records requests as text, with the window's class name after
        // the verb. This shows that the panel asked to stay on top without needing a real desktop.
        QVERIFY(env->windowSystem.calls.contains(QStringLiteral("topmost frmOnLine")));
        // Placed at bottom right of the client: 8700 x 6870 twips.
        QCOMPARE(panel->pos(), QPoint(580, 458));
        // With manual sign-on the user first has to say that the client is on line. The click on
        // "&Continue" then swaps the buttons to the same set that automatic logon starts with.
        if (!autoLogon) {
            QTest::mouseClick(control(panel, "cmdContinue"), Qt::LeftButton);
            QVERIFY(control(panel, "cmdGetMail")->isVisible());
            QVERIFY(control(panel, "cmdLogOff")->isVisible());
            QVERIFY(!control(panel, "cmdContinue")->isVisible());
        }
    }

    // Eight double-clicks bring the panel back; during a capture they do nothing.
    void doubleClickWalk()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        const QPoint first = panel->pos();
        // A place is put in after a step, not before, so the starting place is counted once, as
        // the result of the eighth step. Eight different entries together with the return to the
        // first place prove a closed round without repeats.
        QSet<QPair<int, int>> places;
        for (int i = 0; i < 8; ++i) {
            // The point 3, 3 lies between the outline at 0 and the inner frame at 4, so the event
            // reaches the panel itself and not one of its children.
            QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            places.insert({ panel->x(), panel->y() });
        }
        QCOMPARE(places.size(), 8);
        QCOMPARE(panel->pos(), first);
        QCOMPARE(config::User.OnlineButtons, 0);

        // This time the label is double-clicked, which checks that the capturing state also holds
        // back events that come through a child widget. Both the stored step and the place must
        // stay as they were.
        panel->setCapturing(true);
        QTest::mouseDClick(control<QLabel>(panel, "lblStatus"), Qt::LeftButton);
        QCOMPARE(config::User.OnlineButtons, 0);
        QCOMPARE(panel->pos(), first);
    }

    void shiftClickMinimises()
    {
        // The same Shift+press is tried twice, with capturing on and then off, so the state of the
        // capture is the one thing that decides. The release between the two ends the first press,
        // or the second would arrive with the button already down.
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        panel->setCapturing(true);
        QTest::mousePress(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        QVERIFY(!panel->isMinimized());
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        panel->setCapturing(false);
        QTest::mousePress(panel, Qt::LeftButton, Qt::ShiftModifier, QPoint(3, 3));
        // The minimised state may come with a later window event, so it is waited for. The
        // negative check above is made at once after the press.
        QTRY_VERIFY(panel->isMinimized());
    }

    // A capture from "&Copy": the statuses, the file, and five seconds later the idle text.
    void captureAndTimer()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        // Plays the client: the clipboard is filled at the moment the copy keystrokes arrive, as
        // the real client would do it. Other keystrokes pass without effect.
        env->windowSystem.onKeys = [](platform::RecordingWindowSystem& w, const QString& keys) {
            if (keys == QLatin1String("(^A)(^C)"))
                w.clipboard = QStringLiteral("Subj: Hi\r\n\r\nHello");
        };
        QTest::mouseClick(control(panel, "cmdGetMail"), Qt::LeftButton);
        // The clipboard is filled while the keys are being sent, so the capture has already ended
        // when mouseClick() returns and no waiting is needed here.
        QCOMPARE(panel->status(), client::SavedText);
        QVERIFY(control<QTimer>(panel, "tmrOnLine")->isActive());
        QFile file(dir->filePath(QStringLiteral("~in000.bby")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The clipboard text ends with "Hello" and the file with "Hello\r\n": saving adds the
        // final line break. The name with 000 belongs to the first letter of an empty batch.
        QCOMPARE(file.readAll(), QByteArray("Subj: Hi\r\n\r\nHello\r\n"));
        // The timer's tick, without waiting its five seconds.
        QTimer* timer = control<QTimer>(panel, "tmrOnLine");
        // Changing the interval of a running QTimer starts it again with the new value, so the
        // tick is due after 10 milliseconds.
        timer->setInterval(10);
        QTRY_COMPARE(panel->status(), QStringLiteral("Postlyne! - Jo Writer"));
        // The idle text is set by one tick and the timer then rests; a repeating timer would write
        // over later statuses.
        QVERIFY(!timer->isActive());
    }

    // The capture loop lets the Cancel button be pressed, also with the right button.
    void cancelButtonEndsTheLoop_data()
    {
        // A push button answers the left button by itself but not the right one, so the second row
        // passes just when the panel handles the right press on its own.
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }
    void cancelButtonEndsTheLoop()
    {
        QFETCH(Qt::MouseButton, button);
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        // The batch already holds letters 0 to 3, so a finished capture would write ~in004.bby. No
        // hook fills the clipboard in this test, which keeps the capture waiting until it is
        // cancelled.
        store::Batch.IncomingUpper = 3;
        QTest::mouseClick(control(panel, "cmdGetMail"), Qt::LeftButton);
        // The capture runs on a timer: the panel answers meanwhile.
        QTest::qWait(300);
        QVERIFY(client::runningCapture());
        QVERIFY(control(panel, "cmdUnstick")->isVisible()
            && !control(panel, "cmdGetMail")->isVisible());
        QTest::mousePress(control(panel, "cmdUnstick"), button);
        QTest::mouseRelease(control(panel, "cmdUnstick"), button);
        QVERIFY(!client::runningCapture());
        // A cancelled capture must leave no trace: the number of the last letter stays 3 and the
        // file for letter 4 is not there. The buttons and the status are back as well, so the next
        // copy can be started at once.
        QCOMPARE(store::Batch.IncomingUpper, 3);
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("~in004.bby"))));
        QVERIFY(control(panel, "cmdGetMail")->isVisible());
        QVERIFY(!control(panel, "cmdUnstick")->isVisible());
        QCOMPARE(panel->status(), client::idleStatusText());
        QVERIFY(!env->windowSystem.clip);
    }

    // The client's window goes while the user is on line: within a second the
    // panel closes, the user is told, and the main window is back. The next
    // showing runs the panel's Load again: placed on the client, its buttons as
    // the settings want them at the start of a session.
    void panelClosesWhenTheClientGoesAndLoadsAtEveryShowing()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        // The frame is hidden on purpose, so that finding it visible later proves that closing the
        // panel brought it back.
        windows::mainFrame()->hide();
        const QPoint place = panel->pos();
        // onlinePanel() gives nullptr as soon as the panel counts as closed, but the object may
        // live until its deferred delete. The QPointer tells the two apart, and is checked after
        // those events were delivered.
        QPointer<windows::frmOnLine> watch(panel);
        env->windowSystem.windows.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!windows::onlinePanel(), 3000);
        QCOMPARE(env->boxes.texts(), QStringList { client::ClientClosedText });
        QVERIFY(windows::mainFrame()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watch);

        // The client returns at the same edges, so the new panel must land on the remembered
        // place. The logon setting is changed at the same time: "&Continue" can be visible just
        // when Load read the settings again.
        env->windowSystem.windows << platform::ScriptedWindow { 7, QStringLiteral("AOL Frame"),
            QStringLiteral("America Online"), false, { 100, 50, 740, 530 } };
        config::User.AutoLogon = false;
        panel = showPanel();
        QVERIFY(panel);
        QCOMPARE(panel->pos(), place);
        QVERIFY(control(panel, "cmdContinue")->isVisible());
        QVERIFY(!control(panel, "cmdGetMail")->isVisible());
    }

    // Alt+press on "&Copy" captures as its click does, once.
    void altPressOnCopy()
    {
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        // Counts the captures started, because one Alt+click holds a press and a release and both
        // could start one. The last letter's number then goes from -1 to 0, which is one letter
        // saved.
        int copies = 0;
        env->windowSystem.onKeys
            = [&copies](platform::RecordingWindowSystem& w, const QString& keys) {
                  if (keys == QLatin1String("(^A)(^C)")) {
                      ++copies;
                      w.clipboard = QStringLiteral("letter");
                  }
              };
        QTest::mouseClick(control(panel, "cmdGetMail"), Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(copies, 1);
        QCOMPARE(store::Batch.IncomingUpper, 0);
    }

    // The two rows exclude each other: the plain click sends the closing keystrokes and shows no
    // box, while Alt+click sends none of them and shows a box instead. In both cases the panel
    // leaves and the main window returns.
    void logOff_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("click-closes-the-client")
            << Qt::KeyboardModifiers() << QStringList { "(%{F4})y" } << QStringList {};
        QTest::newRow("alt-press-stays-on-line") << Qt::KeyboardModifiers(
            Qt::AltModifier) << QStringList {} << QStringList { "Verify online status!" };
    }
    void logOff()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, messages);
        windows::frmOnLine* panel = showPanel();
        QVERIFY(panel);
        windows::mainFrame()->hide();
        // Keys sent while the panel was being shown are dropped, so that what is found afterwards
        // comes from the click.
        env->windowSystem.keys.clear();
        QPointer<windows::frmOnLine> watch(panel);
        QTest::mouseClick(control(panel, "cmdLogOff"), Qt::LeftButton, modifiers);
        QCOMPARE(env->windowSystem.keys.filter(QStringLiteral("F4")), keys);
        QCOMPARE(env->boxes.texts(), messages);
        // The panel may be destroyed already or just hidden; either is accepted. Testing the
        // QPointer first keeps the second half from touching a deleted object.
        QVERIFY(!watch || !watch->isVisible());
        QVERIFY(windows::mainFrame()->isVisible());
    }

    // The end of a session on real write windows: the sent letter's window closes,
    // the never-queued one with an attachment comes back minimised with its
    // fields and "De&tach File", and no queue file is left.
    void finishSessionOnWriteWindows()
    {
        // Outgoing mail is archived here so that the archive file can show which of the two
        // letters was taken as sent.
        config::User.ArchiveOutgoing = true;
        config::User.OutArchiveName = QStringLiteral("out.arc");
        config::User.MaxArchiveSize = 1000000;
        // The order of creation fixes the indexes used below: this letter is WriteInfo[0], the
        // sent one WriteInfo[1].
        windows::frmReply* kept = windows::NewWriteWindow();
        kept->txtTo->setText(QStringLiteral("ann"));
        kept->txtCC->setText(QStringLiteral("bob"));
        kept->txtSubject->setText(QStringLiteral("Kept"));
        kept->txtMail->setPlainText(QStringLiteral("line one\nline two"));
        // The attachment is given both to the window and to the store's record. The end of the
        // test looks at both sides again, at the button's caption and at the record's path.
        kept->showAttachment(QStringLiteral("/home/jo/plan.txt"));
        store::WriteInfo[0].AttachedFile = QStringLiteral("/home/jo/plan.txt");
        // Taken before the session ends, so that a window which comes back with a fresh date
        // instead of its own would fail the comparison.
        const QString date = kept->txtDate->text();
        windows::frmReply* sent = windows::NewWriteWindow();
        sent->txtTo->setText(QStringLiteral("cyd@example.com"));
        sent->txtSubject->setText(QStringLiteral("Sent"));
        sent->txtMail->setPlainText(QStringLiteral("sent text"));
        // Queueing a letter shows a message box, and its answer has to be in the script before the
        // click. If the queue file is missing, the failure message below prints the boxes and the
        // directory's files.
        env->boxes.script({ Answer::Ok });
        sent->cmdAddtoQueue_Click();
        QVERIFY2(QFile::exists(dir->filePath(QStringLiteral("~o$t000.bby"))),
            qPrintable(env->boxes.texts().join("|") + QDir(dir->path()).entryList().join(",")));

        // Stands in for the copying: the session is told that letters went to the client and that
        // the queue file of the second window was the one typed. FinishSession() reads these
        // records.
        client::Session.CopiedToClient = true;
        client::Session.TypedQueueFiles = { store::WriteInfo[1].QueueFile };
        // The box from queueing is forgotten, so the list compared after the call holds the
        // questions of FinishSession() alone.
        env->boxes.clear();
        env->boxes.script({ Answer::Yes });
        client::FinishSession();

        QCOMPARE(env->boxes.texts(), QStringList { client::SentAllQuestion });
        // The value is the highest index, not a count: 0 means that one write window is left.
        QCOMPARE(store::WriteWindowUpper, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The window is looked up anew by its index. The letter that stood at 0 before must be
        // found there again, and with the sent one gone no second window follows it.
        windows::frmReply* back = windows::writeWindowAt(0);
        QVERIFY(back);
        QVERIFY(back->isMinimisedWindow());
        QCOMPARE(back->txtSubject->text(), QStringLiteral("Kept"));
        QCOMPARE(back->txtTo->text(), QStringLiteral("ann"));
        QCOMPARE(back->txtCC->text(), QStringLiteral("bob"));
        QCOMPARE(back->txtDate->text(), date);
        QCOMPARE(back->txtMail->toPlainText(), QStringLiteral("line one\nline two"));
        QCOMPARE(back->cmdAttachFile->text(), QStringLiteral("De&tach File"));
        QCOMPARE(store::WriteInfo[0].AttachedFile, QStringLiteral("/home/jo/plan.txt"));
        // The letter is still unsent and was not queued, so its record names no queue file and
        // still counts as changed. Losing the changed mark could let the window close without
        // asking about its text.
        QVERIFY(store::WriteInfo[0].QueueFile.isEmpty());
        QVERIFY(store::WriteInfo[0].Dirty);
        QVERIFY(QDir(dir->path()).entryList({ QStringLiteral("~o$t*") }, QDir::Files).isEmpty());
        QFile archive(dir->filePath(QStringLiteral("out.arc")));
        QVERIFY(archive.open(QIODevice::ReadOnly));
        const QByteArray entry = archive.readAll();
        // Both directions are checked: the sent letter's subject and text are in the archive, and
        // the subject of the kept one is not.
        QVERIFY(entry.contains("Subj:  Sent"));
        QVERIFY(entry.contains("sent text"));
        QVERIFY(!entry.contains("Kept"));
    }

    // Twelve queued letters; while the third is typed the progress window says so beside
    // the client, Postlyne's other windows take no input, and a click on "Stop after this
    // letter" ends the copying after the third.
    void copyingProgressAndStop()
    {
        // With a screen 1280 wide there is room to the right of the client, which ends at 740, so
        // the window's place can be predicted: 4 pixels on, at 744.
        config::Screen.ScreenPixelsX = 1280;
        config::Screen.ScreenPixelsY = 1024;
        // Twelve windows get the indexes 0 to 11, so the third letter is WriteInfo[2]. Queueing
        // asks once per letter, hence one scripted answer in each turn.
        for (int n = 1; n <= 12; ++n) {
            windows::frmReply* w = windows::NewWriteWindow();
            w->txtTo->setText(QStringLiteral("to%1@example.com").arg(n));
            w->txtSubject->setText(QStringLiteral("Letter %1").arg(n));
            w->txtMail->setPlainText(QStringLiteral("text"));
            env->boxes.script({ Answer::Ok });
            w->cmdAddtoQueue_Click();
        }
        QCOMPARE(store::WriteWindowUpper, 11);
        windows::frmReply* first = windows::writeWindowAt(0);
        first->restoreNormal();
        int compositions = 0;
        QString shownText;
        QRect shownPlace;
        // Starts as true so that the test also fails if the hook below never reaches the third
        // letter.
        bool closedMidway = true;
        // The test's work is done inside the keystroke call, in the middle of the copying. The
        // keys "(^M)" come once per letter; others return before the counter is touched, so
        // ++compositions is 3 exactly when the third letter is begun.
        env->windowSystem.onKeys = [&](platform::RecordingWindowSystem&, const QString& keys) {
            if (keys != QLatin1String("(^M)") || ++compositions != 3)
                return;
            windows::CopyProgressWindow* window = progressWindow();
            // A failing QVERIFY leaves just this lambda, not the test. The failure is still
            // recorded, and the values gathered below then keep their starting contents.
            QVERIFY(window && window->isVisible());
            QVERIFY(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
            shownText = control<QLabel>(window, "lblCopying")->text();
            shownPlace = window->geometry();
            // Three attempts while the copying runs: typing into a letter and closing the main
            // window must both be refused, while the stop button must still take its click.
            QTest::keyClicks(first->txtSubject, QStringLiteral("typed"));
            closedMidway = windows::mainFrame()->close();
            QTest::mouseClick(control(window, "cmdStop"), Qt::LeftButton);
        };

        // Returns after the stop, so the hook has run by then. Stopping early counts as Copied,
        // not as a failure: the letters typed so far stay in the client.
        QCOMPARE(client::CopytoAol().outcome, client::CopyResult::Copied);

        QCOMPARE(shownText, QStringLiteral("Copying letter 3 of 12 to the client"));
        // Beside the client (100, 50 to 740, 530), level with its bottom.
        QCOMPARE(shownPlace.topLeft(), QPoint(744, 530 - shownPlace.height()));
        QCOMPARE(first->txtSubject->text(), QStringLiteral("Letter 1"));
        QVERIFY(!closedMidway);
        QVERIFY(windows::mainFrame()->isVisible());
        // The click comes while the third letter is being typed, and that letter is still
        // finished: three were begun and three are recorded as typed. The write windows stay open,
        // twelve as before, as the session has not ended yet.
        QCOMPARE(env->windowSystem.keys.count(QStringLiteral("(^M)")), 3);
        QCOMPARE(store::WriteWindowUpper, 11);
        QCOMPARE(client::Session.TypedQueueFiles.size(), 3);
        QCOMPARE(client::Session.TypedQueueFiles.last(), store::WriteInfo[2].QueueFile);
        QVERIFY(env->windowSystem.calls.contains(QStringLiteral("topmost CopyProgressWindow")));
        // Gone with the copying; the windows take input again.
        QVERIFY(!progressWindow());
        QTest::keyClicks(first->txtSubject, QStringLiteral("!"));
        QCOMPARE(first->txtSubject->text(), QStringLiteral("Letter 1!"));
    }

    // The first row leaves a gap between its ticks, so a result that merely counted them would not
    // pass. The last row ticks a letter and cancels, and the tick must not get through.
    void sentLettersList_data()
    {
        QTest::addColumn<QVector<int>>("ticks");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVector<int>>("chosen");
        QTest::newRow("two-ticked-ok") << QVector<int> { 0, 2 } << true << QVector<int> { 0, 2 };
        QTest::newRow("none-ticked-ok") << QVector<int> {} << true << QVector<int> {};
        QTest::newRow("ticked-but-cancel") << QVector<int> { 1 } << false << QVector<int> {};
    }
    // The list of the letters in the client: none ticked at first, one row a letter with
    // its To, subject and attachment; OK takes the ticked ones, Cancel none.
    void sentLettersList()
    {
        QFETCH(QVector<int>, ticks);
        QFETCH(bool, ok);
        QFETCH(QVector<int>, chosen);
        QVector<store::LetterRecord> letters(3);
        for (int i = 0; i < 3; ++i) {
            letters[i].To = QStringLiteral("to%1").arg(i);
            letters[i].Subject = QStringLiteral("Letter %1").arg(i);
        }
        // One letter of three has an attachment. Its row must show plan.txt without the directory,
        // and the other two rows an empty column.
        letters[1].AttachedFile = QStringLiteral("/home/jo/plan.txt");
        QStringList rows;
        // Called with the dialog in place of a user. The rows are gathered before a tick is set,
        // so the final 0 in each is Qt::Unchecked, the state in which the list opens.
        windows::setModalDriver([&](QDialog& dialog) {
            auto* list = qobject_cast<windows::SentLettersDialog*>(&dialog);
            QVERIFY(list);
            QCOMPARE(list->windowTitle(), windows::SentLettersCaption);
            for (int i = 0; i < control<QTreeWidget>(list, "lstLetters")->topLevelItemCount();
                 ++i) {
                QTreeWidgetItem* row = control<QTreeWidget>(list, "lstLetters")->topLevelItem(i);
                rows << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|')
                        + row->text(2) + QLatin1Char('|') + QString::number(row->checkState(0));
            }
            for (int tick : ticks)
                control<QTreeWidget>(list, "lstLetters")
                    ->topLevelItem(tick)
                    ->setCheckState(0, Qt::Checked);
            control(list, ok ? "cmdOK" : "cmdCancel")->click();
        });
        QCOMPARE(windows::chooseSentLetters(letters), chosen);
        QCOMPARE(rows,
            (QStringList { "to0|Letter 0||0", "to1|Letter 1|plan.txt|0", "to2|Letter 2||0" }));
    }

    // After the session, a desktop note says what went and what came, only when no
    // window of Postlyne is active: the letters typed this session that the end took as
    // sent (a letter queued but not typed does not count), and the letters captured.
    void noteAfterTheSession_data()
    {
        // Of three queued letters two are typed and one is captured. Yes therefore gives 2 sent,
        // No gives 0 because the list that follows is cancelled, and the captured letter is
        // counted in both. With a window of the program in front the list of notes stays empty.
        QTest::addColumn<bool>("postlyneActive");
        QTest::addColumn<Answer>("sentAll");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("all-sent") << false << Answer::Yes
                                  << QStringList { "Postlyne!|2 letters were archived as sent "
                                                   "and 1 letter was captured." };
        QTest::newRow("none-sent") << false << Answer::No
                                   << QStringList { "Postlyne!|0 letters were archived as sent "
                                                    "and 1 letter was captured." };
        QTest::newRow("postlyne-in-front") << true << Answer::Yes << QStringList {};
    }
    void noteAfterTheSession()
    {
        QFETCH(bool, postlyneActive);
        QFETCH(Answer, sentAll);
        QFETCH(QStringList, notes);
        // After the No, none of the letters in the list is ticked.
        windows::setModalDriver([](QDialog& dialog) {
            if (auto* list = qobject_cast<windows::SentLettersDialog*>(&dialog))
                control(list, "cmdCancel")->click();
        });
        // The notes of the sessions that earlier tests ended are due first.
        QTest::qWait(windows::SessionNoteDelayMs + 50);
        // Cleared after the wait, when late notes of earlier sessions have arrived, so that what
        // is found at the end belongs to this session.
        env->notifications.notes.clear();
        for (const char* subject : { "Typed A", "Typed B", "Not typed" }) {
            windows::frmReply* w = windows::NewWriteWindow();
            w->txtTo->setText(QStringLiteral("ann@example.com"));
            w->txtSubject->setText(QString::fromLatin1(subject));
            env->boxes.script({ Answer::Ok });
            w->cmdAddtoQueue_Click();
        }
        // The third letter has a queue file too but is left out here, which is how the test tells
        // queued letters from typed ones.
        client::Session.TypedQueueFiles
            = { store::WriteInfo[0].QueueFile, store::WriteInfo[1].QueueFile };
        client::Session.CopiedToClient = true;
        // The captured letter is written by hand and the batch told about it: the highest index 0
        // means one letter, -1 that none was processed yet, and the flag lists hold one entry for
        // it.
        QFile captured(dir->filePath(QStringLiteral("~in000.bby")));
        QVERIFY(captured.open(QIODevice::WriteOnly));
        captured.write("From: pen pal\r\n\r\nHello\r\n");
        captured.close();
        store::Batch.IncomingProcessed = -1;
        store::Batch.IncomingUpper = 0;
        store::Batch.IncomingArchived = { false };
        store::Batch.IncomingDeleted = { false };

        env->boxes.clear();
        env->boxes.script({ sentAll });
        client::FinishSession();
        if (postlyneActive) {
            // The offscreen platform keeps its focus on a window hidden and shown again;
            // the widgets' active window is what Postlyne asks.
            QApplication::setActiveWindow(windows::mainFrame());
            QVERIFY(QApplication::activeWindow());
        } else {
            // Hiding the frame leaves the program without an active window. The change arrives
            // through events, so it is waited for; it has to be in place before the note's delay
            // runs out.
            windows::mainFrame()->hide();
            QTRY_VERIFY(!QApplication::activeWindow());
        }
        // Waits a little longer than the delay in all rows, so an empty list means that no note
        // came and not that it was still due.
        QTest::qWait(windows::SessionNoteDelayMs + 100);
        QStringList got;
        for (const auto& note : env->notifications.notes)
            got << note.summary + '|' + note.body;
        QCOMPARE(got, notes);
    }
};

// The application object has to exist before a widget is made. The result of qExec(), the number
// of failed tests, becomes the exit code.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    OnlinePanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_online.moc"

/*
 * Tests the main mail frame: its menu bars, child windows, closing sequence, saved geometry, help
 * calls and about box. Before a test function or data row runs, init() resets the shared settings
 * and builds a new temporary directory, test environment and frame, and cleanup() takes the frame
 * and environment down again. The tests drive the frame through real actions, key presses and
 * close(), then compare what the environment recorded (boxes, help calls), the global state in
 * store and config, and the files in the directory. TestChild stands in for the letter windows, so
 * a test can script whether a child agrees to close and see in what order children were asked.
 */
#include "windows/dialogs/ABOUTBOX.h"
#include "windows/frame/CommonMenus.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/frame/MdiChild.h"
#include "windows/kit/HelpContext.h"
#include "windows/kit/WindowsState.h"

#include "config/Settings.h"
#include "doubles/TestEnvironment.h"
#include "platform/Platform.h"
#include "store/MailState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace windows;
using platform::Answer;
using Arrangement = MDIWaolMail::Arrangement;

namespace {

// A child window with a scripted closing decision that records its calls.
class TestChild : public MdiChild {
    Q_OBJECT
public:
    // The log may be null, which turns recording off. The menus are built in the order the menu
    // tests expect on the bar, File first and Help last.
    TestChild(const QString& title, MenuOwner owner, QStringList* log)
        : m_log(log)
    {
        setWindowTitle(title);
        FileMenu file = addFileMenu(m_menuBar, this, owner);
        // Inserted directly before Exit and with the child's title in the caption, so "Letter"
        // gives "&Close Letter" between Open and Exit. That makes a child's File menu easy to tell
        // from the frame's own.
        file.menu->insertAction(
            file.exit, new QAction(QStringLiteral("&Close ") + title, file.menu));
        addMailMenu(m_menuBar, this);
        addWindowMenu(m_menuBar, this, owner);
        addConnectMenu(m_menuBar, this);
        addAddressMenu(m_menuBar, this);
        addHelpMenu(m_menuBar, this, owner);
        resize(200, 100);
    }
    // A value that differs from the frame's own topic 5, so the recorded "topic 90" proves that F1
    // reached the child.
    int helpContext() const override { return 90; }
    bool closingDecision(CloseReason reason) override
    {
        // Recorded before the answer is given, so a refusal shows up in the log too. With the
        // title "A" a program quit logs "A quit", and any other reason logs "A close".
        if (m_log)
            *m_log << windowTitle() + (reason == CloseReason::ProgramQuit ? " quit" : " close");
        return allowClose;
    }
    // Read at the moment of the decision, so a test may change it after the child is built.
    bool allowClose = true;

private:
    // Not owned. It points to a list in the test function and is null when the test does not look
    // at decisions.
    QStringList* m_log;
};

// Returns the captions in bar order with their ampersands, so a changed mnemonic fails a
// comparison as well.
QStringList titles(const QMenuBar* bar)
{
    QStringList result;
    for (QAction* a : bar->actions())
        result << a->text();
    return result;
}

// A menu's items as "caption|shortcut|enabled", separators as "-".
QStringList items(QMenu* menu)
{
    QStringList result;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            result << "-";
        else
            result << a->text() + "|" + a->shortcut().toString() + "|"
                    + (a->isEnabled() ? "on" : "off");
    }
    return result;
}

// The title must match exactly, ampersand included: "&File" finds the menu and "File" gives null.
// Callers that use the result without a check rely on the title being there.
QMenu* menuOf(const QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions()) {
        if (a->text() == title)
            return a->menu();
    }
    return nullptr;
}

} // namespace

// The slots run independently of each other: a test may leave windows open or change globals,
// because the frame and the settings state are renewed before the next one.
class FrameTest : public QObject {
    Q_OBJECT

    // Jo's settings with the archive in the test's directory and the given geometry keys.
    bool writeSettingsWithGeometry(const QString& geometry)
    {
        // The same path that init() hands to the environment as the profile file, so a later load
        // reads what is written here.
        QFile f(m_dir->filePath("postlyne.ini"));
        // The [Jo] section comes last on purpose: the geometry keys are simply appended and so
        // belong to Jo. An empty geometry leaves a valid file without position keys.
        const QString settings = QStringLiteral(
            "[Users]\nScreenName1=Jo\n[Jo]\narchive path=%1\nincoming archive=in.txt\n"
            "outgoing archive=out.txt\nOnline Buttons= 2\nmaximum archive size=100\n"
            "archive incoming=false\narchive outgoing=true\nauto logon=false\nwaol20= 0\n")
                                     .arg(m_dir->path());
        return f.open(QIODevice::WriteOnly) && f.write((settings + geometry).toUtf8()) > 0;
    }

private slots:
    // The reset comes first so that it cannot undo the screen name and archive path set below. The
    // frame comes last, when the directory, environment and globals it may look at are in place.
    void init()
    {
        config::resetSettingsState();
        store::WriteWindowUpper = -1;
        store::SaveUnsent = true;
        // Replacing the pointer also removes the previous test's directory. The new one is empty,
        // so no settings file exists until a test or the frame writes one.
        m_dir = std::make_unique<QTemporaryDir>();
        m_env = std::make_unique<platform::TestEnvironment>();
        m_env->useProfileFile(m_dir->filePath("postlyne.ini"));
        config::CurrentScreenName = "Jo";
        config::User.ArchivePath = m_dir->path() + '/';
        m_frame = new MDIWaolMail;
    }
    void cleanup()
    {
        // The frame goes before the environment, so that its destruction still runs against the
        // test doubles.
        delete m_frame;
        m_env.reset();
        config::resetSettingsState();
    }

    void frameMenus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("helpContext");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("file") << "&File" << 10
                              << QStringList { "&New||on", "&Open...||on", "-", "E&xit||on", "-",
                                     "Setup &Postlyne!||on" };
        QTest::newRow("mail") << "&Mail" << 30
                              << QStringList { "&Write A Letter|Ctrl+W|on", "-", "&Outbox...||on" };
        QTest::newRow("window") << "&Window" << 40
                                << QStringList { "&Memorize Window Position||on" };
        QTest::newRow("connect") << "C&onnect to AOL" << 50
                                 << QStringList { "L&ogon|Ctrl+O|on",
                                        "Switch to WAOL (&Already Online)||off" };
        QTest::newRow("address") << "Address &Books" << 60
                                 << QStringList { "&Create an Address List||on",
                                        "&Edit an Address List||off" };
        QTest::newRow("help") << "&Help" << 5
                              << QStringList { "&Contents||on", "&Search for Help On...||on", "-",
                                     "&About Postlyne!||on" };
    }
    // No aboutToShow is emitted here, so the enabled states compared are the ones the menus have
    // right after the frame is built.
    void frameMenus()
    {
        QFETCH(QString, menu);
        QFETCH(int, helpContext);
        QFETCH(QStringList, entries);
        QCOMPARE(titles(m_frame->menuBar()),
            QStringList(
                { "&File", "&Mail", "&Window", "C&onnect to AOL", "Address &Books", "&Help" }));
        QMenu* m = menuOf(m_frame->menuBar(), menu);
        QVERIFY(m);
        QCOMPARE(items(m), entries);
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Postlyne!"));
        // F1 while the menu is open asks for its topic.
        QCOMPARE(m->property("helpContext").isValid() ? m->property("helpContext").toInt()
                                                      : helpContextFor(m->parentWidget()),
            helpContext);
    }

    // The two owners expect the same Window menu except for the caption of the vertical tiling
    // item, where the read window has no blank after "Tile".
    void childMenusReplaceTheFrames_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("vertical");
        QTest::newRow("write-window") << int(MenuOwner::WriteWindow) << "Tile V&ertical";
        QTest::newRow("read-window-without-blank") << int(MenuOwner::ReadWindow) << "TileV&ertical";
    }
    // Follows one child from activation to closing: its menus take over the frame's bar, the
    // window list works, and the frame's own menus come back at the end.
    void childMenusReplaceTheFrames()
    {
        QFETCH(int, owner);
        QFETCH(QString, vertical);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        auto* child = new TestChild("Letter", MenuOwner(owner), nullptr);
        m_frame->addChild(child)->show();
        m_frame->mdiArea()->setActiveSubWindow(child->subWindow());
        // Activation can arrive through the event loop, so this waits for it. The bar is compared
        // only after the child counts as active.
        QTRY_COMPARE(m_frame->activeChild(), child);
        // Compares action pointers, not captions: the frame's bar has to show the child's own
        // action objects, because equal looking copies would fail.
        QCOMPARE(m_frame->menuBar()->actions(), child->childMenuBar()->actions());
        QCOMPARE(items(menuOf(m_frame->menuBar(), "&File")),
            QStringList({ "&New||on", "&Open...||on", "&Close Letter||on", "E&xit||on" }));
        QMenu* window = menuOf(m_frame->menuBar(), "&Window");
        QCOMPARE(items(window),
            QStringList({ "&Cascade||on", "Tile &Horizontal|Ctrl+H|on", vertical + "||on",
                "Arrange &Icons||on", "-", "&Memorize Window Position||on" }));
        // Opening the menu lists the open child windows before the separator.
        emit window->aboutToShow();
        // Before opening, index 4 is the separator and index 5 is Memorize. Afterwards a second
        // separator stands at 4 and the window entry at 5, checked because the child is active.
        QCOMPARE(items(window).mid(4, 2), QStringList({ "-", "&1 Letter||on" }));
        QVERIFY(window->actions().at(5)->isChecked());
        // Choosing a minimised window from the list brings it back from its icon.
        child->subWindow()->showMinimized();
        // Emitted again so that the list reflects the minimised state. The action is then looked
        // up anew instead of being kept from the first opening.
        emit window->aboutToShow();
        window->actions().at(5)->trigger();
        QTRY_VERIFY(!child->subWindow()->isMinimized());
        QCOMPARE(m_frame->mdiArea()->activeSubWindow(), child->subWindow());

        // With the only child gone, the frame's bar must hold the action objects of its own menu
        // bar again.
        child->closeDecided();
        QTRY_COMPARE(titles(m_frame->menuBar()),
            QStringList(
                { "&File", "&Mail", "&Window", "C&onnect to AOL", "Address &Books", "&Help" }));
        QCOMPARE(m_frame->menuBar()->actions(), m_frame->frameMenuBar()->actions());
    }

    // Both bars hold a mnuMailWrite action on Ctrl+W. Qt treats two enabled matches as ambiguous
    // and triggers neither, so the hidden bar's shortcut must be out of play while the child's bar
    // is shown.
    void shortcutsOfTheShownBarOnly()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QAction* frameWrite = m_frame->frameMenuBar()->findChild<QAction*>("mnuMailWrite");
        QSignalSpy frameSpy(frameWrite, &QAction::triggered);
        auto* child = new TestChild("Letter", MenuOwner::WriteWindow, nullptr);
        m_frame->addChild(child)->show();
        m_frame->mdiArea()->setActiveSubWindow(child->subWindow());
        QTRY_COMPARE(m_frame->activeChild(), child);
        QAction* childWrite = child->childMenuBar()->findChild<QAction*>("mnuMailWrite");
        QSignalSpy childSpy(childWrite, &QAction::triggered);
        QTest::keyClick(m_frame, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(childSpy.count(), 1);
        QCOMPARE(frameSpy.count(), 0);
    }

    void arrangements()
    {
        m_frame->resize(600, 400);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        auto* a = new TestChild("A", MenuOwner::WriteWindow, nullptr);
        auto* b = new TestChild("B", MenuOwner::WriteWindow, nullptr);
        auto* c = new TestChild("C", MenuOwner::WriteWindow, nullptr);
        for (auto* child : { a, b, c })
            m_frame->addChild(child)->show();
        // Minimised before measuring, because the height of this icon is the strip that the tiling
        // checks expect to stay free.
        c->subWindow()->showMinimized();
        const QSize area = m_frame->mdiArea()->contentsRect().size();
        const int iconRow = c->subWindow()->height();

        // Cascade: each window keeps its size (not shrunk to its caption), each one lower and
        // further right than the one before; the icon stays an icon.
        a->subWindow()->resize(260, 150);
        // B starts well away from the top left corner, so the cascade has to move it to pass.
        b->subWindow()->setGeometry(300, 200, 240, 140);
        // The sizes are read back after resizing, since a minimum size could have changed the
        // requested one.
        const QSize sizeA = a->subWindow()->size();
        const QSize sizeB = b->subWindow()->size();
        m_frame->arrange(Arrangement::Cascade);
        QCOMPARE(a->subWindow()->geometry(), QRect(QPoint(0, 0), sizeA));
        QCOMPARE(b->subWindow()->size(), sizeB);
        QVERIFY(b->subWindow()->x() > 0);
        // The step is equal to the right and downwards. It also has to stay below half of A's
        // height, so with a height of 150 B may start at 74 at the lowest.
        QCOMPARE(b->subWindow()->y(), b->subWindow()->x());
        QVERIFY(b->subWindow()->y() < sizeA.height() / 2);
        QVERIFY(c->subWindow()->isMinimized());

        m_frame->arrange(Arrangement::TileHorizontal); // the icons' row left free
        QCOMPARE(
            a->subWindow()->geometry(), QRect(0, 0, area.width(), (area.height() - iconRow) / 2));
        QCOMPARE(b->subWindow()->geometry().top(), (area.height() - iconRow) / 2);
        // B reaches down to the icon row even when the height is odd. With 351 free pixels A gets
        // 351 / 2 = 175 rows, B starts at 175 and must end at row 350, so it takes the spare row.
        QCOMPARE(b->subWindow()->geometry().bottom(), area.height() - iconRow - 1);

        m_frame->arrange(Arrangement::TileVertical); // side by side
        QCOMPARE(
            a->subWindow()->geometry(), QRect(0, 0, area.width() / 2, area.height() - iconRow));
        QCOMPARE(b->subWindow()->geometry().left(), area.width() / 2);

        // Moved out of place first; otherwise the icon might already sit where the arrangement is
        // expected to put it.
        c->subWindow()->move(200, 10);
        m_frame->arrange(Arrangement::ArrangeIcons); // the icon back to the bottom left
        QCOMPARE(c->subWindow()->pos(), QPoint(0, area.height() - iconRow));
        QVERIFY(c->subWindow()->isMinimized());
    }

    // The item follows the scripted window list at each opening of the menu, in both directions:
    // it turns on when the client's window appears and off again when it is gone.
    void connectMenuLooksForTheClient()
    {
        QMenu* connect = menuOf(m_frame->menuBar(), "C&onnect to AOL");
        QAction* online = m_frame->frameMenuBar()->findChild<QAction*>("mnuConnectAlreadyOnline");
        emit connect->aboutToShow();
        QVERIFY(!online->isEnabled());
        m_env->windowSystem.windows.append(
            platform::ScriptedWindow { 7, "AOL Frame", "America Online", false, {} });
        emit connect->aboutToShow();
        QVERIFY(online->isEnabled());
        m_env->windowSystem.windows.clear();
        emit connect->aboutToShow();
        QVERIFY(!online->isEnabled());
    }

    // The columns after the inputs hold the expected result: who was asked in which order, whether
    // the frame closes, and the final SaveUnsent. Cancel expects no decisions at all, so the
    // question about unsent mail comes before the children are asked.
    void closingSequence_data()
    {
        QTest::addColumn<bool>("writeWindowOpen");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("secondAllows");
        QTest::addColumn<QStringList>("decisions");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saveUnsent");
        QTest::newRow("no-letters-no-question")
            << false << QList<Answer> {} << true << QStringList { "A quit", "B quit" } << true
            << true;
        QTest::newRow("letters-cancel-keeps-everything")
            << true << QList<Answer> { Answer::Cancel } << true << QStringList {} << false << true;
        QTest::newRow("letters-no-clears-save-unsent")
            << true << QList<Answer> { Answer::No } << true << QStringList { "A quit", "B quit" }
            << true << false;
        QTest::newRow("a-child-cancels-nothing-closes")
            << true << QList<Answer> { Answer::Yes } << false << QStringList { "A quit", "B quit" }
            << false << true;
    }
    // Closing has two stages: first the answers are gathered, then things are closed. In the last
    // row A agrees and B refuses, yet both windows must still be there afterwards.
    void closingSequence()
    {
        QFETCH(bool, writeWindowOpen);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, secondAllows);
        QFETCH(QStringList, decisions);
        QFETCH(bool, closes);
        QFETCH(bool, saveUnsent);
        QStringList log;
        m_frame->show();
        auto* a = new TestChild("A", MenuOwner::WriteWindow, &log);
        auto* b = new TestChild("B", MenuOwner::TextWindow, &log);
        b->allowClose = secondAllows;
        m_frame->addChild(a)->show();
        m_frame->addChild(b)->show();
        // This index decides whether the question appears, not the kind of child: A is built as a
        // write window in each row, but with -1 no box is expected.
        store::WriteWindowUpper = writeWindowOpen ? 0 : -1;
        store::SaveUnsent = true;
        // Queued before close(), because the box is answered while close() is still running.
        for (Answer ans : answers)
            m_env->boxes.script({ ans });
        // Leaves two empty files in the archive directory. A completed close must delete
        // "~in000.bby" and keep "~in$n000.bby", while a refused close keeps both.
        for (const char* name : { "~in000.bby", "~in$n000.bby" })
            QFile(m_dir->filePath(name)).open(QIODevice::WriteOnly);
        QSignalSpy ended(m_frame, &MDIWaolMail::programClosed);

        QCOMPARE(m_frame->close(), closes);

        QCOMPARE(m_env->boxes.texts(),
            writeWindowOpen ? QStringList { "Save the unsent mail?" } : QStringList {});
        if (writeWindowOpen) {
            QCOMPARE(m_env->boxes.shown().first().buttons, platform::Buttons::YesNoCancel);
            QCOMPARE(m_env->boxes.shown().first().icon, platform::Icon::Question);
            QCOMPARE(m_env->boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
        }
        QCOMPARE(log, decisions);
        QCOMPARE(store::SaveUnsent, saveUnsent);
        QCOMPARE(ended.count(), closes ? 1 : 0);
        QCOMPARE(m_env->help.calls.contains("quit"), closes);
        if (closes) {
            // The children may disappear only once the event loop runs, so this waits instead of
            // checking at once.
            QTRY_VERIFY(m_frame->childWindows().isEmpty());
            QCOMPARE(QDir(m_dir->path()).entryList({ "*.bby" }, QDir::Files),
                QStringList { "~in$n000.bby" });
        } else {
            QCOMPARE(m_frame->childWindows().size(), 2);
            QVERIFY(m_frame->isVisible());
            QCOMPARE(QDir(m_dir->path()).entryList({ "*.bby" }, QDir::Files).size(), 2);
        }
    }

    void memorize_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("file");
        // The outer rectangle, border and caption included, in twips.
        QTest::newRow("normal") << false
                                << "[Jo]\nLeft= %1\nTop= %2\nWidth= %3\nHeight= %4\nState=0\n";
        QTest::newRow("maximised-writes-only-state") << true << "[Jo]\nState=2\n";
    }
    // Triggers the menu action and compares the whole settings file byte by byte. The file did not
    // exist before, so an extra key, or a position written while maximised, fails the test.
    void memorize()
    {
        QFETCH(bool, maximised);
        QFETCH(QString, file);
        m_frame->setGeometry(100, 80, 400, 300);
        if (maximised)
            m_frame->showMaximized();
        else
            m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QTRY_COMPARE(m_frame->isMaximized(), maximised);
        m_frame->frameMenuBar()->findChild<QAction*>("mnuWindowMemorize")->trigger();
        const QRect outer = m_frame->frameGeometry();
        // One pixel is 15 twips, so an outer left edge of 100 is expected as "Left= 1500". The
        // calls to arg() fill the lowest marker first and must keep the order left, top, width,
        // height.
        if (!maximised)
            file = file.arg(outer.left() * 15)
                       .arg(outer.top() * 15)
                       .arg(outer.width() * 15)
                       .arg(outer.height() * 15);
        QFile f(m_dir->filePath("postlyne.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), file);
    }

    void loadRestoresGeometryAndCaption()
    {
        // In pixels, at 15 twips each, this is left 100, top 50, width 500 and height 400. State=2
        // asks for a maximised start.
        QVERIFY(writeSettingsWithGeometry(
            QStringLiteral("Left= 1500\nTop= 750\nWidth= 7500\nHeight= 6000\nState=2\n")));
        store::QueueCounter = 5;
        bool unloaded = false;
        // The callback has to run before the load returns, since the flag is checked right after
        // without waiting.
        m_frame->MDIForm_Load([&] { unloaded = true; });
        QVERIFY(unloaded);
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Postlyne! - Jo"));
        QTRY_VERIFY(m_frame->isMaximized());
        // Allows ten pixels of slack to the left, so any position from 90 upwards passes. The
        // exact rectangle is checked by the test that restores the frame.
        QCOMPARE(m_frame->normalGeometry().topLeft().x() >= 100 - 10, true);
        QCOMPARE(m_env->boxes.texts(), QStringList {});
        QCOMPARE(store::QueueCounter, -1);
        QCOMPARE(config::User.OnlineButtons, qint16(2));
        // The settings file gives this path without a slash at the end, but the loaded value must
        // have one.
        QCOMPARE(config::User.ArchivePath, m_dir->path() + '/');
        QCOMPARE(config::Screen.TwipsPerPixelX, 15);
        QCOMPARE(config::Screen.ScreenPixelsX, 1024);
    }

    // A run's leftovers in the mail store and the windows layer do not survive the load.
    void loadGivesTheMailAndWindowsStateTheirStartValues()
    {
        QVERIFY(writeSettingsWithGeometry(QString()));
        // The leftovers are chosen to differ from the expected start values; a value that already
        // matched would pass even without a reset.
        store::SaveUnsent = false;
        store::WriteInfo.append(store::WriteInfoRecord {});
        store::CurrentLetter.Subject = QStringLiteral("left over");
        // Moves the counter on, so that getting 1 after the load shows that numbering has started
        // over.
        for (int taken = 0; taken < 3; ++taken)
            m_frame->takeUntitledNumber();
        QueueRestoreStop = true;
        ReplyPlacement = true;
        m_frame->MDIForm_Load();
        QVERIFY(store::SaveUnsent);
        QVERIFY(store::WriteInfo.isEmpty());
        QVERIFY(store::CurrentLetter.Subject.isEmpty());
        QCOMPARE(m_frame->takeUntitledNumber(), 1);
        QVERIFY(!QueueRestoreStop);
        QVERIFY(!ReplyPlacement);
    }

    // Started maximised, the frame gets its remembered outer size back, border and caption
    // included, once it is first restored; the size is not cut by a guessed border each time.
    void restoredFromMaximisedKeepsTheRememberedSize()
    {
        QVERIFY(writeSettingsWithGeometry(
            QStringLiteral("Left= 1500\nTop= 750\nWidth= 7500\nHeight= 6000\nState=2\n")));
        m_frame->MDIForm_Load();
        QTRY_VERIFY(m_frame->isMaximized());
        // Whatever the maximised frame is sent first must leave the remembered size alone.
        QCoreApplication::processEvents();
        // Only now does the remembered size take effect: 7500 by 6000 twips become an outer frame
        // of 500 by 400 pixels at 100, 50.
        m_frame->showNormal();
        QTRY_COMPARE(m_frame->frameGeometry(), QRect(100, 50, 500, 400));
    }

    // A frame remembered larger than this screen (another screen, another scale) opens
    // wholly on it.
    void restoredFrameFitsOnTheScreen()
    {
        // This is 800 by 857 pixels at 100, 50. The width fits, as 100 + 800 stays within 1024, so
        // left and width are kept. The height does not, so it is cut to 768 and the top moves up
        // to 0.
        QVERIFY(writeSettingsWithGeometry(
            QStringLiteral("Left= 1500\nTop= 750\nWidth= 12000\nHeight= 12855\nState=0\n")));
        m_frame->MDIForm_Load();
        QTRY_COMPARE(m_frame->frameGeometry(), QRect(100, 0, 800, 768));
    }

    // Each step adds one entry to the recorded help calls, so the final comparison also checks
    // their order.
    void helpKeyAndCommands()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        m_frame->activateWindow();
        QTest::keyClick(m_frame, Qt::Key_F1);
        auto* child = new TestChild("Letter", MenuOwner::WriteWindow, nullptr);
        auto* field = new QLineEdit(child);
        field->setText("forwarding letters");
        m_frame->addChild(child)->show();
        m_frame->mdiArea()->setActiveSubWindow(child->subWindow());
        field->setFocus();
        // Selects the ten characters of "forwarding". The child's search command must pass on this
        // selection and not the whole field text.
        field->setSelection(0, 10);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_F1);
        child->childMenuBar()->findChild<QAction*>("mnuHelpContents")->trigger();
        child->childMenuBar()->findChild<QAction*>("mnuHelpSearch")->trigger();
        // Called from the frame's own bar, the search carries no text, although the field in the
        // child had a selection: the entry is "search " with nothing after it.
        m_frame->frameMenuBar()->findChild<QAction*>("mnuHelpSearch")->trigger();
        QCOMPARE(m_env->help.calls,
            QStringList({ "topic 5", "topic 90", "contents", "search forwarding", "search " }));
    }

    // The two texts are read side by side, line by line. The values start with a line break
    // because the mode line has no value of its own.
    void aboutBoxFacts()
    {
        QCOMPARE(AboutBox::infoText(platform::WinFlagEnhancedMode | platform::WinFlagCoprocessor),
            QStringLiteral("386 Enhanced Mode\nFree Memory:\nMath Co-processor:"));
        // Bytes are divided by 1024 and the remainder is dropped: 3000000 gives 2929, not 2930,
        // and 1023 gives 0.
        QCOMPARE(AboutBox::infoValuesText(
                     platform::WinFlagEnhancedMode | platform::WinFlagCoprocessor, 3000000),
            QStringLiteral("\n2929 KB\nPresent"));
        QCOMPARE(AboutBox::infoText(0),
            QStringLiteral("Standard Mode\nFree Memory:\nMath Co-processor:"));
        QCOMPARE(AboutBox::infoValuesText(0, 1023), QStringLiteral("\n0 KB\nNone"));
        AboutBox box;
        QCOMPARE(box.windowTitle(), QStringLiteral("About Postlyne!"));
        QCOMPARE(box.size(), QSize(367, 152));
        const auto* ok = box.findChild<QPushButton*>(QStringLiteral("Cmd_OK"));
        QVERIFY(ok);
        // The button ends at 290 + 69 = 359 and 120 + 24 = 144, which leaves 8 pixels to the right
        // and bottom edges of the box.
        QCOMPARE(ok->geometry(), QRect(290, 120, 69, 24));
        QVERIFY(ok->isDefault());
    }

private:
    // Outlives cleanup() and is replaced by the next init(), so the directory is still there while
    // the frame and the environment are being destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::TestEnvironment> m_env;
    // Owned by this class through a plain pointer: created in init() and deleted in cleanup(), so
    // it is valid only while a test runs.
    MDIWaolMail* m_frame = nullptr;
};

// Returns qExec's result, which is 0 when no test failed. The caller must have created the
// QApplication before, because init() builds widgets.
int runFrameTests(int argc, char** argv)
{
    FrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frame.moc"

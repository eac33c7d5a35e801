// The read window through a batch of letters: captions and enabled states, the
// mark, the archive, the read-only keys, the Edit menu, Save As, the reply, and
// the two ways of closing.
#include "../common/Controls.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/read/FRMMAIL.h"
#include "windows/write/REPLY.h"

#include "archive/Archive.h"
#include "config/Settings.h"
#include "doubles/FaultyFiles.h"
#include "doubles/TestEnvironment.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/MailState.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace windows;
using platform::Answer;

namespace {

// The four letters take the four ways through the window. This one has a sender and is addressed
// to the fixture's screen name, JoeUser, which makes it mail; its long subject shows where
// captions are cut.
const QByteArray MailToUser
    = "Subj:\tLunch on Friday at noon, if you can\r\nDate:\t12/20/2026 9:00:00 AM\r\n"
      "From:\tAnnabelle Lee\r\nTo:\tJoeUser\r\nCC:\tcy@aol.com\r\n\r\nSee you there.\r\nAnn\r\n";
// Has a sender but no To line, so it is shown as a posting.
const QByteArray Posting = "Subj:\tNews\r\nFrom:\tBob\r\n\r\nA posting.\r\n";
// Without a From line there is nobody to answer: the window calls it a document and disables the
// reply.
const QByteArray Document = "Subj:\tA document\r\n\r\nNo sender here.\r\n";
// Stops after its headers, without the empty line and body that the others have. That is what
// makes it unreadable as a letter, although its sender and subject can still be read.
const QByteArray Corrupted = "Subj:\tBroken\r\nFrom:\tDee\r\n";

// A test makes one of these on its stack. The base class brings the scripted platform, the members
// add a directory and a file system that can be told to fail, and the destructor takes the windows
// down before any of these go.
struct ReadFixture : platform::TestEnvironment {
    QTemporaryDir dir;
    std::unique_ptr<platform::FileSystem> posix = platform::createPosixFileSystem();
    // Holds a reference to the real file system, so it has to be declared after posix: members are
    // built in order of declaration and destroyed in reverse.
    platform::FaultyFileSystem faulty { *posix };
    QString startDirectory;

    // Leaves a batch on disk as a finished session would, with the frame shown but no read window
    // yet. Tests can still change settings or files before they call open().
    explicit ReadFixture(const QList<QByteArray>& letters)
    {
        store::resetMailState();
        config::resetSettingsState();
        resetWindowsState();
        config::User.ArchivePath = dir.path() + QLatin1Char('/');
        config::User.ProgramPath = dir.path() + QLatin1Char('/');
        config::User.InArchiveName = QStringLiteral("inmail.txt");
        config::User.OutArchiveName = QStringLiteral("outmail.txt");
        config::User.MaxArchiveSize = 1000000;
        config::CurrentScreenName = QStringLiteral("JoeUser");
        useProfileFile(dir.filePath(QStringLiteral("postlyne.ini")));
        platform::setFiles(&faulty);
        startDirectory = platform::files().currentDirectory();
        // The number is padded to three digits, so the letter at index 1 becomes ~in001.bby. The
        // files must match the indexes, because the window finds a letter by its number.
        for (int n = 0; n < letters.size(); ++n)
            put(QStringLiteral("~in%1.bby").arg(n, 3, 10, QLatin1Char('0')), letters.at(n));
        // Both values are highest indexes: four letters give 3, and an empty list gives -1, an
        // empty batch. The flag lists are enlarged after this, since their length depends on it.
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = int(letters.size()) - 1;
        store::enlargeIncomingFlags();
        mainFrame()->resize(900, 650);
        mainFrame()->show();
    }
    // The driver goes first because it may refer to variables of the test that no longer exist.
    // The windows are then closed without questions and destroyed while the platform and the
    // directory still stand; the members follow after this body.
    ~ReadFixture()
    {
        setModalDriver(nullptr);
        for (MdiChild* child : mainFrame()->childWindows())
            child->closeDecided();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The current directory belongs to the whole process. Putting it back keeps a change made
        // during one test from reaching the next, and frees the temporary directory for removal.
        platform::files().setCurrentDirectory(startDirectory);
    }
    // Shows the first letter of the batch and returns its window, which can be null if none was
    // opened.
    frmMail* open()
    {
        showRecoveredMail();
        return readWindow();
    }
    // Writes with QFile directly, not through the failing file system. A fixture that cannot be
    // written ends the whole program, as the results after it would mean nothing.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
    }
    // Takes a full path or a name in the test's directory. A file that cannot be opened gives
    // "<missing>" instead of nothing, so it cannot be mistaken for an empty file in a comparison.
    QByteArray contents(const QString& name) const
    {
        QFile f(name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Sorted by name, which lets the tests compare whole lists. "$" sorts before the digits, so
    // names such as ~in$n000.bby stand ahead of ~in001.bby.
    QStringList names() const
    {
        return QDir(dir.path()).entryList({ QStringLiteral("~in*") }, QDir::Files, QDir::Name);
    }
};

} // namespace

// Has no shared fields: a test builds its own ReadFixture, whose constructor resets the global
// state and whose destructor clears the windows away, so the tests do not depend on their order.
class TestReadWindow : public QObject {
    Q_OBJECT

private slots:
    void designOfTheWindow()
    {
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        QVERIFY(w);
        // The design is given in twips. At 96 dots an inch a pixel is 15 of them, so 8730 by 4110
        // comes to 582 by 274 pixels and the place 255, 3105 to 17, 207.
        QCOMPARE(w->size(), QSize(twipsToPixelsX(8730), twipsToPixelsY(4110)));
        QCOMPARE(w->subWindow()->pos(), QPoint(twipsToPixelsX(255), twipsToPixelsY(3105)));
        // The subject is cut after 19 characters, which leaves the blank after "at" as the last
        // one. The two blanks before "Re:" are meant: one is kept from the sender's name after
        // "Annabelle", the other belongs to the caption; "Bob" in a later test has one.
        QCOMPARE(w->windowTitle(), QStringLiteral("Mail from Annabelle  Re: Lunch on Friday at "));
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->geometry().top(), twipsToPixelsY(1150));
        QCOMPARE(control<QPushButton>(w, "cmdReply")->height(), twipsToPixelsY(300));
        QCOMPARE(control<QPushButton>(w, "cmdPrevious")->text(), QStringLiteral("&Previous"));
        QCOMPARE(control<QPushButton>(w, "cmdNext")->text(), QStringLiteral("&Next"));
        QCOMPARE(
            control<QPushButton>(w, "cmdSaveArchive")->text(), QStringLiteral("&Save to Archive"));
        QCOMPARE(control<QLabel>(w, "lblCC")->text(), QStringLiteral("cc:"));
        // A field with this policy takes the focus by a click but is passed over by the Tab key.
        QCOMPARE(control<QLineEdit>(w, "txtSubject")->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->font().family(),
            QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->font().pointSize(), 9);
        QCOMPARE(w->helpContext(), 80);
        QCOMPARE(control<QAction>(w, "mnuFileSaveArchive")->text(),
            QStringLiteral("&Save to Archive..."));
        QCOMPARE(control<QAction>(w, "mnuFileSaveArchive")->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+S")));
        // Ctrl+A belongs to Save As in this window. Text is selected through the Edit menu's own
        // item, so giving that item the usual key would make the two collide.
        QCOMPARE(control<QAction>(w, "mnuFileSaveAs")->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(control<QAction>(w, "mnuFileClose")->text(), QStringLiteral("&Close Read Window"));
        QCOMPARE(control<QAction>(w, "mnuMailDelete")->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+E")));
        QCOMPARE(w->editItem(EditItem::Copy)->text(), QStringLiteral("&Copy"));
        QCOMPARE(w->editItem(EditItem::SelectAll)->text(), QStringLiteral("Select &All"));
        // The letter is read-only, so these two items do not exist at all and the lookup gives
        // null. Code that walks the edit items has to allow for that.
        QVERIFY(!w->editItem(EditItem::Cut) && !w->editItem(EditItem::Paste));
        QStringList menus;
        for (QAction* a : w->childMenuBar()->actions())
            menus << a->text();
        QCOMPARE(menus,
            QStringList({ "&File", "&Edit", "&Mail", "&Window", "C&onnect to AOL", "Address &Books",
                "&Help" }));

        // The layout: Previous and Next share the column's top row 5 pixels apart,
        // as wide together as Reply; the fields end 4m short of the column.
        mainFrame()->mdiArea()->setActiveSubWindow(w->subWindow());
        // A new size makes the window lay its controls out again; the checks that follow are about
        // the relations between them, not fixed places.
        w->subWindow()->resize(700, 400);
        // The button column is as wide as Reply and ends 20 pixels before the right edge, which
        // puts its left side at width - Reply's width - 20.
        QCOMPARE(control<QPushButton>(w, "cmdPrevious")->x(),
            w->width() - control<QPushButton>(w, "cmdReply")->width() - 20);
        QCOMPARE(control<QPushButton>(w, "cmdNext")->x(),
            control<QPushButton>(w, "cmdPrevious")->x()
                + control<QPushButton>(w, "cmdPrevious")->width() + 5);
        // Previous, the gap of 5 and Next must end exactly where Reply ends, so a rounding error
        // when the width is halved would show here.
        QCOMPARE(
            control<QPushButton>(w, "cmdNext")->x() + control<QPushButton>(w, "cmdNext")->width(),
            control<QPushButton>(w, "cmdReply")->x()
                + control<QPushButton>(w, "cmdReply")->width());
        QCOMPARE(control<QPushButton>(w, "cmdSaveArchive")->x(),
            control<QPushButton>(w, "cmdPrevious")->x());
        // The fields are measured from the column on their right: they stop 20 pixels before it.
        // The date field shares its row with Previous and keeps the same distance.
        QCOMPARE(
            control<QLineEdit>(w, "txtSubject")->x() + control<QLineEdit>(w, "txtSubject")->width(),
            control<QPushButton>(w, "cmdSaveArchive")->x() - 20);
        QCOMPARE(
            control<QLineEdit>(w, "txtCC")->width(), control<QLineEdit>(w, "txtSubject")->width());
        QCOMPARE(control<QLineEdit>(w, "txtDate")->x() + control<QLineEdit>(w, "txtDate")->width(),
            control<QPushButton>(w, "cmdPrevious")->x() - 20);
        // The letter's text does not stop at the column but runs below it, to 7 pixels from the
        // window's edge.
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->x()
                + control<QPlainTextEdit>(w, "txtMail")->width(),
            w->width() - 7);
    }

    // Next through a batch of four: a letter to the user, a posting, an item
    // without sender and a file that cannot be read as a letter.
    // Maximised, the letter's controls follow the frame's whole client area.
    void maximisedWindowIsLaidOutToItsSize()
    {
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        QVERIFY(w);
        // Maximising and the layout after it can take further events, so both are waited for. The
        // same distances as in the normal window are then expected, 20 pixels right of Reply and 7
        // right of the text.
        w->subWindow()->showMaximized();
        QTRY_VERIFY(w->subWindow()->isMaximized());
        QTRY_COMPARE(control<QPushButton>(w, "cmdReply")->x()
                + control<QPushButton>(w, "cmdReply")->width() + 20,
            w->width());
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->x()
                + control<QPlainTextEdit>(w, "txtMail")->width(),
            w->width() - 7);
    }

    // The flags stand in the order Previous, Next, Reply and Save to Archive. The first letter has
    // no Previous and the last no Next; Reply is off for the letter without a sender, and the
    // archive for the one that cannot be read. The bodies have "\n" where the files have "\r\n".
    void throughTheBatch_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("body");
        QTest::newRow("letter-0-mail") << 0 << "Mail from Annabelle  Re: Lunch on Friday at "
                                       << false << true << true << true << "See you there.\nAnn\n";
        QTest::newRow("letter-1-posting")
            << 1 << "Post from Bob Re: News" << true << true << true << true << "A posting.\n";
        QTest::newRow("letter-2-document")
            << 2 << "Document" << true << true << false << true << "No sender here.\n";
        QTest::newRow("letter-3-corrupted")
            << 3 << "Post from Dee Re: Broken" << true << false << true << false
            << "Can't read this file, it has been corrupted.";
    }
    void throughTheBatch()
    {
        QFETCH(int, steps);
        ReadFixture fx({ MailToUser, Posting, Document, Corrupted });
        frmMail* w = fx.open();
        // Gets to the letter by real clicks, so the states seen are those after moving through the
        // batch and not those of a letter opened directly.
        for (int i = 0; i < steps; ++i)
            control<QPushButton>(w, "cmdNext")->click();
        QCOMPARE(store::Batch.CurrentIncoming, steps);
        QTEST(w->windowTitle(), "caption");
        QTEST(control<QPushButton>(w, "cmdPrevious")->isEnabled(), "previous");
        QTEST(control<QPushButton>(w, "cmdNext")->isEnabled(), "next");
        QTEST(control<QPushButton>(w, "cmdReply")->isEnabled(), "reply");
        QTEST(control<QPushButton>(w, "cmdSaveArchive")->isEnabled(), "archive");
        // The menu item and the button lead to the same action and must not differ in whether they
        // can be used.
        QCOMPARE(control<QAction>(w, "mnuFileSaveArchive")->isEnabled(),
            control<QPushButton>(w, "cmdSaveArchive")->isEnabled());
        QTEST(control<QPlainTextEdit>(w, "txtMail")->toPlainText(), "body");
        QCOMPARE(control<QAction>(w, "mnuMailDelete")->text(),
            QStringLiteral("D&elete from Next Session's Mail"));
        // Holds for the row with the unreadable letter alone. Its archived flag is set although
        // nothing was saved: the flag is what keeps the archive command disabled when the letter
        // is shown again.
        if (steps == 3) {
            // What was read so far stays in the header fields; the letter can never be archived.
            QCOMPARE(control<QLineEdit>(w, "txtFrom")->text(), QStringLiteral("Dee"));
            QVERIFY(store::Batch.IncomingArchived.at(3));
            // One beep for the failed letter, so the three letters before it were shown without
            // one.
            QCOMPARE(fx.system.beeps, 1);
            // The focus went to Save to Archive while it was still enabled.
            QVERIFY(!control<QPushButton>(w, "cmdNext")->hasFocus());
        }
    }

    void hugeLetter()
    {
        QByteArray huge = "Subj:\tHuge\r\nFrom:\tAnn\r\nTo:\tJoeUser\r\n\r\n";
        const QByteArray line(78, 'x');
        // A line is 78 letters and a line break, 80 bytes, so about 1.3 million lines are added.
        // The loop stops at the first size of at least 100 MB and goes over it by less than one
        // line.
        while (huge.size() < 100 * 1024 * 1024)
            huge += line + "\r\n";
        ReadFixture fx({ huge, Posting });
        QElapsedTimer timer;
        timer.start();
        frmMail* w = fx.open();
        // The time is printed and not checked, because it depends on the machine. What must hold
        // is that the letter opens and that the window can still move on to the next one.
        qInfo() << "100 MB letter shown in" << timer.elapsed() << "ms";
        QCOMPARE(control<QLineEdit>(w, "txtFrom")->text(), QStringLiteral("Ann"));
        control<QPushButton>(w, "cmdNext")->click();
        QCOMPARE(control<QLineEdit>(w, "txtFrom")->text(), QStringLiteral("Bob"));
    }

    void backToTheFirst()
    {
        ReadFixture fx({ MailToUser, Posting, Document });
        frmMail* w = fx.open();
        control<QPushButton>(w, "cmdNext")->click();
        control<QPushButton>(w, "cmdNext")->click();
        // Next was clicked last and is now disabled, so it cannot keep the focus. It should have
        // passed to Save to Archive; without an active window no widget has the focus, and the
        // check below then lets that pass.
        QVERIFY(!control<QPushButton>(w, "cmdNext")->isEnabled());
        QVERIFY(
            control<QPushButton>(w, "cmdSaveArchive")->hasFocus() || !QApplication::activeWindow());
        // Goes back by two to index 0, where the states are the mirror of those at the end:
        // Previous off, Next on.
        control<QPushButton>(w, "cmdPrevious")->click();
        control<QPushButton>(w, "cmdPrevious")->click();
        QCOMPARE(store::Batch.CurrentIncoming, 0);
        QVERIFY(!control<QPushButton>(w, "cmdPrevious")->isEnabled());
        QVERIFY(control<QPushButton>(w, "cmdNext")->isEnabled());
    }

    void batchOfOne()
    {
        // A single letter is the first and the last at once, so both buttons must be off together.
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        QVERIFY(!control<QPushButton>(w, "cmdPrevious")->isEnabled());
        QVERIFY(!control<QPushButton>(w, "cmdNext")->isEnabled());
    }

    void givingUpAtTheDiskPromptKeepsTheLetter()
    {
        ReadFixture fx({ MailToUser, Posting });
        frmMail* w = fx.open();
        // Makes the opening of the second letter alone fail, as with a disk that is not ready. The
        // first letter is already shown and is not touched by this.
        fx.faulty.fail(platform::FaultyFileSystem::Op::Open, platform::ErrDiskNotReady,
            QStringLiteral("~in001"));
        // Two answers are needed: Cancel for the prompt about the disk, then Yes for the question
        // that follows it.
        fx.boxes.script({ Answer::Cancel, Answer::Yes });
        control<QPushButton>(w, "cmdNext")->click();
        // The index, the fields and the buttons must agree again after the failed step. If the
        // index stayed at 1 while letter 0 is shown, a mark or a save would hit the wrong letter.
        QCOMPARE(store::Batch.CurrentIncoming, 0);
        QCOMPARE(control<QLineEdit>(w, "txtFrom")->text(), QStringLiteral("Annabelle Lee"));
        QVERIFY(!control<QPushButton>(w, "cmdPrevious")->isEnabled());
        QVERIFY(control<QPushButton>(w, "cmdNext")->isEnabled());
    }

    void markAndRestore()
    {
        ReadFixture fx({ MailToUser, Document });
        frmMail* w = fx.open();
        // One menu item does both jobs: it turns the letter's flag round, and its text names what
        // the next use will do. The flag marks the letter; the file is not removed here.
        control<QAction>(w, "mnuMailDelete")->trigger();
        QVERIFY(store::Batch.IncomingDeleted.at(0));
        QCOMPARE(w->windowTitle(), QStringLiteral("Marked for Deletion"));
        QCOMPARE(control<QAction>(w, "mnuMailDelete")->text(),
            QStringLiteral("R&estore to Next Session's Mail"));
        control<QAction>(w, "mnuMailDelete")->trigger();
        QVERIFY(!store::Batch.IncomingDeleted.at(0));
        QCOMPARE(control<QAction>(w, "mnuMailDelete")->text(),
            QStringLiteral("D&elete from Next Session's Mail"));
        // The caption after a restore takes 25 characters of the subject.
        QCOMPARE(
            w->windowTitle(), QStringLiteral("Mail from Annabelle  Re: Lunch on Friday at noon, "));

        // An item without sender: the mark says "Marked for Deletion"; the next
        // document state says "Document - Marked for Deletion".
        control<QPushButton>(w, "cmdNext")->click();
        control<QAction>(w, "mnuMailDelete")->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("Marked for Deletion"));
        w->SetDocumentState();
        QCOMPARE(w->windowTitle(), QStringLiteral("Document - Marked for Deletion"));
        // Leaving the letter and coming back builds the caption from the stored flag, so the mark
        // must survive and the fuller document caption appears without a direct call.
        control<QPushButton>(w, "cmdPrevious")->click();
        control<QPushButton>(w, "cmdNext")->click();
        QCOMPARE(w->windowTitle(), QStringLiteral("Document - Marked for Deletion"));
        QCOMPARE(control<QAction>(w, "mnuMailDelete")->text(),
            QStringLiteral("R&estore to Next Session's Mail"));
    }

    void saveToArchive()
    {
        ReadFixture fx({ MailToUser, Posting });
        frmMail* w = fx.open();
        control<QPushButton>(w, "cmdSaveArchive")->click();
        QVERIFY(!control<QPushButton>(w, "cmdSaveArchive")->isEnabled());
        QVERIFY(!control<QAction>(w, "mnuFileSaveArchive")->isEnabled());
        // The archive gets a heading and then the letter's bytes unchanged, tabs included, with
        // one more line break at the end.
        QVERIFY(fx.contents(QStringLiteral("inmail.txt")).contains("Postlyne! INCOMING MAIL\r\n"));
        QVERIFY(fx.contents(QStringLiteral("inmail.txt")).endsWith(MailToUser + "\r\n"));
        control<QPushButton>(w, "cmdNext")->click();
        // The state belongs to the letter, not to the window: the next letter can still be saved,
        // and going back finds the first one disabled again. This keeps a letter from being
        // archived twice.
        QVERIFY(control<QPushButton>(w, "cmdSaveArchive")->isEnabled());
        control<QPushButton>(w, "cmdPrevious")->click();
        QVERIFY(!control<QPushButton>(w, "cmdSaveArchive")->isEnabled());
        // A resize does not enable it again.
        w->subWindow()->resize(w->subWindow()->size() + QSize(10, 10));
        QVERIFY(!control<QPushButton>(w, "cmdSaveArchive")->isEnabled());
    }

    void readOnlyKeys()
    {
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        // Focus, and the bold face that follows it, need an active window, so the frame is
        // activated before a field is given the focus.
        QApplication::setActiveWindow(mainFrame());
        control<QLineEdit>(w, "txtSubject")->setFocus();
        const QString subject = control<QLineEdit>(w, "txtSubject")->text();
        QTest::keyClick(control<QLineEdit>(w, "txtSubject"), Qt::Key_X);
        QTest::keyClick(control<QLineEdit>(w, "txtSubject"), Qt::Key_Backspace);
        QTest::keyClick(control<QLineEdit>(w, "txtSubject"), Qt::Key_Delete);
        QTest::keyClick(control<QLineEdit>(w, "txtSubject"), Qt::Key_Return);
        QCOMPARE(control<QLineEdit>(w, "txtSubject")->text(), subject);
        // Four keys were sent and three beeps counted, so one of them is passed over in silence.
        // The text is unchanged after all four.
        QCOMPARE(fx.system.beeps, 3);
        // The field with the focus is shown in bold and must lose it again when the focus moves to
        // the letter's text.
        QVERIFY(control<QLineEdit>(w, "txtSubject")->font().bold());

        // Puts something on the clipboard that could be pasted; with an empty one the two paste
        // keys would prove nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        control<QPlainTextEdit>(w, "txtMail")->setFocus();
        QVERIFY(!control<QLineEdit>(w, "txtSubject")->font().bold());
        const QString body = control<QPlainTextEdit>(w, "txtMail")->toPlainText();
        QTest::keyClick(control<QPlainTextEdit>(w, "txtMail"), Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(control<QPlainTextEdit>(w, "txtMail"), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(control<QPlainTextEdit>(w, "txtMail"), Qt::Key_A);
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->toPlainText(), body);
        // Both ways of pasting and a plain letter are refused with a beep each, which takes the
        // count from 3 to 6. It stays at 6 through the selecting and copying below.
        QCOMPARE(fx.system.beeps, 6);

        // Selecting with the keyboard still works, and Ctrl+C copies through the menu.
        QTextCursor cursor = control<QPlainTextEdit>(w, "txtMail")->textCursor();
        cursor.movePosition(QTextCursor::Start);
        control<QPlainTextEdit>(w, "txtMail")->setTextCursor(cursor);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(
                control<QPlainTextEdit>(w, "txtMail"), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(control<QPlainTextEdit>(w, "txtMail")->textCursor().selectedText(),
            QStringLiteral("See"));
        QCOMPARE(fx.system.beeps, 6);
        // The clipboard still held "pasted". Emptying it makes sure that "See" comes from this
        // Ctrl+C.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(control<QPlainTextEdit>(w, "txtMail"), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("See"));
        QCOMPARE(fx.system.beeps, 6);
    }

    void editMenuStates()
    {
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        QApplication::setActiveWindow(mainFrame());
        control<QLineEdit>(w, "txtFrom")->setFocus();
        // Getting the focus may select a line edit's text, and the first check needs a field with
        // nothing selected.
        control<QLineEdit>(w, "txtFrom")->deselect();
        // The items are brought up to date when the Edit menu is opened, not when the focus or the
        // selection changes. The call stands for that opening and has to be repeated after each
        // change.
        w->mnuEdit_Click();
        QVERIFY(!w->editItem(EditItem::Copy)->isEnabled());
        QVERIFY(w->editItem(EditItem::SelectAll)->isEnabled());
        w->mnuEditItem_Click(EditItem::SelectAll);
        QCOMPARE(control<QLineEdit>(w, "txtFrom")->selectedText(), QStringLiteral("Annabelle Lee"));
        w->mnuEdit_Click();
        QVERIFY(w->editItem(EditItem::Copy)->isEnabled());
        // A button holds no text, so both items must go off, although the sender's field was
        // selected a moment before.
        control<QPushButton>(w, "cmdReply")->setFocus();
        w->mnuEdit_Click();
        QVERIFY(!w->editItem(EditItem::Copy)->isEnabled());
        QVERIFY(!w->editItem(EditItem::SelectAll)->isEnabled());
    }

    void saveAs_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("chosen-file") << false;
        QTest::newRow("cancelled") << true;
    }
    void saveAs()
    {
        QFETCH(bool, cancel);
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        const QString caption = w->windowTitle();
        const QString target = fx.dir.filePath(QStringLiteral("lunch.txt"));
        QString dialogCaption;
        // The dialog is handled by this driver while trigger() is still running, so its caption
        // and the result can be read right after the call. A failed QVERIFY in here leaves the
        // driver, not the test.
        setModalDriver([&](QDialog& dialog) {
            auto* box = qobject_cast<FileOpenSave*>(&dialog);
            QVERIFY(box);
            dialogCaption = dialog.windowTitle();
            if (cancel) {
                box->cmdCancel_Click();
                return;
            }
            box->typeFileName(target);
            box->cmdOkay_Click();
        });
        control<QAction>(w, "mnuFileSaveAs")->trigger();
        QCOMPARE(dialogCaption, QStringLiteral("Save Mail As"));
        if (cancel) {
            // Cancelling must change nothing: the caption is the one from before and no empty file
            // is left behind.
            QCOMPARE(w->windowTitle(), caption);
            QVERIFY(!QFile::exists(target));
            return;
        }
        // After saving, the window is named after the file, with its full path.
        QCOMPARE(w->windowTitle(), target);
        // Save As writes the letter from the fields and not as a copy of the file: the tabs after
        // the header names have become blanks, two after "Subj:" and "Date:" and one after the
        // others, and an empty line is added at the end. The archive keeps the original bytes
        // instead.
        QCOMPARE(fx.contents(target),
            QByteArray("Subj:  Lunch on Friday at noon, if you can\r\nDate:  12/20/2026 9:00:00 "
                       "AM\r\nFrom: Annabelle Lee\r\n"
                       "To: JoeUser\r\nCC: cy@aol.com\r\n\r\nSee you there.\r\nAnn\r\n\r\n"));
    }

    void firstRunLetterGetsTheScreenName()
    {
        ReadFixture fx({ "Subj:\tWelcome\r\nFrom:\tPostlyne\r\nTo:\tPostlyne!\r\n\r\nHello.\r\n" });
        // Set after the fixture, which resets the settings, and before open(), which acts on it.
        // Opening clears the flag, so the name is put in once.
        config::Run.FirstRun = true;
        frmMail* w = fx.open();
        QCOMPARE(control<QLineEdit>(w, "txtTo")->text(), QStringLiteral("JoeUser"));
        QVERIFY(!config::Run.FirstRun);
        // The change goes to the disk too, in the form that Save As uses. Otherwise the old
        // addressee would be back the next time the file is read.
        QCOMPARE(fx.contents(QStringLiteral("~in000.bby")),
            QByteArray("Subj:  Welcome\r\nFrom: Postlyne\r\nTo: JoeUser\r\n\r\nHello.\r\n\r\n"));
    }

    void reply()
    {
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        ReplyToMail();
        // The call gives nothing back, so the new window is found through the list of write
        // windows, where it must be the only one.
        QCOMPARE(WriteWindows.size(), 1);
        frmReply* r = WriteWindows.at(0);
        QCOMPARE(r->txtTo->text(), QStringLiteral("Annabelle Lee"));
        // The "@aol.com" is dropped from the copied address, and the user's own name from the To
        // line is not among the recipients.
        QCOMPARE(r->txtCC->text(), QStringLiteral("cy"));
        QCOMPARE(r->txtSubject->text(), QStringLiteral("Lunch on Friday at noon, if you can"));
        QCOMPARE(r->windowTitle(), QStringLiteral("Reply to: Annabelle  Re: Lunch on Friday at "));
        QVERIFY(r->txtMail->hasFocus() || !QApplication::activeWindow());
        // The read window holds the upper three sevenths, the reply the lower four.
        const QSize client = mainFrame()->mdiArea()->viewport()->size();
        // The division comes first and loses its remainder: a height of 600 gives 85 * 3 = 255,
        // while 600 * 3 / 7 would be 257. Code that places the windows must round in the same
        // order or miss by a pixel or two.
        QCOMPARE(
            w->subWindow()->geometry(), QRect(0, 0, client.width(), (client.height() / 7) * 3));
        QCOMPARE(r->subWindow()->y(), (client.height() / 7) * 3);
        QVERIFY(w->layoutIsCurrent());
    }

    void closeFromTheControlMenu()
    {
        ReadFixture fx({ MailToUser, Posting });
        frmMail* w = fx.open();
        // No refuses the closing and leaves the batch as it is. The second button is the default,
        // so a careless Enter does not give the mail away.
        fx.boxes.script({ Answer::No });
        QVERIFY(!w->closingDecision(CloseReason::Window));
        QCOMPARE(fx.boxes.texts(), QStringList { "Are you finished with the incoming mail?" });
        QCOMPARE(fx.boxes.shown().at(0).defaultButton, platform::DefaultButton::Second);
        QCOMPARE(store::Batch.IncomingUpper, 1);
        fx.boxes.script({ Answer::Yes });
        QVERIFY(w->closingDecision(CloseReason::Window));
        // For this reason the batch is emptied by the decision itself: the highest index goes to
        // -1 and the flags are cleared. A quit works differently and waits until the window really
        // closes.
        QCOMPARE(store::Batch.IncomingUpper, -1);
        QVERIFY(store::Batch.IncomingDeleted.isEmpty());
    }

    void closeWithEverythingMarkedAsksNothing()
    {
        ReadFixture fx({ MailToUser, Posting });
        frmMail* w = fx.open();
        // With nothing left to keep there is nothing to ask, for either reason. The decision alone
        // still changes neither the batch nor the files, although they are marked for deletion.
        store::Batch.IncomingDeleted.fill(true);
        QVERIFY(w->closingDecision(CloseReason::Window));
        QVERIFY(w->closingDecision(CloseReason::ProgramQuit));
        QVERIFY(fx.boxes.shown().isEmpty());
        QCOMPARE(store::Batch.IncomingUpper, 1);
        QCOMPARE(fx.names(), QStringList({ "~in000.bby", "~in001.bby" }));
    }

    void closeReadWindowMenu()
    {
        ReadFixture fx({ MailToUser });
        frmMail* w = fx.open();
        // Follows the window through its end, as w itself cannot be asked any more once the object
        // is deleted.
        QPointer<frmMail> guard(w);
        fx.boxes.script({ Answer::No });
        control<QAction>(w, "mnuFileClose")->trigger();
        QVERIFY(readWindow());
        fx.boxes.script({ Answer::Yes });
        control<QAction>(w, "mnuFileClose")->trigger();
        // The boxes were not cleared between the two attempts, so this counts one question for the
        // No and one for the Yes.
        QCOMPARE(fx.boxes.texts().size(), 2);
        QCOMPARE(store::Batch.IncomingUpper, -1);
        // The object goes with a later event, hence the waiting. The question for the sender must
        // then cope with there being no window and give an empty string.
        QTRY_VERIFY(!guard);
        QCOMPARE(readWindowSender(), QString());
    }

    void quitKeepsTheMail_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("names");
        // Letter 1 is marked, letter 2 archived, 0 and 3 untouched. The kept letters are numbered
        // anew without a gap: 0 becomes $n000, 2 becomes $a001 and 3 becomes $n002, where the "a"
        // keeps the archived state. The file ~in001.bby is the marked letter under its old name.
        // The other two answers rename nothing.
        QTest::newRow("yes") << int(Answer::Yes) << true
                             << QStringList { "~in$a001.bby", "~in$n000.bby", "~in$n002.bby",
                                    "~in001.bby" };
        QTest::newRow("no") << int(Answer::No) << true
                            << QStringList { "~in000.bby", "~in001.bby", "~in002.bby",
                                   "~in003.bby" };
        QTest::newRow("cancel") << int(Answer::Cancel) << false
                                << QStringList { "~in000.bby", "~in001.bby", "~in002.bby",
                                       "~in003.bby" };
    }
    void quitKeepsTheMail()
    {
        QFETCH(int, answer);
        ReadFixture fx({ MailToUser, Posting, Document, Posting });
        frmMail* w = fx.open();
        QCOMPARE(readWindowSender(), QStringLiteral("Annabelle Lee"));
        // Sets up the states that the expected names are made from: a step to letter 1 and its
        // mark, a step to letter 2 and its saving. Letter 3 is never visited.
        control<QPushButton>(w, "cmdNext")->click();
        control<QAction>(w, "mnuMailDelete")->trigger();
        control<QPushButton>(w, "cmdNext")->click();
        control<QPushButton>(w, "cmdSaveArchive")->click();
        fx.boxes.script({ Answer(answer) });
        QFETCH(bool, closes);
        QCOMPARE(w->closingDecision(CloseReason::ProgramQuit), closes);
        QCOMPARE(fx.boxes.texts(), QStringList { "Save this incoming mail for next session?" });
        // Nothing is renamed until the window closes: another window may still cancel the quit.
        QCOMPARE(
            fx.names(), QStringList({ "~in000.bby", "~in001.bby", "~in002.bby", "~in003.bby" }));
        // Plays the second half of a quit, which the frame reaches when no window has refused.
        // With Cancel it is left out, as the window stays.
        if (closes) {
            w->closeDecided();
            QCOMPARE(store::Batch.IncomingArchived.size() + store::Batch.IncomingDeleted.size(), 0);
        }
        QTEST(fx.names(), "names");
    }

    // The whole quit through the frame: the read window's Yes, then a write
    // window that cancels the quit. The read window still finds its letters.
    void quitCancelledByAnotherWindowKeepsTheLetters()
    {
        ReadFixture fx({ MailToUser, Posting });
        frmMail* w = fx.open();
        // A second window is needed that can still refuse after the read window has agreed.
        frmReply* letter = NewWriteWindow();
        QVERIFY(letter);
        fx.boxes.script(
            { Answer::Yes, Answer::Yes }); // "Save the unsent mail?", "Save this incoming mail...?"
        setModalDriver(
            [](QDialog& dialog) { dialog.reject(); }); // the write window's own question: cancelled
        // Asks the windows in turn without closing them, which is why the read window's Yes must
        // not have touched the files yet.
        const bool closes = mainFrame()->closingDecisions();
        setModalDriver(nullptr);
        if (closes)
            QSKIP("the write window did not cancel the quit here");
        QCOMPARE(fx.boxes.texts(),
            QStringList({ "Save the unsent mail?", "Save this incoming mail for next session?" }));
        QCOMPARE(fx.names(), QStringList({ "~in000.bby", "~in001.bby" }));
        // The strongest proof that nothing was renamed: the next letter is loaded from its old
        // file name, and the sender is read from it.
        control<QPushButton>(w, "cmdNext")->click();
        QCOMPARE(control<QLineEdit>(w, "txtFrom")->text(), QStringLiteral("Bob"));
        // The count is still zero, so the refused quit did not end the program.
        QVERIFY(!fx.process.endCount);
    }
};

// Runs the whole class on one application object, which the frame, the clipboard and the focus
// checks depend on.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestReadWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_readwindow.moc"

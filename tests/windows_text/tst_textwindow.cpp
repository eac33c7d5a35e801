// The plain-text window in the frame: numbering, closing one among several, opening,
// saving, the closing decision, the typing limit and a 20 MB archive.
#include "windows/text/FRMOLDMA.h"

#include "windows/kit/HelpContext.h"

#include "windows/dialogs/APPEND.h"
#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/kit/WindowsState.h"

#include "config/Settings.h"
#include "doubles/FaultyFiles.h"
#include "doubles/TestEnvironment.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "store/MailState.h"

#include "../common/Controls.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace windows;
using Op = platform::FaultyFileSystem::Op;
using A = platform::Answer;

namespace {

// Deferred deletes are sent by name because processEvents() alone leaves objects given to
// deleteLater() alive. Without that step a closed window could still be found by textWindows(),
// and a QPointer to it would not be null.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The open plain-text windows, in the order they were opened.
QList<frmOldMail*> textWindows()
{
    QList<frmOldMail*> windows;
    for (MdiChild* child : mainFrame()->childWindows()) {
        if (auto* window = qobject_cast<frmOldMail*>(child))
            windows.append(window);
    }
    return windows;
}

LimitedTextEdit* field(const frmOldMail* window)
{
    return control<LimitedTextEdit>(window, "txtOldMail");
}

// The Edit items share one object name, so an item is told by its index property. A missing item
// ends the whole run through qFatal, so callers need not test for null.
QAction* editItem(const frmOldMail* window, EditItem item)
{
    const QList<QAction*> items = window->findChildren<QAction*>(QStringLiteral("mnuEditItem"));
    for (QAction* action : items) {
        if (action->property("index").toInt() == int(item))
            return action;
    }
    qFatal("The text window has no Edit item %d", int(item));
}

// The number N of a window titled "Untitled - N"; 0 for any other title.
int untitledNumber(const frmOldMail* window)
{
    // toInt() gives 0 for a rest that is not a number, so callers can take a value above 0 as
    // proof of an untitled window: "Untitled - 7" gives 7, a path gives 0.
    const QString prefix = QStringLiteral("Untitled - ");
    const QString title = window->windowTitle();
    return title.startsWith(prefix) ? title.mid(prefix.size()).toInt() : 0;
}

// What the user does in the file dialog when it comes up.
struct DialogStep {
    QString fileName; // typed into the name field; empty: Cancel
    std::function<void()> afterOk; // runs once the dialog has closed with OK
};

} // namespace

// The main frame and m_env serve the whole run, while the folder and the faulty file system are
// made anew for each test. A test scripts the answers of message boxes in m_env->boxes and those
// of file dialogs with driveDialogs(), acts through menus, keys or direct calls, and then compares
// the files, the boxes shown and m_dialogCaptions.
class TextWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void untitledNumbering();
    void closingOneKeepsTheOthers();
    void closingDecisions_data();
    void closingDecisions();
    void quitStopsAtAChangedTextWindow();
    void openAndSaveKeepsTheBytes_data();
    void openAndSaveKeepsTheBytes();
    void saveOnUntitledOpensSaveAs();
    void saveAsAppendKeepsTheWindowsOwnFile();
    void openFailures_data();
    void openFailures();
    void saveFailure();
    void editMenuStates();
    void menuKeysReachTheMenu();
    void helpKeyShowsTheTextWindowTopic();
    void typingLimit();
    void pasteBeyondTheLimitSaysHowMuch();
    void openedTextAtTheLimit_data();
    void openedTextAtTheLimit();
    void twentyMegabyteArchive();

private:
    // Runs `steps` in order against the file dialogs that open.
    void driveDialogs(QList<DialogStep> steps);
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Works on the real file system, past m_faulty, so that a failure set for the window's save
    // cannot hit the test's own set-up. A failed QCOMPARE only leaves this helper; the calling
    // test runs on and is reported as failed.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QCOMPARE(m_real->writeAtomic(path(name), bytes), 0);
    }
    // The result of readAll is dropped: a file that was never written comes back as empty bytes,
    // which closingDecisions() expects when an untitled window was not saved.
    QByteArray readFile(const QString& name)
    {
        QByteArray bytes;
        m_real->readAll(path(name), bytes);
        return bytes;
    }
    frmOldMail* openFile(const QString& name);
    void typeAtEnd(frmOldMail* window, const QString& text);
    // Goes through the menu item, so the question about changes is asked as for a user. After
    // settle() the window may be deleted; take a QPointer or a fresh textWindows() to look at it
    // afterwards.
    void closeWindow(frmOldMail* window)
    {
        control<QAction>(window, "mnuFileClose")->trigger();
        settle();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::FileSystem> m_real;
    std::unique_ptr<platform::FaultyFileSystem> m_faulty;
    std::unique_ptr<platform::TestEnvironment> m_env;
    // Titles of the file dialogs that came up, in order, cancelled ones included. Filled by the
    // driver of driveDialogs(), not by a driver that a test sets itself.
    QStringList m_dialogCaptions;
};

// Runs once before all tests. The environment is made before the frame is used here, and the frame
// has to be on screen because later tests send it keys, focus and repaints.
void TextWindowTest::initTestCase()
{
    m_real = platform::createPosixFileSystem();
    m_env = std::make_unique<platform::TestEnvironment>();
    mainFrame()->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainFrame()));
}

// Runs before each test. Replacing m_dir removes the previous test's files, and a new m_faulty
// carries no failure left over from it.
void TextWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_faulty = std::make_unique<platform::FaultyFileSystem>(*m_real);
    platform::setFiles(m_faulty.get());
    config::User.ArchivePath = platform::withTrailingSeparator(m_dir->path());
    m_env->boxes.clear();
    m_env->system.beeps = 0;
    m_dialogCaptions.clear();
    resetWindowsState();
}

// Runs after each test, also after a failed one. closeDecided() passes over the question about
// changes, so no unscripted box comes up, and the windows go before the file system is taken away.
void TextWindowTest::cleanup()
{
    // Close what a test left open without asking.
    for (frmOldMail* window : textWindows())
        window->closeDecided();
    settle();
    setModalDriver({});
    QVERIFY(textWindows().isEmpty());
    platform::setFiles(nullptr);
}

// The driver keeps its own copy of the steps and takes one from the front for each file dialog,
// hence the mutable lambda. It stays in place until another driver is set, so a second call
// replaces whatever steps were left.
void TextWindowTest::driveDialogs(QList<DialogStep> steps)
{
    setModalDriver([this, steps](QDialog& dialog) mutable {
        auto* files = qobject_cast<FileOpenSave*>(&dialog);
        if (!files) {
            dialog.reject();
            return;
        }
        m_dialogCaptions.append(files->windowTitle());
        // A dialog beyond the script is cancelled rather than left open, which would block the
        // test. Its caption is noted all the same and shows up when the captions are compared.
        if (steps.isEmpty()) {
            files->cmdCancel_Click();
            return;
        }
        const DialogStep step = steps.takeFirst();
        if (step.fileName.isEmpty()) {
            files->cmdCancel_Click();
            return;
        }
        files->typeFileName(step.fileName);
        files->cmdOkay_Click();
        if (step.afterOk)
            step.afterOk();
    });
}

// Opens the file through the dialog, as the user does, and tells success by the count of windows.
// Returns null unless exactly one window was added, so callers check that first. It also replaces
// the driver and adds "Open Mail" to m_dialogCaptions.
frmOldMail* TextWindowTest::openFile(const QString& name)
{
    const qsizetype before = textWindows().size();
    driveDialogs({ { path(name), {} } });
    OpenTextFile();
    settle();
    const QList<frmOldMail*> windows = textWindows();
    if (windows.size() != before + 1)
        return nullptr;
    return windows.last();
}

// Sends key events, so the typing limit, the beep and the changed mark work as for a user. Each
// newline becomes the Return key: "new\n" splits into "new" and an empty piece, which gives n, e,
// w, Return and nothing more.
void TextWindowTest::typeAtEnd(frmOldMail* window, const QString& text)
{
    LimitedTextEdit* edit = field(window);
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, lines[i]);
    }
}

void TextWindowTest::untitledNumbering()
{
    NewUntitledTextWindow();
    NewUntitledTextWindow();
    const QList<frmOldMail*> windows = textWindows();
    QCOMPARE(windows.size(), 2);
    // Only the steps are fixed, not the first number: with 1 and 2 open and 1 closed, the next
    // window has to be 3, although 1 is free again.
    const int first = untitledNumber(windows[0]);
    QVERIFY(first > 0);
    QCOMPARE(untitledNumber(windows[1]), first + 1);
    QCOMPARE(windows[0]->info().FileName, QString());
    QVERIFY(!windows[0]->info().Dirty);
    QCOMPARE(windows[0]->helpContext(), 100);
    closeWindow(windows[0]);
    QVERIFY(m_env->boxes.shown().isEmpty());
    NewUntitledTextWindow();
    // Numbers are never given twice.
    QCOMPARE(textWindows().last()->windowTitle(), QStringLiteral("Untitled - %1").arg(first + 2));
}

// Each window keeps its own file and caption when another one closes.
void TextWindowTest::closingOneKeepsTheOthers()
{
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << QStringLiteral("marker %1.txt").arg(i);
        writeFile(names[i], "text\r\n");
        QVERIFY(openFile(names[i]));
    }
    // A QPointer, so that the deletion of the window can be seen; a plain pointer from
    // textWindows() would dangle.
    QPointer<frmOldMail> second = textWindows().at(1);
    closeWindow(second);
    QVERIFY(second.isNull());
    const QList<frmOldMail*> windows = textWindows();
    QCOMPARE(windows.size(), 3);
    // The second of four is closed, so a name looked up by position would now be shifted: the
    // window at index 1 must still show marker 2.
    const QStringList left { names[0], names[2], names[3] };
    for (int i = 0; i < windows.size(); ++i) {
        QCOMPARE(windows[i]->windowTitle(), path(left[i]));
        QCOMPARE(windows[i]->info().FileName, path(left[i]));
    }
    closeWindow(windows[2]);
    closeWindow(windows[0]);
    closeWindow(windows[1]);
    QVERIFY(textWindows().isEmpty());
}

void TextWindowTest::closingDecisions_data()
{
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QVector<A>>("answers");
    QTest::addColumn<QString>("dialogChoice"); // "save", "cancel" or "" (no dialog expected)
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<int>("boxes");

    const QByteArray before("old text\r\n");
    const QByteArray after("old text\r\nnew\r\n");
    QTest::newRow("unchanged-asks-nothing")
        << false << false << QVector<A> {} << "" << false << true << before << 0;
    QTest::newRow("changed-cancel-keeps-window")
        << false << true << QVector<A> { A::Cancel } << "" << false << false << before << 1;
    QTest::newRow("changed-no-closes-without-saving")
        << false << true << QVector<A> { A::No } << "" << false << true << before << 1;
    QTest::newRow("changed-yes-saves-and-closes")
        << false << true << QVector<A> { A::Yes } << "" << false << true << after << 1;
    // Yes answers the question, Cancel the second box, which comes from the failed save; hence two
    // boxes. The file keeps its old bytes.
    QTest::newRow("changed-yes-failed-save-keeps-window")
        << false << true << QVector<A> { A::Yes, A::Cancel } << "" << true << false << before << 2;
    QTest::newRow("untitled-yes-dialog-saves-and-closes")
        << true << true << QVector<A> { A::Yes } << "save" << false << true << QByteArray("new\r\n")
        << 1;
    // The expected bytes are empty because saved.txt is never made. The dialog still came up, so
    // its caption is expected, unlike in the rows with an empty dialogChoice.
    QTest::newRow("untitled-yes-dialog-cancelled-keeps-window")
        << true << true << QVector<A> { A::Yes } << "cancel" << false << false << QByteArray() << 1;
    QTest::newRow("untitled-no-closes")
        << true << true << QVector<A> { A::No } << "" << false << true << QByteArray() << 1;
}

void TextWindowTest::closingDecisions()
{
    QFETCH(bool, untitled);
    QFETCH(bool, changed);
    QFETCH(QVector<A>, answers);
    QFETCH(QString, dialogChoice);
    QFETCH(bool, saveFails);
    QFETCH(bool, closed);
    QFETCH(QByteArray, fileAfter);
    QFETCH(int, boxes);

    QPointer<frmOldMail> window;
    if (untitled) {
        NewUntitledTextWindow();
        window = textWindows().value(0);
    } else {
        writeFile("letter.txt", "old text\r\n");
        window = openFile("letter.txt");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), path("letter.txt"));
        m_dialogCaptions.clear();
    }
    QVERIFY(!window->info().Dirty);
    if (changed) {
        typeAtEnd(window, untitled ? "new" : "new\n");
        QVERIFY(window->info().Dirty);
    }
    for (A answer : std::as_const(answers))
        m_env->boxes.script({ answer });
    if (saveFails)
        m_faulty->fail(Op::WriteAtomic, platform::ErrDiskNotReady);
    // Rows that expect no dialog get the cancelling driver too: if one came up after all, the test
    // would go on and fail at the comparison of captions.
    if (dialogChoice == QLatin1String("save"))
        driveDialogs({ { path("saved.txt"), {} } });
    else
        driveDialogs({ { QString(), {} } });

    closeWindow(window);
    QCOMPARE(window.isNull(), closed);
    QCOMPARE(textWindows().size(), closed ? 0 : 1);
    QCOMPARE(int(m_env->boxes.shown().size()), boxes);
    if (boxes) {
        const platform::MessageBox& box = m_env->boxes.shown().first();
        QCOMPARE(
            box.text, QStringLiteral("This file has changed, do you want to save the changes?"));
        QCOMPARE(box.title, config::MsgTitle);
        QCOMPARE(box.icon, platform::Icon::Question);
        QCOMPARE(box.buttons, platform::Buttons::YesNoCancel);
    }
    QCOMPARE(
        m_dialogCaptions, dialogChoice.isEmpty() ? QStringList {} : QStringList { "Save Mail As" });
    if (untitled)
        QCOMPARE(readFile("saved.txt"), fileAfter);
    else
        QCOMPARE(readFile("letter.txt"), fileAfter);
    if (!closed) {
        // Nothing of the text is lost, and it is still marked changed.
        QVERIFY(field(window)->text().endsWith(untitled ? "new" : "new\n"));
        QVERIFY(window->info().Dirty);
    }
}

void TextWindowTest::quitStopsAtAChangedTextWindow()
{
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    typeAtEnd(window, "keep me");
    m_env->boxes.script({ A::Cancel });
    QVERIFY(!mainFrame()->closingDecisions());
    QCOMPARE(textWindows().size(), 1);
    QVERIFY(window->info().Dirty);
    // Yes, then a cancelled file dialog: the quit stops too, the text stays.
    m_env->boxes.script({ A::Yes });
    driveDialogs({ { QString(), {} } });
    QVERIFY(!mainFrame()->closingDecisions());
    QCOMPARE(field(window)->text(), QStringLiteral("keep me"));
}

void TextWindowTest::openAndSaveKeepsTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("archive-ending-with-line-end")
        << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    // The file changes although nothing was typed: saving completes the last line, and save()
    // writes even when Dirty is false.
    QTest::newRow("no-final-line-end-gains-one")
        << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    QTest::newRow("lf-file-stays-lf") << QByteArray("a\nb\n") << QByteArray("a\nb\n");
    QTest::newRow("latin1-stays-latin1")
        << QByteArray("Gr\xfc\xdf\r\n") << QByteArray("Gr\xfc\xdf\r\n");
    // The literal is split because \xa0b would be read as one hex escape. The row matters because
    // QTextDocument::toPlainText() turns a non-breaking space into a plain one, which would change
    // the file.
    QTest::newRow("non-breaking-space-kept") << QByteArray("a\xc2\xa0"
                                                           "b\r\n")
                                             << QByteArray("a\xc2\xa0"
                                                           "b\r\n");
}

void TextWindowTest::openAndSaveKeepsTheBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    writeFile("file.txt", bytes);
    frmOldMail* window = openFile("file.txt");
    QVERIFY(window);
    QCOMPARE(m_dialogCaptions, QStringList { "Open Mail" });
    QVERIFY(!window->info().Dirty);
    QCOMPARE(window->info().FileName, path("file.txt"));
    QVERIFY(window->save());
    QCOMPARE(readFile("file.txt"), saved);
    // Every further save gives the same file: no empty line creeps in.
    QVERIFY(window->save());
    QVERIFY(window->save());
    QCOMPARE(readFile("file.txt"), saved);
    closeWindow(window);
    QVERIFY(m_env->boxes.shown().isEmpty());
}

// Save on a window without a file goes on to Save As, and the window then takes the chosen path as
// its caption and FileName. The file gets the line end that was not typed.
void TextWindowTest::saveOnUntitledOpensSaveAs()
{
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    typeAtEnd(window, "hello");
    driveDialogs({ { path("hello.txt"), {} } });
    control<QAction>(window, "mnuFileSave")->trigger();
    QCOMPARE(m_dialogCaptions, QStringList { "Save Mail As" });
    QCOMPARE(readFile("hello.txt"), QByteArray("hello\r\n"));
    QCOMPARE(window->windowTitle(), path("hello.txt"));
    QCOMPARE(window->info().FileName, path("hello.txt"));
    QVERIFY(!window->info().Dirty);
}

void TextWindowTest::saveAsAppendKeepsTheWindowsOwnFile()
{
    writeFile("log.txt", "first\r\n");
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    const QString untitled = window->windowTitle();
    QVERIFY(untitledNumber(window) > 0);
    typeAtEnd(window, "second");
    // Two dialogs come in turn, the file dialog and then the strip for an existing file.
    // driveDialogs() rejects whatever is not a file dialog, so this test sets its own driver.
    setModalDriver([this](QDialog& dialog) {
        if (auto* files = qobject_cast<FileOpenSave*>(&dialog)) {
            files->typeFileName(path("log.txt"));
            files->cmdOkay_Click();
            return;
        }
        // The "File Already Exists!" strip: Append.
        auto* strip = qobject_cast<frmAppend*>(&dialog);
        QVERIFY(strip);
        strip->cmdAppend_Click();
    });
    QVERIFY(window->saveAs());
    QCOMPARE(readFile("log.txt"), QByteArray("first\r\nsecond\r\n"));
    // The window did not become log.txt: a later Save must not cut that file down.
    QCOMPARE(window->info().FileName, QString());
    QCOMPARE(window->windowTitle(), untitled);
    QVERIFY(!window->info().Dirty);
}

void TextWindowTest::openFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("vanish");
    QTest::addColumn<QString>("message"); // "%1" is the file's path
    QTest::newRow("binary-file") << QByteArray("MZ\0\0\x90\0", 6) << false
                                 << "File too large or not a text file.\nUse another editor.";
    QTest::newRow("vanishes-between-dialog-and-open")
        << QByteArray("text\r\n") << true << "Can't open %1";
}

void TextWindowTest::openFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, vanish);
    QFETCH(QString, message);
    writeFile("file.txt", bytes);
    const QString file = path("file.txt");
    // The file is still there when OK is pressed and gone when it is read. afterOk removes it in
    // between, through m_real and without a scripted failure.
    driveDialogs({ { file,
        vanish ? std::function<void()>([this, file] { m_real->remove(file); }) : nullptr } });
    OpenTextFile();
    settle();
    QVERIFY(textWindows().isEmpty());
    QCOMPARE(
        m_env->boxes.texts(), QStringList { message.contains("%1") ? message.arg(file) : message });
    QCOMPARE(m_env->boxes.shown().first().title, config::ProgramTitle);
    QCOMPARE(m_env->boxes.shown().first().icon, platform::Icon::Warning);
    // The busy cursor has to be taken back on the failing way too, or it would stay on after the
    // message.
    QVERIFY(!m_env->system.busyCursor);
}

void TextWindowTest::saveFailure()
{
    writeFile("file.txt", "a\r\n");
    frmOldMail* window = openFile("file.txt");
    QVERIFY(window);
    typeAtEnd(window, "b");
    // The window's write fails while readFile(), which uses m_real, still sees the disk. The old
    // bytes have to be intact, and the window must stay marked as changed so that closing it still
    // asks.
    m_faulty->fail(Op::WriteAtomic, platform::ErrPathFileAccess);
    QVERIFY(!window->save());
    QCOMPARE(m_env->boxes.texts(), QStringList { QStringLiteral("Can't Save") + path("file.txt") });
    QCOMPARE(readFile("file.txt"), QByteArray("a\r\n"));
    QVERIFY(window->info().Dirty);
}

void TextWindowTest::editMenuStates()
{
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    QMenu* edit = control<QMenu>(window, "mnuEdit");
    // The items are set when the menu is about to open, so the signal is sent by hand before each
    // look; without it the states could be out of date.
    emit edit->aboutToShow();
    QVERIFY(!editItem(window, EditItem::Cut)->isEnabled());
    QVERIFY(!editItem(window, EditItem::Copy)->isEnabled());
    QVERIFY(!editItem(window, EditItem::SelectAll)->isEnabled());
    typeAtEnd(window, "some text");
    field(window)->selectAll();
    emit edit->aboutToShow();
    QVERIFY(editItem(window, EditItem::Cut)->isEnabled());
    QVERIFY(editItem(window, EditItem::Copy)->isEnabled());
    QVERIFY(editItem(window, EditItem::SelectAll)->isEnabled());
    editItem(window, EditItem::Copy)->trigger();
    emit edit->aboutToShow();
    QVERIFY(editItem(window, EditItem::Paste)->isEnabled());
    QCOMPARE(editItem(window, EditItem::Cut)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(
        control<QAction>(window, "mnuFileSaveAs")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
}

void TextWindowTest::menuKeysReachTheMenu()
{
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    mainFrame()->activateWindow();
    // Shortcuts are matched only in the active window, so the test waits for the frame to be
    // active and the field to have the focus before it sends the key.
    QVERIFY(QTest::qWaitForWindowActive(mainFrame()));
    mainFrame()->mdiArea()->setActiveSubWindow(window->subWindow());
    field(window)->setFocus();
    QTRY_VERIFY(field(window)->hasFocus());
    // The field needs some text: in an empty one select-all would select nothing, and the last
    // check would pass in either case.
    typeAtEnd(window, "x");
    driveDialogs({ { QString(), {} } });
    // Ctrl+A is "Save &As..." here, not the field's select-all.
    QTest::keyClick(field(window), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_dialogCaptions, QStringList { "Save Mail As" });
    QVERIFY(!field(window)->textCursor().hasSelection());
}

void TextWindowTest::helpKeyShowsTheTextWindowTopic()
{
    installHelpKey();
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    mainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainFrame()));
    mainFrame()->mdiArea()->setActiveSubWindow(window->subWindow());
    field(window)->setFocus();
    QTRY_VERIFY(field(window)->hasFocus());
    m_env->help.calls.clear();
    QTest::keyClick(field(window), Qt::Key_F1);
    QCOMPARE(m_env->help.calls, QStringList { "topic 100" });
    QCOMPARE(control<QMenu>(window, "mnuEdit")->property("helpContext").toInt(), 20);
}

void TextWindowTest::typingLimit()
{
    NewUntitledTextWindow();
    frmOldMail* window = textWindows().value(0);
    LimitedTextEdit* text = field(window);
    // One place is left below the limit of 32,768: "b" takes it, "c" is refused with the one beep.
    text->setPlainText(QString(32767, QLatin1Char('a')));
    typeAtEnd(window, "bc");
    QCOMPARE(text->textLength(), 32768);
    QCOMPARE(m_env->system.beeps, 1);

    // A file may bring more than the limit; all of it is shown, and it is edited like any
    // other text: shortened, changed, and made longer by typing and pasting.
    writeFile("big.txt", QByteArray(40000, 'z'));
    frmOldMail* big = openFile("big.txt");
    QVERIFY(big);
    LimitedTextEdit* bigText = field(big);
    QCOMPARE(bigText->textLength(), 40000);
    m_env->system.beeps = 0;
    // Past the limit nothing is refused, so no beep may come from here to the end. "q" makes
    // 40,001, and the two Backspaces after it leave 39,999.
    typeAtEnd(big, "q");
    QCOMPARE(bigText->textLength(), 40001);
    QTest::keyClick(bigText, Qt::Key_Backspace);
    QTest::keyClick(bigText, Qt::Key_Backspace);
    QCOMPARE(bigText->textLength(), 39999);
    // Two letters replace three selected ones: 39,999 - 3 + 2 = 39,998. The cursor then stands
    // behind "xy", where the paste puts its five characters: 40,003.
    QTextCursor cursor = bigText->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    bigText->setTextCursor(cursor);
    QTest::keyClicks(bigText, "xy");
    QCOMPARE(bigText->textLength(), 39998);
    QVERIFY(bigText->text().startsWith("xyz"));
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    bigText->paste();
    QCOMPARE(bigText->textLength(), 40003);
    QVERIFY(bigText->text().startsWith("xy12345z"));
    QCOMPARE(m_env->system.beeps, 0);
}

// A paste into a new text takes what fits and says how much did not; a file that is
// already past the limit takes the whole paste.
void TextWindowTest::pasteBeyondTheLimitSaysHowMuch()
{
    NewUntitledTextWindow();
    LimitedTextEdit* text = field(textWindows().value(0));
    // With 32,000 there, 768 of the 1,000 pasted characters fit and 232 are reported. The
    // clipboard keeps them for the second paste below: 40,000 + 1,000 = 41,000.
    text->setPlainText(QString(32000, QLatin1Char('a')));
    text->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QString(1000, QLatin1Char('p')));
    text->paste();
    QCOMPARE(text->textLength(), 32768);
    QCOMPARE(m_env->boxes.texts(),
        QStringList { "The text can hold at most 32,768 characters; 232 were not pasted." });

    m_env->boxes.clear();
    writeFile("big.txt", QByteArray(40000, 'z'));
    frmOldMail* big = openFile("big.txt");
    QVERIFY(big);
    field(big)->paste();
    QCOMPARE(field(big)->textLength(), 41000);
    QVERIFY(m_env->boxes.shown().isEmpty());
}

// Whether an opened file fills the box to its limit decides whether the limit holds:
// below it the box takes what the limit leaves, at it and past it any typing goes.
void TextWindowTest::openedTextAtTheLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lengthAfterTyping"); // after typing "abc" at the end
    QTest::addColumn<int>("beeps");
    QTest::newRow("one-below-the-limit") << 32767 << 32768 << 2;
    // An opened file that is exactly full is not held to the limit, so all three letters go in:
    // 32,768 + 3. A text that reached the same length by typing refuses more, see typingLimit().
    QTest::newRow("at-the-limit") << 32768 << 32771 << 0;
    QTest::newRow("past-the-limit") << 32769 << 32772 << 0;
}

void TextWindowTest::openedTextAtTheLimit()
{
    QFETCH(int, length);
    writeFile("limit.txt", QByteArray(length, 'z'));
    frmOldMail* window = openFile("limit.txt");
    QVERIFY(window);
    typeAtEnd(window, "abc");
    QTEST(field(window)->textLength(), "lengthAfterTyping");
    QTEST(m_env->system.beeps, "beeps");
}

void TextWindowTest::twentyMegabyteArchive()
{
    // An outgoing archive of about 20 MB: entries of a header and a few lines each.
    QByteArray archive;
    archive.reserve(21 * 1024 * 1024);
    int entry = 0;
    while (archive.size() < 20 * 1024 * 1024) {
        archive += "Date: 12/22/2026 11:42:05 AM\r\nTo: friend" + QByteArray::number(entry)
            + "@example.com\r\nSubject: Letter number " + QByteArray::number(entry) + "\r\n\r\n";
        for (int line = 0; line < 6; ++line)
            archive += "This is line " + QByteArray::number(line)
                + " of a letter in the archive, kept for later.\r\n";
        // An entry is eleven lines of some 500 bytes, so about 40,000 entries are made. The change
        // at the end of the test counts on the archive ending in two dashes, CR and LF.
        archive += "----------------------------------------------------------------------\r\n";
        ++entry;
    }
    writeFile("outgoing.txt", archive);

    QElapsedTimer timer;
    timer.start();
    frmOldMail* window = openFile("outgoing.txt");
    QVERIFY(window);
    const qint64 openMs = timer.restart();
    // The beginning shows at once; the events keep flowing while the rest comes in,
    // and the longest wait between two of them is what the user feels.
    QVERIFY(window->isLoading());
    // fileContent() has to give the whole file although the field is still being filled, so that
    // whoever asks for it now does not get a cut text.
    QCOMPARE(window->fileContent(), archive);
    qint64 longestPause = 0;
    QElapsedTimer pause;
    while (window->isLoading()) {
        pause.start();
        QCoreApplication::processEvents();
        longestPause = std::max(longestPause, pause.elapsed());
    }
    const qint64 loadedMs = timer.restart();
    QVERIFY(!window->info().Dirty);
    QVERIFY(field(window)->document()->blockCount() > 100000);
    QCOMPARE(window->fileContent(), archive);

    timer.restart();
    QScrollBar* bar = field(window)->verticalScrollBar();
    for (int step = 1; step <= 10; ++step) {
        bar->setValue(bar->maximum() * step / 10);
        // repaint() paints at once, where update() would wait for the event loop, so the painting
        // of each place is in the measured time.
        field(window)->viewport()->repaint();
    }
    const qint64 scrollMs = timer.restart();

    // A change at the end: the last two dashes become "PS!", so that the file also grows
    // by typing.
    QTextCursor cursor = field(window)->textCursor();
    // The text ends with a line end, so End is on the empty last line. One step back passes the
    // line end, two more with the anchor kept select the two dashes; "P" replaces them and "S!" is
    // added.
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousCharacter);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, 2);
    field(window)->setTextCursor(cursor);
    QTest::keyClicks(field(window), "PS!");
    const qint64 typeMs = timer.restart();
    QVERIFY(window->info().Dirty);
    QVERIFY(window->save());
    const qint64 saveMs = timer.restart();
    QByteArray expected = archive;
    // The last four bytes are two dashes, CR and LF, so the dashes start at size - 4. Two bytes
    // become three, and the file grows by one.
    expected.replace(expected.size() - 4, 2, "PS!");
    QCOMPARE(readFile("outgoing.txt"), expected);

    // The times are printed before they are checked, so that a run over a limit still shows all of
    // them.
    qInfo("20 MB archive (%lld bytes): first page %lld ms, rest loaded in %lld ms with the longest "
          "pause %lld ms, "
          "ten scroll steps %lld ms, typing %lld ms, save %lld ms",
        qint64(archive.size()), openMs, loadedMs, longestPause, scrollMs, typeMs, saveMs);
    QVERIFY2(openMs < 3000, "opening froze the window");
    QVERIFY2(longestPause < 1000, "loading froze the window");
    QVERIFY2(scrollMs < 5000, "scrolling froze the window");
    QVERIFY2(typeMs < 2000, "typing froze the window");
    QVERIFY2(saveMs < 10000, "saving froze the window");
}

// The tests use widgets, so a QApplication has to exist before this is called.
int runTextWindowTests(int argc, char** argv)
{
    TextWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textwindow.moc"

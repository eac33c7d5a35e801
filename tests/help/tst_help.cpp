// The help window over the help file the build made: every topic number of the
// windows, dialogs and menus opens its page, the contents, the keyword search,
// and the help window's own words when the file is missing.
#include "platform/HelpViewer.h"
#include "platform/ProgramFiles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <QWidget>

// Drives the help viewer through its public calls and checks the page, keywords and window that
// result. Qt Test runs initTestCase first, which sets the path the other slots read, then each
// remaining slot, once per row where a slot of the same name ending in _data supplies rows. Each
// test builds its own viewer, so no window or page carries over from one to the next. Tests that
// need real pages begin with REQUIRE_HELP_FILE and are skipped in a build without Qt Help, while
// those on the missing-file page, the access keys and the closing keys run in either build.
class HelpTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTopicOpensItsPage_data();
    void everyTopicOpensItsPage();
    void unknownTopicSaysSo();
    void contents();
    void contentsTitlesAreReadableWhole();
    void searchByPartialKeyword_data();
    void searchByPartialKeyword();
    void movedTogetherStillOpens();
    void missingHelpFileIsReportedInTheWindow_data();
    void missingHelpFileIsReportedInTheWindow();
    void quitClosesTheWindow();
    void usableFromAModalDialog();
    void accessKeysAreDistinct();
    void keysThatClose_data();
    void keysThatClose();

private:
    // Written once in initTestCase and only read afterwards; tests that need a changed or
    // incomplete help file work on a copy in a temporary folder.
    QString m_helpFile;
};

#ifdef POSTLYNE_NO_HELP_FILE
// A build without Qt Help makes no help file; only the window's own page is there to test.
#define REQUIRE_HELP_FILE() QSKIP("This build has no Qt Help; the help file was not made.")
#else
// The empty loop makes the macro one statement that takes a semicolon, as QSKIP does in the other
// build. QSKIP returns from the function it stands in, so the macro belongs directly in a test
// slot; in a helper it would leave only the helper.
#define REQUIRE_HELP_FILE()                                                                        \
    do {                                                                                           \
    } while (false)
#endif

void HelpTest::initTestCase()
{
    // QStringLiteral needs a string literal at compile time, so the build has to define this macro
    // as a quoted path, even when no help file is made.
    m_helpFile = QStringLiteral(POSTLYNE_HELP_FILE);
#ifndef POSTLYNE_NO_HELP_FILE
    // A failure in initTestCase makes Qt Test run none of the tests, so a help file that was not
    // built gives one clear message with its path instead of a failure in each test.
    QVERIFY2(QFile::exists(m_helpFile), qPrintable(m_helpFile));
#endif
}

// The heading column is text that must occur somewhere in the page, matched with case, and need
// not be the page's title. Column names and types must agree with the QFETCH lines of the test.
void HelpTest::everyTopicOpensItsPage_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    QTest::newRow("5-main-frame-and-contents") << 5 << "index.html"
                                               << "Postlyne! Help";
    QTest::newRow("10-file-menu") << 10 << "menu-file.html"
                                  << "File menu";
    QTest::newRow("20-edit-menu") << 20 << "menu-edit.html"
                                  << "Edit menu";
    QTest::newRow("30-mail-menu") << 30 << "menu-mail.html"
                                  << "Mail menu";
    QTest::newRow("40-window-menu") << 40 << "menu-window.html"
                                    << "Window menu";
    QTest::newRow("50-connect-menu") << 50 << "menu-connect.html"
                                     << "Connect to AOL menu";
    QTest::newRow("60-address-books-menu") << 60 << "menu-address.html"
                                           << "Address Books menu";
    QTest::newRow("80-read-window") << 80 << "read-window.html"
                                    << "Your Mail";
    QTest::newRow("90-write-window") << 90 << "write-window.html"
                                     << "Writing a letter";
    QTest::newRow("100-plain-text-window") << 100 << "text-window.html"
                                           << "plain-text window";
    QTest::newRow("110-address-chooser-and-new-list-name") << 110 << "address-chooser.html"
                                                           << "New Address List";
    QTest::newRow("120-address-editor") << 120 << "address-editor.html"
                                        << "Editing an address list";
    QTest::newRow("130-file-dialog-and-overwrite-prompt") << 130 << "file-dialog.html"
                                                          << "File Already Exists!";
    QTest::newRow("140-screen-name-dialog") << 140 << "screen-name.html"
                                            << "Please Enter Your Screen Name";
    QTest::newRow("150-on-line-panel") << 150 << "online-panel.html"
                                       << "Log Off";
    QTest::newRow("160-setup-dialog") << 160 << "setup.html"
                                      << "Setup Postlyne!";
    QTest::newRow("170-preferences-dialog") << 170 << "user-setup.html"
                                            << "Auto-Archiving";
}

void HelpTest::everyTopicOpensItsPage()
{
    REQUIRE_HELP_FILE();
    QFETCH(int, topic);
    QFETCH(QString, page);
    QFETCH(QString, heading);
    platform::HelpViewer viewer(m_helpFile);
    viewer.showTopic(topic);
    QVERIFY(viewer.helpFileOpened());
    QVERIFY(viewer.window()->isVisible());
    QCOMPARE(viewer.window()->windowTitle(), platform::HelpTitle);
    // Only the last part of the page's address is compared, so the folder or namespace the pages
    // are stored under does not matter here.
    QCOMPARE(viewer.currentPage().fileName(), page);
    QVERIFY2(
        viewer.currentPageText().contains(heading), qPrintable(viewer.currentPageText().left(200)));
}

void HelpTest::unknownTopicSaysSo()
{
    REQUIRE_HELP_FILE();
    platform::HelpViewer viewer(m_helpFile);
    // 999 must stay a number that no page uses; the message is expected to repeat it.
    viewer.showTopic(999);
    QVERIFY(viewer.currentPageText().contains(QStringLiteral("no page for topic 999")));
}

void HelpTest::contents()
{
    REQUIRE_HELP_FILE();
    platform::HelpViewer viewer(m_helpFile);
    viewer.showContents();
    QCOMPARE(viewer.currentPage().fileName(), QStringLiteral("index.html"));
    QVERIFY(viewer.currentPageText().contains(QStringLiteral("Contents")));
}

namespace {

// Every entry of the tree, expanded, depth first.
QModelIndexList allEntries(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    // Starts at the invalid root index and calls itself for the children of each entry, so a
    // parent comes just before its own subtree: A with children B and C, followed by D, gives A,
    // B, C, D. The indexes hold only while the model is unchanged, which is why callers build the
    // list afresh instead of keeping it.
    QModelIndexList entries;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex entry = model->index(row, 0, parent);
        entries << entry << allEntries(model, entry);
    }
    return entries;
}

} // namespace

// At the window's size every title of the contents is shown whole; in a pane made too
// narrow for one, its tool tip gives it whole.
void HelpTest::contentsTitlesAreReadableWhole()
{
    REQUIRE_HELP_FILE();
    platform::HelpViewer viewer(m_helpFile);
    viewer.showContents();
    QVERIFY(QTest::qWaitForWindowExposed(viewer.window()));
    QTreeView* tree = viewer.window()->findChild<QTreeView*>();
    QVERIFY(tree);
    // The contents may be filled in after the window shows, so both checks wait. The second counts
    // nested entries too, so a tree with only its top level loaded does not pass for complete.
    QTRY_VERIFY(tree->model()->rowCount() > 0);
    QTRY_VERIFY(allEntries(tree->model()).size() > 20);
    // QTreeView makes sizeHintForColumn protected, while its base class has it public, hence the
    // call through a base pointer.
    const QAbstractItemView* view = tree;
    QTRY_VERIFY(tree->viewport()->width() >= view->sizeHintForColumn(0));
    QString longest;
    for (const QModelIndex& entry : allEntries(tree->model())) {
        const QString title = entry.data().toString();
        const QRect shown = tree->visualRect(entry);
        // The left edge includes the entry's indentation but the size hint does not, so the sum is
        // where the title ends: an entry starting at 40 with a hint of 150 needs a viewport at
        // least 190 wide.
        QVERIFY2(shown.left() + tree->sizeHintForIndex(entry).width() <= tree->viewport()->width(),
            qPrintable(title));
        if (title.size() > longest.size())
            longest = title;
    }
    // The title must be long enough to be cut off in the narrow pane below, or the tool tip check
    // would prove nothing.
    QVERIFY(longest.size() > 25);

    auto* splitter = viewer.window()->findChild<QSplitter*>();
    QVERIFY(splitter);
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    // Passing the old total leaves the splitter's overall width alone. A size of 1 shrinks the
    // pane to the least it accepts, whereas 0 would hide it.
    splitter->setSizes({ 1, total - 1 });
    QTRY_VERIFY(tree->viewport()->width() < view->sizeHintForColumn(0));
    QModelIndex cut;
    for (const QModelIndex& entry : allEntries(tree->model()))
        if (entry.data().toString() == longest)
            cut = entry;
    // An entry outside the visible part has a rectangle outside the viewport, where a tool tip
    // request would not find it, so it is scrolled into view before its position is taken.
    tree->scrollTo(cut);
    const QPoint at = tree->visualRect(cut).center();
    // The event carries the point twice: in viewport coordinates to find the entry, and in screen
    // coordinates to place the tip. It goes to the viewport because item views receive their mouse
    // and help events there.
    QHelpEvent ask(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &ask);
    QTRY_COMPARE(QToolTip::text(), longest);
}

// Each key is a fragment to be found anywhere in a keyword, whatever its case. The empty key
// stands for no filter.
void HelpTest::searchByPartialKeyword_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mustShow");
    QTest::newRow("part-of-a-word") << "addr"
                                    << "address lists, editing";
    QTest::newRow("case-does-not-matter") << "LOG OFF"
                                          << "Log Off";
    QTest::newRow("a-message") << "has changed"
                               << "This file has changed, do you want to save the changes?";
    QTest::newRow("empty-key-whole-index") << ""
                                           << "Your Mail";
}

void HelpTest::searchByPartialKeyword()
{
    REQUIRE_HELP_FILE();
    QFETCH(QString, key);
    QFETCH(QString, mustShow);
    platform::HelpViewer viewer(m_helpFile);
    viewer.searchKeyword(key);
    QTRY_VERIFY(viewer.visibleKeywords().contains(mustShow));
    const QStringList shown = viewer.visibleKeywords();
    // Checks that nothing unrelated is left in the list. An empty key is contained in any word, so
    // for that row the loop proves nothing and the count below does the work.
    for (const QString& word : shown)
        QVERIFY2(word.contains(key, Qt::CaseInsensitive), qPrintable(word));
    if (key.isEmpty())
        QVERIFY(shown.size() > 80);
}

void HelpTest::movedTogetherStillOpens()
{
    REQUIRE_HELP_FILE();
    // Installed elsewhere, the collection finds its pages beside itself.
    QTemporaryDir dir;
    const QString source = QFileInfo(m_helpFile).absolutePath();
    QVERIFY(QFile::copy(m_helpFile, dir.filePath("ply.hlp")));
    // The collection and its pages are two files and both must move; a collection alone is the
    // case that the missing-file test expects to be reported.
    QVERIFY(QFile::copy(source + "/ply.qch", dir.filePath("ply.qch")));
    // Declared after the temporary folder, so the viewer is destroyed first and is finished with
    // the files before the folder is removed.
    platform::HelpViewer viewer(dir.filePath("ply.hlp"));
    viewer.showTopic(100);
    QVERIFY(viewer.helpFileOpened());
    QCOMPARE(viewer.currentPage().fileName(), QStringLiteral("text-window.html"));
}

// With collectionThere, ply.hlp is copied without ply.qch, so the file exists but has no pages.
// With programsOwnSearch, the path comes from the viewer's default instead of the temporary
// folder.
void HelpTest::missingHelpFileIsReportedInTheWindow_data()
{
    QTest::addColumn<bool>("collectionThere");
    QTest::addColumn<bool>("programsOwnSearch");
    QTest::newRow("no-help-file") << false << false;
    QTest::newRow("help-file-without-its-pages") << true << false;
    // An installed copy looks beside the program and then in the installation's folders;
    // the page must name each of them, not only the first.
    QTest::newRow("missing-from-every-folder-the-program-searches") << false << true;
}

void HelpTest::missingHelpFileIsReportedInTheWindow()
{
    QFETCH(bool, collectionThere);
    QFETCH(bool, programsOwnSearch);
    QTemporaryDir dir;
    // In a build that made no help file there is nothing to copy, and this row then checks the
    // same as the first.
    if (collectionThere && QFile::exists(m_helpFile))
        QVERIFY(QFile::copy(m_helpFile, dir.filePath("ply.hlp")));
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    // Points the data folders into the temporary folder, so that a copy installed in the usual
    // places is not found. This has to come before the search list and the default path are worked
    // out below.
    qputenv("XDG_DATA_HOME", dir.filePath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", dir.filePath("system").toUtf8());
    const QStringList searched = programFileDirectories(platform::ProgramFileKind::Data);
    const QString helpFile
        = programsOwnSearch ? platform::HelpViewer::defaultHelpFile() : dir.filePath("ply.hlp");
    platform::HelpViewer viewer(helpFile);
    viewer.showTopic(90);
    const QString text = viewer.currentPageText();
    // Restored before the first check that follows, since a failed check or a skip returns at once
    // and would leave the changed folders to later tests.
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
    // The program's own folder is searched as well and the variables do not move it, so a help
    // file can still turn up there.
    if (programsOwnSearch && QFile::exists(helpFile))
        QSKIP("A help file lies in one of the folders that the program searches.");

    QVERIFY(!viewer.helpFileOpened());
    QVERIFY(viewer.window()->isVisible());
    QVERIFY2(text.contains(QStringLiteral("Postlyne could not open its help file ply.hlp")),
        qPrintable(text));
    // Every folder it was looked for in, in the order of the search.
    const QStringList named = programsOwnSearch ? searched : QStringList { dir.path() };
    qsizetype from = 0;
    for (const QString& folder : named) {
        // Each search starts where the last match ended, which enforces the order: a folder found
        // at 40 with 10 characters makes the next search begin at 50. Changing separators keeps
        // the length, so folder.size() fits the converted text too.
        const qsizetype at = text.indexOf(QDir::toNativeSeparators(folder), from);
        QVERIFY2(at >= 0, qPrintable(folder + QStringLiteral(" is not named in order: ") + text));
        from = at + folder.size();
    }
    QCOMPARE(text.contains(QStringLiteral("beside the program")), programsOwnSearch);
    if (programsOwnSearch) {
        QCOMPARE(searched.first(), QCoreApplication::applicationDirPath());
        // The system folder set through XDG_DATA_DIRS must appear with the program's subfolder
        // added, which shows that the list was made from the changed variables.
        QVERIFY(searched.contains(dir.filePath("system/postlyne")));
    }
    // Every other request keeps the same page and nothing fails.
    viewer.searchKeyword(QStringLiteral("mail"));
    viewer.showContents();
    QVERIFY(viewer.currentPageText().contains(QStringLiteral("could not open")));
}

void HelpTest::quitClosesTheWindow()
{
    REQUIRE_HELP_FILE();
    platform::HelpViewer viewer(m_helpFile);
    viewer.showTopic(5);
    QVERIFY(viewer.window());
    viewer.quit();
    // After quit the viewer has no window, so a pointer taken from window() earlier must not be
    // used again. The viewer itself stays usable, and the next request makes a window anew.
    QVERIFY(viewer.window() == nullptr);
    viewer.showTopic(10);
    QCOMPARE(viewer.currentPage().fileName(), QStringLiteral("menu-file.html"));
}

void HelpTest::usableFromAModalDialog()
{
    // F1 in a modal dialog (the address list chooser, the file dialog, ...) opens help
    // while the dialog still blocks every other window: the help window must take the
    // user's clicks all the same, or the user can neither read on nor close it.
    REQUIRE_HELP_FILE();
    platform::HelpViewer viewer(m_helpFile);
    QDialog dialog;
    // Modality has to be set before the dialog is shown; Qt does not apply a change to a window
    // that is already visible.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    viewer.showTopic(110);
    QWidget* help = viewer.window();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QCOMPARE(viewer.currentPage().fileName(), QStringLiteral("address-chooser.html"));
    QPushButton* contents = nullptr;
    // The button is found by its exact caption, access key mark included, so a new caption or key
    // in the window must be followed here.
    for (QPushButton* b : help->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("C&ontents"))
            contents = b;
    QVERIFY(contents);
    // Clicked through the window system, as the user clicks, so that a window the
    // dialog blocks drops the click.
    const auto clickContents = [help, contents] {
        // The click is sent to the native window, not to the button, so the button's centre is
        // converted to the window's coordinates. The native handle is looked up at each click, but
        // the widget and button are captured once and must outlive both clicks.
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
            contents->mapTo(help, contents->rect().center()));
    };
    clickContents();
    QTRY_COMPARE(viewer.currentPage().fileName(), QStringLiteral("index.html"));

    // Asked for again once the dialog has gone, the window stands on its own.
    dialog.close();
    viewer.showTopic(80);
    QCOMPARE(viewer.currentPage().fileName(), QStringLiteral("read-window.html"));
    clickContents();
    QTRY_COMPARE(viewer.currentPage().fileName(), QStringLiteral("index.html"));
}

namespace {

// The access key of a caption ("C&lose" -> 'L'), or a null character when it has none.
QChar accessKey(const QString& caption)
{
    // A doubled ampersand is a literal one, so the search resumes two characters on: in "Save &&
    // E&xit" the pair at 5 is skipped and the mark at 9 gives 'X'. A lone ampersand at the end has
    // no character after it and ends the loop. The upper case makes "&l" and "&L" count as the
    // same key.
    for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size();
         i = caption.indexOf(u'&', i + 2)) {
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
    }
    return QChar();
}

} // namespace

void HelpTest::accessKeysAreDistinct()
{
    platform::HelpViewer viewer(m_helpFile);
    viewer.showTopic(5);
    QStringList captions;
    for (QAbstractButton* button : viewer.window()->findChildren<QAbstractButton*>())
        captions << button->text();
    for (QLabel* label : viewer.window()->findChildren<QLabel*>())
        captions << label->text();
    // Tab captions belong to the bar and are not child widgets with text, so they are read tab by
    // tab.
    for (QTabBar* tabs : viewer.window()->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
    QMap<QChar, QString> seen;
    for (const QString& caption : captions) {
        const QChar key = accessKey(caption);
        // Captions without an access key are left out, or two of them would count as sharing the
        // null character.
        if (key.isNull())
            continue;
        QVERIFY2(!seen.contains(key),
            qPrintable(QStringLiteral("%1 and %2 share Alt+%3").arg(seen[key], caption, key)));
        seen.insert(key, caption);
    }
    // Proves that captions were really collected, as an empty list would pass the loop, and that
    // the key which keysThatClose presses with Alt is present.
    QVERIFY(seen.contains(u'L'));
}

// Keys and modifiers travel as plain integers and are cast back to Qt's types when the key is
// pressed.
void HelpTest::keysThatClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("alt-l-close") << int(Qt::Key_L) << int(Qt::AltModifier) << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << true;
    QTest::newRow("alt-c-is-the-contents-tab") << int(Qt::Key_C) << int(Qt::AltModifier) << false;
}

void HelpTest::keysThatClose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    platform::HelpViewer viewer(m_helpFile);
    // A keyword search brings up the second tab, so that Alt+C has a visible effect when it goes
    // back to the first.
    viewer.searchKeyword(QStringLiteral("mail"));
    QWidget* help = viewer.window();
    // Until the window is active, focusWidget() may be null or belong elsewhere, and the window's
    // shortcuts do not fire.
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTabWidget* tabs = help->findChild<QTabWidget*>();
    QVERIFY(tabs);
    QCOMPARE(tabs->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (closes) {
        // A button's access key clicks it the way the mouse does, a moment later.
        QTRY_VERIFY(!help->isVisible());
    } else {
        // Checked without waiting, so the tab has to change while the key press is being handled.
        // The window must also stay open: C is the first letter of the Close caption but not its
        // access key.
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(help->isVisible());
    }
}

// Makes a QApplication, which widgets need, and runs the slots. The moc file is included below
// because a Q_OBJECT class defined in a source file needs its generated code in the same unit.
QTEST_MAIN(HelpTest)
#include "tst_help.moc"

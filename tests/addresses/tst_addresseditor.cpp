// The list chooser and the list editor in their three modes, driven as a user
// would: typing, clicking entries and buttons, answering the message boxes.
#include "../common/Controls.h"
#include "Fixture.h"

#include "windows/dialogs/ADDRESSB.h"
#include "windows/dialogs/ADDRESSE.h"
#include "windows/frame/Commands.h"
#include "windows/frame/MDIWAOLM.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"
#include "windows/read/FRMMAIL.h"

#include "store/Incoming.h"
#include "store/Queue.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using Mode = addresses::AddressListMode;

// Lets the enum be a column type, so that rows can carry a mode and QFETCH can read it back.
Q_DECLARE_METATYPE(addresses::AddressListMode)

namespace {

// A write window's recipient fields as the editor's use mode sees them.
class FakeRecipients : public store::AddressFields {
public:
    QString to() const override { return m_to; }
    QString cc() const override { return m_cc; }
    void setTo(const QString& text) override { m_to = text; }
    void setCC(const QString& text) override { m_cc = text; }
    // Public, so that a test can preset the fields and read them back without going through the
    // interface the editor uses.
    QString m_to, m_cc;
};

// Deferred deletes are sent explicitly because processEvents() alone need not deliver them. Checks
// that a closed editor's QPointer is null depend on this call; the second line then handles what
// the deletion left in the queue.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The second value of the list is left empty, so the editor has just the name to go by: "friends"
// is expected to load friends.adr. The editor is returned in a QPointer because it deletes itself
// on closing, and a plain pointer would then dangle.
QPointer<windows::Addresses> openEditor(Mode mode, const QString& listName)
{
    auto* editor = new windows::Addresses(mode, { listName, QString() });
    editor->show();
    QCoreApplication::processEvents();
    return editor;
}

// Sends a real click to the middle of the row, so that selection follows the list's own mouse
// rules: a plain click replaces the selection, Ctrl toggles one row. The rectangle is in viewport
// coordinates, hence the viewport as target. The row must exist.
void clickRow(windows::Addresses* editor, int row, Qt::KeyboardModifiers modifiers = {})
{
    QListWidget* list = control<QListWidget>(editor, "lstAddresses");
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Runs one event of the editor's tables on `editor`.
void runEvent(windows::Addresses* editor, const QString& event)
{
    // An event is "verb" or "verb:argument": "ctrl:2" gives "ctrl" and "2", while "add" gives an
    // empty argument. The argument runs to the end of the string, so further colons stay in it.
    const QString verb = event.section(QLatin1Char(':'), 0, 0);
    const QString argument = event.section(QLatin1Char(':'), 1);
    if (verb == QLatin1String("type")) {
        // Typing replaces what the box holds, such as an entry that "edit" has put there. "type:"
        // therefore just empties the box.
        control<QLineEdit>(editor, "txtAddress")->clear();
        QTest::keyClicks(control<QLineEdit>(editor, "txtAddress"), argument);
    } else if (verb == QLatin1String("pick")) {
        clickRow(editor, argument.toInt());
    } else if (verb == QLatin1String("ctrl")) {
        clickRow(editor, argument.toInt(), Qt::ControlModifier);
    } else if (verb == QLatin1String("double")) {
        QListWidget* list = control<QListWidget>(editor, "lstAddresses");
        const QRect rect = list->visualItemRect(list->item(argument.toInt()));
        // The first click picks the row, as a user's would, before the double click arrives on it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    } else if (verb == QLatin1String("add")) {
        control(editor, "cmdAdd")->click();
    } else if (verb == QLatin1String("edit")) {
        control(editor, "cmdEditName")->click();
    } else if (verb == QLatin1String("delete")) {
        control(editor, "cmdDelete")->click();
    } else if (verb == QLatin1String("selectall")) {
        control(editor, "cmdSelectAll")->click();
    } else if (verb == QLatin1String("ok")) {
        control(editor, "cmdOkay")->click();
    } else if (verb == QLatin1String("cancel")) {
        control(editor, "cmdCancel")->click();
    } else if (verb == QLatin1String("enter")) {
        QTest::keyClick(control<QLineEdit>(editor, "txtAddress"), Qt::Key_Return);
    } else {
        // QFAIL returns from this helper alone: the test is marked as failed, but its loop goes on
        // with the next event.
        QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }
    // Queued signals and repaints run before the next event. A closed editor may still exist after
    // this, so the tests call settle() before they check that it is gone.
    QCoreApplication::processEvents();
}

} // namespace

// A slot ending in _data supplies the rows for the slot it is named after, which then runs once
// per row. Each test builds its own AddressFixture before opening any window, because its
// constructor resets the settings and mail state and points the archive path at a new directory.
class AddressEditorTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void modeControls_data();
    void modeControls();
    void defaultButtonFollowsTheBox();
    void events_data();
    void events();
    void newListReplacesSameNameInOtherCase();
    void useMode_data();
    void useMode();
    void addSenderTakesTheReadWindowsSender();
    void useModeAfterTheLetterWasClosed();
    void newAddressList_data();
    void newAddressList();
    void setMenu_data();
    void setMenu();
    void chooser_data();
    void chooser();
    void editAddressListOpensTheChosenList();
    void helpKeys();
};

// Runs after each row, when the test's local objects are already gone. Rows that end with the
// editor open rely on it: a leftover editor would be found by the next test through
// addressEditor().
void AddressEditorTest::cleanup()
{
    if (windows::Addresses* editor = windows::addressEditor())
        delete editor;
    settle();
    // A driver may hold references to locals of the test that installed it, so it must not outlast
    // that test.
    windows::setModalDriver({});
}

void AddressEditorTest::modeControls_data()
{
    QTest::addColumn<Mode>("mode");
    // The highest index of the incoming letters: -1 when there are none, 0 for a single one.
    QTest::addColumn<int>("incomingUpper");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<bool>("editAddDeleteShown");
    QTest::addColumn<QString>("selectAllCaption"); // "" when hidden
    QTest::addColumn<QString>("focus");
    QTest::newRow("new-without-incoming") << Mode::New << -1 << true << true << ""
                                          << "txtAddress";
    QTest::newRow("new-with-incoming") << Mode::New << 0 << true << true << "Add &Sender"
                                       << "txtAddress";
    QTest::newRow("edit-without-incoming") << Mode::Edit << -1 << true << true << ""
                                           << "txtAddress";
    QTest::newRow("edit-with-incoming") << Mode::Edit << 2 << true << true << "Add &Sender"
                                        << "txtAddress";
    // An incoming letter is present here too, yet the button offers to select all: in use mode the
    // caption does not depend on the mail.
    QTest::newRow("use") << Mode::Use << 0 << false << false << "&Select All"
                         << "lstAddresses";
}

void AddressEditorTest::modeControls()
{
    QFETCH(Mode, mode);
    QFETCH(int, incomingUpper);
    QFETCH(bool, boxShown);
    QFETCH(bool, editAddDeleteShown);
    QFETCH(QString, selectAllCaption);
    QFETCH(QString, focus);
    AddressFixture fx;
    fx.writeFile("friends.adr", "bob\r\nann\r\n");
    // Set after the fixture, whose constructor resets the mail state, and before the editor opens,
    // since the button's caption is checked right after that.
    store::Batch.IncomingUpper = incomingUpper;
    QVERIFY(!windows::addressEditor());
    QPointer<windows::Addresses> editor = openEditor(mode, "friends");
    QCOMPARE(windows::addressEditor(), editor.data());
    QCOMPARE(editor->windowTitle(), QStringLiteral("friends"));
    QVERIFY(editor->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(control<QLineEdit>(editor, "txtAddress")->isVisible(), boxShown);
    QCOMPARE(control<QLabel>(editor, "lblAddresses")->isVisible(), boxShown);
    QCOMPARE(control(editor, "cmdEditName")->isVisible(), editAddDeleteShown);
    QCOMPARE(control(editor, "cmdAdd")->isVisible(), editAddDeleteShown);
    QCOMPARE(control(editor, "cmdDelete")->isVisible(), editAddDeleteShown);
    // Nothing is picked yet at opening, so there is no entry to edit, even in the modes that load
    // some.
    QVERIFY(!control(editor, "cmdEditName")->isEnabled());
    QCOMPARE(control(editor, "cmdSelectAll")->isVisible(), !selectAllCaption.isEmpty());
    if (!selectAllCaption.isEmpty())
        QCOMPARE(control(editor, "cmdSelectAll")->text(), selectAllCaption);
    // Focus arrives only after the window system has activated the window, so the comparison is
    // retried for a while. Until then there may be no focus widget at all, which counts as an
    // empty name.
    QTRY_COMPARE(
        (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()),
        focus);
    // The file holds bob before ann. Edit and use mode show the entries sorted, while a new list
    // starts empty although a file of that name exists.
    QCOMPARE(
        editor->entries(), mode == Mode::New ? QStringList {} : (QStringList { "ann", "bob" }));
    control(editor, "cmdCancel")->click();
    settle();
    // Closing must both destroy the editor and clear the pointer behind addressEditor(), or the
    // next one would count as already open.
    QVERIFY(editor.isNull());
    QVERIFY(!windows::addressEditor());
}

// Follows the default button through one round: OK while the box is empty, Add once it holds text,
// and OK again after adding has emptied it. This is what lets Enter serve for both adding and
// finishing.
void AddressEditorTest::defaultButtonFollowsTheBox()
{
    AddressFixture fx;
    QPointer<windows::Addresses> editor = openEditor(Mode::New, "friends");
    QVERIFY(control(editor, "cmdOkay")->isDefault());
    QTest::keyClicks(control<QLineEdit>(editor, "txtAddress"), "ann@x");
    QVERIFY(control(editor, "cmdAdd")->isDefault());
    QVERIFY(!control(editor, "cmdOkay")->isDefault());
    // Enter in the box now adds the address rather than closing the editor.
    QTest::keyClick(control<QLineEdit>(editor, "txtAddress"), Qt::Key_Return);
    // The editor would be closed by now if Enter had reached OK; the checks below tell the two
    // apart.
    QCoreApplication::processEvents();
    QVERIFY(!editor.isNull());
    QCOMPARE(editor->entries(), QStringList { "ann@x" });
    QVERIFY(control<QLineEdit>(editor, "txtAddress")->text().isEmpty());
    QVERIFY(control(editor, "cmdOkay")->isDefault());
}

// Each row starts from a file, plays events and states what must be left. For rows that close the
// editor, entriesAfter is an unused empty list.
void AddressEditorTest::events_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QByteArray>("fileBefore"); // friends.adr; empty: no file
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("answer"); // for the delete question
    QTest::addColumn<QStringList>("entriesAfter"); // while the editor is still open
    QTest::addColumn<bool>("openAfter");
    QTest::addColumn<QByteArray>("fileAfter"); // "<none>": no file
    QTest::addColumn<QStringList>("messages");

    // A marker of its own, because an empty byte array would also match a file that exists but has
    // no content.
    const QByteArray none("<none>");
    // Already in sorted order, so it serves both as the unchanged file and as the expected result
    // of adding the same three names in another order.
    const QByteArray abc("ann\r\nbob\r\ncy\r\n");
    const QStringList noMessages;
    const QStringList deleteQuestion { "Do you want to delete this address list?" };

    // The names are added as cy, ann, bob and must reach the file as ann, bob, cy.
    QTest::newRow("new-add-three-then-ok-writes-sorted")
        << Mode::New << QByteArray()
        << QStringList { "type:cy", "add", "type:ann", "add", "type:bob", "add", "ok" } << ""
        << QStringList {} << false << abc << noMessages;
    // Just one of the three "add" events has text to take: the first comes before any typing, and
    // the last finds the box emptied by the one before it.
    QTest::newRow("new-empty-box-adds-nothing")
        << Mode::New << QByteArray() << QStringList { "add", "type:ann", "add", "add" } << ""
        << QStringList { "ann" } << true << none << noMessages;
    // A new list without entries is neither written nor asked about; OK simply does not close the
    // editor. Compare the edit rows below, where OK on an emptied list asks whether to delete it.
    QTest::newRow("new-empty-list-ok-stays-open")
        << Mode::New << QByteArray() << QStringList { "ok" } << "" << QStringList {} << true << none
        << noMessages;
    // The old entry is never loaded in this mode, so old@x is gone from the file and zed is alone
    // in it.
    QTest::newRow("new-name-of-existing-list-replaces-it")
        << Mode::New << QByteArray("old@x\r\n") << QStringList { "type:zed", "add", "ok" } << ""
        << QStringList {} << false << QByteArray("zed\r\n") << noMessages;
    QTest::newRow("new-cancel-writes-nothing")
        << Mode::New << QByteArray() << QStringList { "type:ann", "add", "cancel" } << ""
        << QStringList {} << false << none << noMessages;
    // Row 1 is bob. "edit" marks it for replacement, so the next "add" puts aaron in its place
    // instead of adding a fourth entry, and the list is sorted again. The file keeps its old
    // content because OK was not pressed.
    QTest::newRow("edit-replace-entry-keeps-order")
        << Mode::Edit << abc << QStringList { "pick:1", "edit", "type:aaron", "add" } << ""
        << QStringList { "aaron", "ann", "cy" } << true << abc << noMessages;
    QTest::newRow("edit-replace-then-ok-writes")
        << Mode::Edit << abc << QStringList { "pick:2", "edit", "type:dan", "add", "ok" } << ""
        << QStringList {} << false << QByteArray("ann\r\nbob\r\ndan\r\n") << noMessages;
    // The entry marked for replacement, bob, is deleted before "add" comes. There is nothing left
    // to replace, so dan must be added as a new entry and must not overwrite ann or cy.
    QTest::newRow("edit-replace-after-the-entry-was-deleted-adds")
        << Mode::Edit << abc << QStringList { "pick:1", "edit", "delete", "type:dan", "add" } << ""
        << QStringList { "ann", "cy", "dan" } << true << abc << noMessages;
    // An empty box must not replace ann with an empty entry: the list stays at three.
    QTest::newRow("edit-replace-with-empty-box-keeps-entry")
        << Mode::Edit << abc << QStringList { "pick:0", "edit", "type:", "add" } << ""
        << QStringList { "ann", "bob", "cy" } << true << abc << noMessages;
    // Deleting ann leaves no entry current, even though bob moves up into row 0. "edit" must not
    // act on that row.
    QTest::newRow("edit-without-current-entry-does-nothing")
        << Mode::Edit << abc << QStringList { "pick:0", "delete", "edit" } << ""
        << QStringList { "bob", "cy" } << true << abc << noMessages;
    // Rows 0 and 2 are selected together, so one "delete" removes ann and cy and leaves bob.
    QTest::newRow("edit-delete-two-of-three")
        << Mode::Edit << abc << QStringList { "pick:0", "ctrl:2", "delete", "ok" } << ""
        << QStringList {} << false << QByteArray("bob\r\n") << noMessages;
    // This row and the next two empty the list and press OK, which asks the question once. Yes
    // removes the file; No and Cancel both leave it as it was. The editor closes after each of the
    // three answers.
    QTest::newRow("edit-empty-list-yes-deletes-file")
        << Mode::Edit << abc << QStringList { "pick:0", "ctrl:1", "ctrl:2", "delete", "ok" }
        << "Yes" << QStringList {} << false << none << deleteQuestion;
    QTest::newRow("edit-empty-list-no-keeps-file")
        << Mode::Edit << abc << QStringList { "pick:0", "ctrl:1", "ctrl:2", "delete", "ok" } << "No"
        << QStringList {} << false << abc << deleteQuestion;
    QTest::newRow("edit-empty-list-cancel-keeps-file")
        << Mode::Edit << abc << QStringList { "pick:0", "ctrl:1", "ctrl:2", "delete", "ok" }
        << "Cancel" << QStringList {} << false << abc << deleteQuestion;
    // The double click on row 0 stands for OK and nothing more: all four entries are written,
    // including dan, which was added just before.
    QTest::newRow("edit-double-click-is-ok")
        << Mode::Edit << abc << QStringList { "type:dan", "add", "double:0" } << ""
        << QStringList {} << false << QByteArray("ann\r\nbob\r\ncy\r\ndan\r\n") << noMessages;
    QTest::newRow("edit-cancel-keeps-file")
        << Mode::Edit << abc << QStringList { "pick:0", "delete", "cancel" } << "" << QStringList {}
        << false << abc << noMessages;
    // A blank line between two addresses is kept as an entry with empty text, and it sorts before
    // the others. No event is played, so this row checks loading alone.
    QTest::newRow("edit-empty-lines-become-entries")
        << Mode::Edit << QByteArray("bob\r\n\r\nann\r\n") << QStringList {} << ""
        << QStringList { "", "ann", "bob" } << true << QByteArray("bob\r\n\r\nann\r\n")
        << noMessages;
    // Without a selection there is nothing to hand over, so OK leaves the editor open and shows no
    // message.
    QTest::newRow("use-nothing-selected-ok-stays-open")
        << Mode::Use << abc << QStringList { "ok" } << "" << QStringList { "ann", "bob", "cy" }
        << true << abc << noMessages;
}

void AddressEditorTest::events()
{
    QFETCH(Mode, mode);
    QFETCH(QByteArray, fileBefore);
    QFETCH(QStringList, events);
    QFETCH(QString, answer);
    QFETCH(QStringList, entriesAfter);
    QFETCH(bool, openAfter);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QStringList, messages);
    AddressFixture fx;
    if (!fileBefore.isEmpty())
        fx.writeFile("friends.adr", fileBefore);
    // The reply is scripted before the editor opens, since the message box is answered while "ok"
    // is being run. Rows without a reply expect no box, and one that did appear would show up in
    // the comparison of texts below.
    if (answer == QLatin1String("Yes"))
        fx.boxes.script({ platform::Answer::Yes });
    else if (answer == QLatin1String("No"))
        fx.boxes.script({ platform::Answer::No });
    else if (answer == QLatin1String("Cancel"))
        fx.boxes.script({ platform::Answer::Cancel });
    FakeRecipients target;

    QPointer<windows::Addresses> editor = openEditor(mode, "friends");
    // Set in each mode, though only use mode has addresses to hand over.
    editor->setTarget(&target);
    for (const QString& event : std::as_const(events)) {
        // Stops with the name of the event if an earlier one has already destroyed the editor,
        // instead of running on through a null pointer.
        QVERIFY2(!editor.isNull(), qPrintable(event));
        runEvent(editor, event);
    }
    // The editor deletes itself with a delay, so both checks below would be too early without
    // this.
    settle();
    QCOMPARE(!editor.isNull(), openAfter);
    QCOMPARE(windows::addressEditor() != nullptr, openAfter);
    if (openAfter)
        QCOMPARE(editor->entries(), entriesAfter);
    // A missing file is turned into the marker, so that one comparison covers both the content and
    // the existence of the file.
    QCOMPARE(fx.fileExists("friends.adr") ? fx.readFile("friends.adr") : QByteArray("<none>"),
        fileAfter);
    QCOMPARE(fx.boxes.texts(), messages);
    if (!messages.isEmpty()) {
        const platform::MessageBox& box = fx.boxes.shown().first();
        QCOMPARE(box.title, config::MsgTitle);
        QCOMPARE(box.icon, platform::Icon::Question);
        QCOMPARE(box.buttons, platform::Buttons::YesNoCancel);
    }
}

// List names are matched without regard to case. Saving "friends" must write into the existing
// Friends.ADR under its old spelling and create no second file beside it. The last check relies on
// a file system where the two spellings are different files.
void AddressEditorTest::newListReplacesSameNameInOtherCase()
{
    AddressFixture fx;
    fx.writeFile("Friends.ADR", "old\r\n");
    QPointer<windows::Addresses> editor = openEditor(Mode::New, "friends");
    runEvent(editor, "type:new@x");
    runEvent(editor, "add");
    runEvent(editor, "ok");
    settle();
    QVERIFY(editor.isNull());
    QCOMPARE(fx.readFile("Friends.ADR"), QByteArray("new@x\r\n"));
    QVERIFY(!fx.fileExists("friends.adr"));
}

// The row numbers in the events refer to the sorted list: with the standard file 0 is ann, 1 is
// bob and 2 is cy, whatever their order in the file.
void AddressEditorTest::useMode_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("cc");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("toAfter");
    QTest::addColumn<QString>("ccAfter");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QStringList>("list"); // the list file's entries; empty for cy, ann, bob

    // The picks are appended to the address already in To, joined by commas without spaces.
    QTest::newRow("three-picked-to-holds-one")
        << "x@y"
        << "" << QStringList { "pick:0", "ctrl:1", "ctrl:2", "ok" } << "x@y,ann,bob,cy"
        << ""
        << "ann,bob,cy" << QStringList();
    // cy is clicked before ann, but the result is "ann,cy": the order comes from the list and not
    // from the clicks. An empty To gets no leading comma.
    QTest::newRow("two-picked-empty-to")
        << ""
        << "" << QStringList { "pick:2", "ctrl:0", "ok" } << "ann,cy"
        << ""
        << "ann,cy" << QStringList();
    QTest::newRow("select-all") << ""
                                << "" << QStringList { "selectall", "ok" } << "ann,bob,cy"
                                << ""
                                << "ann,bob,cy" << QStringList();
    // Row 1 is bob. One double click both picks it and closes the editor, so no "ok" follows.
    QTest::newRow("double-click-picks-and-closes") << "a@b"
                                                   << "" << QStringList { "double:1" } << "a@b,bob"
                                                   << ""
                                                   << "bob" << QStringList();

    // 23 addresses of ten characters already in To (252 characters): a short pick makes
    // To longer than 256, but the splitter runs only for a pick of more than 256.
    QStringList held;
    for (int i = 0; i < 23; ++i)
        held.append(QStringLiteral("addr%1@x.y").arg(i, 2, 10, QLatin1Char('0')));
    const QString longTo = held.join(QLatin1Char(','));
    // ",ann,bob" brings To to 260 characters, yet CC stays at c@c: the length that counts is that
    // of the pick, here 7.
    QTest::newRow("long-to-short-pick-is-not-split")
        << longTo << "c@c" << QStringList { "pick:0", "ctrl:1", "ok" } << longTo + ",ann,bob"
        << "c@c"
        << "ann,bob" << QStringList();
    // Three addresses of 90 characters: a pick of 272 characters is split, the rest
    // appended to CC.
    const QString a = QString(87, QLatin1Char('a')) + "@x.y",
                  b = QString(87, QLatin1Char('b')) + "@x.y",
                  c = QString(87, QLatin1Char('c')) + "@x.y";
    // Each address has 87 + 4 = 91 characters, so the whole pick has 275 with its two commas. The
    // first two take 183 and go to To; the third would pass 256 and goes to CC. Both fields keep
    // what they held in front. The signal still reports the pick in one piece.
    QTest::newRow("long-pick-splits-into-cc")
        << "x@y"
        << "d@d" << QStringList { "selectall", "ok" } << "x@y," + a + "," + b << "d@d," + c
        << a + "," + b + "," + c << QStringList { c, a, b };
}

void AddressEditorTest::useMode()
{
    QFETCH(QString, to);
    QFETCH(QString, cc);
    QFETCH(QStringList, events);
    QFETCH(QString, toAfter);
    QFETCH(QString, ccAfter);
    QFETCH(QString, picked);
    QFETCH(QStringList, list);
    AddressFixture fx;
    // The standard file is deliberately out of order, which shows that the editor sorts and, at
    // the end of the test, that it has not written the sorted list back.
    const QByteArray file = list.isEmpty() ? QByteArray("cy\r\nann\r\nbob\r\n")
                                           : (list.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
    fx.writeFile("friends.adr", file);
    FakeRecipients target;
    target.m_to = to;
    target.m_cc = cc;
    QPointer<windows::Addresses> editor = openEditor(Mode::Use, "friends");
    editor->setTarget(&target);
    QString pickedBack;
    // Connected before the events run, because the signal comes while the editor is closing.
    // pickedBack stays empty if it is never sent.
    QObject::connect(editor, &windows::Addresses::addressesPicked,
        [&pickedBack](const QString& addresses) { pickedBack = addresses; });
    for (const QString& event : std::as_const(events))
        runEvent(editor, event);
    settle();
    QVERIFY(editor.isNull());
    QCOMPARE(target.m_to, toAfter);
    QCOMPARE(target.m_cc, ccAfter);
    QCOMPARE(pickedBack, picked);
    // Use mode must leave the list alone: the bytes are compared, so even a rewrite in sorted
    // order would fail here.
    QCOMPARE(fx.readFile("friends.adr"), file);
}

// "Add Sender" takes the address from the open read window. The test first gives it one, by
// letting the program show a stored letter, and then closes that window to see the button do
// nothing.
void AddressEditorTest::addSenderTakesTheReadWindowsSender()
{
    AddressFixture fx;
    fx.writeFile(
        "~in000.bby", "Subj:\tLunch\r\nFrom:\tHalElm@example.org\r\nTo:\tDemo\r\n\r\nSee you.\r\n");
    // Index 0 stands for the single letter written above. Both values are set before the letter is
    // shown and before the editor opens, whose button is offered only when there is incoming mail.
    store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 0;
    store::enlargeIncomingFlags();
    windows::mainFrame()->show();
    windows::showRecoveredMail();
    QVERIFY(windows::readWindow());

    QPointer<windows::Addresses> editor = openEditor(Mode::New, "friends");
    QVERIFY(control(editor, "cmdSelectAll")->isVisible());
    QCOMPARE(control(editor, "cmdSelectAll")->text(), QStringLiteral("Add &Sender"));
    // A widget has the focus only in an active window, so the focus check below could not succeed
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(editor));
    control(editor, "cmdSelectAll")->click();
    QCOMPARE(
        control<QLineEdit>(editor, "txtAddress")->text(), QStringLiteral("HalElm@example.org"));
    // The button fills the box but adds nothing yet. Focus moves on to Add, so that one more key
    // press or click completes the step.
    QTRY_VERIFY(control(editor, "cmdAdd")->hasFocus());
    control(editor, "cmdAdd")->click();
    QCOMPARE(editor->entries(), QStringList { "HalElm@example.org" });

    // Without a read window the box stays empty and keeps the focus.
    windows::readWindow()->closeDecided();
    // Lets the closed read window really go; until then the editor could still find it and take
    // its sender.
    settle();
    QVERIFY(!windows::readWindow());
    // The editor may have lost activation while the other window closed, and the focus check at
    // the end needs it active.
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    control(editor, "cmdSelectAll")->click();
    // Adding the first address had emptied the box, so text found here could only come from this
    // click.
    QVERIFY(control<QLineEdit>(editor, "txtAddress")->text().isEmpty());
    QTRY_VERIFY(control<QLineEdit>(editor, "txtAddress")->hasFocus());
}

void AddressEditorTest::useModeAfterTheLetterWasClosed()
{
    AddressFixture fx;
    fx.writeFile("friends.adr", "ann\r\n");
    // A bare object stands in for the write window. The editor is told of it along with the fields
    // and has to notice its end.
    auto* letter = new QObject;
    FakeRecipients fields;
    QPointer<windows::Addresses> editor = openEditor(Mode::Use, "friends");
    editor->setTarget(&fields, letter);
    // The write window closes while the editor is open; its fields are gone with it.
    delete letter;
    // The fields themselves still exist in this test, which is what makes the check possible: if
    // the editor wrote to them despite the deleted letter, m_to would hold "ann". The editor must
    // still close normally.
    runEvent(editor, "selectall");
    runEvent(editor, "ok");
    settle();
    QVERIFY(editor.isNull());
    QCOMPARE(fields.m_to, QString());
}

// An empty name means that the test presses Cancel. The refused names are those of DOS and Windows
// devices, which cannot serve as file names there; they are refused in capitals as well.
void AddressEditorTest::newAddressList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("editorCaption"); // empty: no editor
    QTest::newRow("a-name-opens-the-editor") << "friends"
                                             << "friends";
    QTest::newRow("device-name-is-refused") << "con"
                                            << "";
    QTest::newRow("device-name-in-capitals-is-refused") << "AUX"
                                                        << "";
    QTest::newRow("clock-device-is-refused") << "clock$"
                                             << "";
    QTest::newRow("cancel-opens-nothing") << ""
                                          << "";
}

void AddressEditorTest::newAddressList()
{
    QFETCH(QString, typed);
    QFETCH(QString, editorCaption);
    AddressFixture fx;
    bool sawDialog = false;
    // The name dialog runs its own loop; act in it once it is up.
    std::function<void()> act = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, act);
            return;
        }
        sawDialog = true;
        // A failed check in here leaves the lambda alone, not the test function.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("New Address List"));
        auto* box = dialog->findChild<QLineEdit*>();
        QVERIFY(box);
        QCOMPARE(box->maxLength(), 8);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        // The buttons are told apart by caption, including the mnemonic's ampersand.
        for (QPushButton* button : buttons) {
            if (button->text() == QLatin1String("&OK"))
                ok = button;
            if (button->text() == QLatin1String("&Cancel"))
                cancel = button;
        }
        QVERIFY(ok && cancel);
        if (typed.isEmpty()) {
            cancel->click();
            return;
        }
        box->setText(typed);
        ok->click();
        // A refused name leaves the dialog open: the user cancels then.
        if (dialog->isVisible())
            cancel->click();
    };
    // Must be scheduled before the call below, which blocks in the dialog's own loop and would
    // otherwise wait for a user.
    QTimer::singleShot(0, act);
    windows::NewAddressList();
    // Without this the rows that expect no editor would also pass if no dialog had ever appeared.
    QVERIFY(sawDialog);
    windows::Addresses* editor = windows::addressEditor();
    // No editor counts as an empty caption, which is how the rows for refusal and cancelling state
    // it.
    QCOMPARE(editor ? editor->windowTitle() : QString(), editorCaption);
    if (editor) {
        QCOMPARE(editor->mode(), Mode::New);
        QVERIFY(editor->entries().isEmpty());
    }
}

// An open editor disables all three items, whether or not there are lists. With no editor open,
// creating is possible in any case, while editing and using need at least one list file.
void AddressEditorTest::setMenu_data()
{
    QTest::addColumn<bool>("listFile");
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<bool>("createEnabled");
    QTest::addColumn<bool>("editAndUseEnabled");
    QTest::newRow("no-list-file") << false << false << true << false;
    QTest::newRow("a-list-file") << true << false << true << true;
    QTest::newRow("editor-open-with-lists") << true << true << false << false;
    QTest::newRow("editor-open-without-lists") << false << true << false << false;
}

void AddressEditorTest::setMenu()
{
    QFETCH(bool, listFile);
    QFETCH(bool, editorOpen);
    QFETCH(bool, createEnabled);
    QFETCH(bool, editAndUseEnabled);
    AddressFixture fx;
    if (listFile)
        fx.writeFile("friends.adr", "a\r\n");
    // The editor is opened for a new list and never confirmed, so it writes no file and the row
    // without lists stays without one.
    QPointer<windows::Addresses> editor = editorOpen ? openEditor(Mode::New, "other") : nullptr;
    QAction create(nullptr), edit(nullptr), use(nullptr);
    // Start from the opposite states, so that each item is really set.
    create.setEnabled(!createEnabled);
    edit.setEnabled(!editAndUseEnabled);
    use.setEnabled(!editAndUseEnabled);
    windows::SetMenu({ &create, &edit, &use });
    QCOMPARE(create.isEnabled(), createEnabled);
    QCOMPARE(edit.isEnabled(), editAndUseEnabled);
    QCOMPARE(use.isEnabled(), editAndUseEnabled);
    // Windows without a use item pass none.
    windows::SetMenu({ &create, &edit, nullptr });
    QCOMPARE(edit.isEnabled(), editAndUseEnabled);
}

// The chooser shows its lists sorted without regard to case: row 0 is art, 1 is Friends and 2 is
// work. The name comes without the extension, while the file keeps its spelling on disk, as in
// Friends.ADR.
void AddressEditorTest::chooser_data()
{
    QTest::addColumn<bool>("lists");
    // "ok:ROW", "ok", "enter", "down-enter", "space-enter", "cancel", "double:ROW"
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("ok-with-a-list") << true << "ok:1" << false << "Friends"
                                    << "Friends.ADR";
    QTest::newRow("double-click") << true << "double:2" << false << "work"
                                  << "work.adr";
    // The focus marks the first list as the chooser opens, but nothing is picked yet.
    QTest::newRow("enter-without-a-pick-is-cancel") << true << "enter" << true << ""
                                                    << "";
    QTest::newRow("ok-without-a-pick-is-cancel") << true << "ok" << true << ""
                                                 << "";
    // The mark starts on art, so one press of the down key moves it to Friends and picks that.
    QTest::newRow("arrow-key-picks") << true << "down-enter" << false << "Friends"
                                     << "Friends.ADR";
    // The space bar does not move the mark; it turns the marked row, art, into the pick.
    QTest::newRow("space-picks-the-marked-list") << true << "space-enter" << false << "art"
                                                 << "art.adr";
    QTest::newRow("ok-without-a-list-is-cancel") << false << "ok" << true << ""
                                                 << "";
    QTest::newRow("cancel") << true << "cancel" << true << ""
                            << "";
}

void AddressEditorTest::chooser()
{
    QFETCH(bool, lists);
    QFETCH(QString, action);
    QFETCH(bool, cancelled);
    QFETCH(QString, name);
    QFETCH(QString, file);
    AddressFixture fx;
    if (lists) {
        fx.writeFile("work.adr", "a\r\n");
        fx.writeFile("Friends.ADR", "a\r\n");
        fx.writeFile("art.adr", "a\r\n");
    }
    // Present even in the rows without lists: a file with another extension must not be offered.
    fx.writeFile("notes.txt", "a\r\n");
    QStringList shown;
    // The driver is called with the dialog and plays the user's part, so the call further down can
    // return. A failed check leaves the driver alone, not the test.
    windows::setModalDriver([&](QDialog& dialog) {
        auto* chooser = qobject_cast<windows::AddressBook*>(&dialog);
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Edit Address Lists"));
        QVERIFY(control(chooser, "cmdOK")->isDefault());
        for (int row = 0; row < control<QListWidget>(chooser, "lstAddressLists")->count(); ++row)
            shown.append(control<QListWidget>(chooser, "lstAddressLists")->item(row)->text());
        const QString verb = action.section(QLatin1Char(':'), 0, 0);
        // Gives 0 when the action has no row. The "ok" branch therefore looks for the colon
        // itself, or a plain "ok" would click the first list.
        const int row = action.section(QLatin1Char(':'), 1).toInt();
        QListWidget* list = control<QListWidget>(chooser, "lstAddressLists");
        if (verb == QLatin1String("ok")) {
            if (action.contains(QLatin1Char(':')))
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row)).center());
            control(chooser, "cmdOK")->click();
        } else if (verb.endsWith(QLatin1String("enter"))) {
            QVERIFY(QTest::qWaitForWindowActive(chooser));
            QTRY_VERIFY(list->hasFocus());
            // The list has the focus and yet no selection. This is the state in which Return must
            // count as cancelling.
            QVERIFY(list->selectedItems().isEmpty());
            if (verb.startsWith(QLatin1String("down")))
                QTest::keyClick(list, Qt::Key_Down);
            else if (verb.startsWith(QLatin1String("space")))
                QTest::keyClick(list, Qt::Key_Space);
            QTest::keyClick(list, Qt::Key_Return);
        } else if (verb == QLatin1String("double")) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            // Reached by "cancel": the dialog is left with Escape instead of its button.
            QTest::keyClick(chooser, Qt::Key_Escape);
        }
    });
    const std::optional<addresses::AddressList> chosen
        = windows::showAddressBook(QStringLiteral("Edit Address Lists"));
    // Checks at once that the lists are sorted without regard to case, that the extension is cut
    // off and that notes.txt is missing.
    QCOMPARE(shown, lists ? (QStringList { "art", "Friends", "work" }) : QStringList {});
    QCOMPARE(!chosen, cancelled);
    QCOMPARE(chosen ? chosen->name : QString(), name);
    // An expected empty name must not go through path(), which would turn it into the directory's
    // own path.
    QCOMPARE(chosen ? chosen->file : QString(), file.isEmpty() ? QString() : fx.path(file));
}

// Follows the menu command from the chooser to the saved file. The chosen list has an extension in
// capitals, and the editor must write back to that same file instead of building a new name from
// the caption.
void AddressEditorTest::editAddressListOpensTheChosenList()
{
    AddressFixture fx;
    fx.writeFile("Work.ADR", "zed\r\nann\r\n");
    windows::setModalDriver([](QDialog& dialog) {
        auto* chooser = qobject_cast<windows::AddressBook*>(&dialog);
        QVERIFY(chooser);
        // Setting the current row also selects it, which the chooser accepts as a pick just like a
        // click.
        control<QListWidget>(chooser, "lstAddressLists")->setCurrentRow(0);
        control(chooser, "cmdOK")->click();
    });
    windows::EditAddressList();
    QPointer<windows::Addresses> editor = windows::addressEditor();
    QVERIFY(editor);
    QCOMPARE(editor->mode(), Mode::Edit);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Work"));
    QCOMPARE(editor->entries(), (QStringList { "ann", "zed" }));
    runEvent(editor, "type:bob");
    runEvent(editor, "add");
    runEvent(editor, "ok");
    settle();
    QCOMPARE(fx.readFile("Work.ADR"), QByteArray("ann\r\nbob\r\nzed\r\n"));
    // The second spelling would be a separate file here, so its absence shows that the save went
    // to the original.
    QVERIFY(!fx.fileExists("Work.adr"));

    // A cancelled chooser opens no editor.
    windows::setModalDriver([](QDialog& dialog) { dialog.reject(); });
    windows::EditAddressList();
    QVERIFY(windows::addressEditor() == nullptr);
}

// F1 is pressed inside a child control each time, the address box and then the list, and must lead
// to the topic of the window around it: 120 for the editor, 110 for the chooser.
void AddressEditorTest::helpKeys()
{
    AddressFixture fx;
    // Must come before the first key press, since it is what makes F1 ask for help.
    windows::installHelpKey();
    QPointer<windows::Addresses> editor = openEditor(Mode::New, "friends");
    QTest::keyClick(control<QLineEdit>(editor, "txtAddress"), Qt::Key_F1);
    QCOMPARE(fx.help.calls, QStringList { "topic 120" });
    control(editor, "cmdCancel")->click();
    windows::setModalDriver([](QDialog& dialog) {
        auto* chooser = qobject_cast<windows::AddressBook*>(&dialog);
        QVERIFY(chooser);
        // The key is sent only once the chooser is active; the dialog is then rejected so that the
        // call below returns.
        QVERIFY(QTest::qWaitForWindowActive(chooser));
        QTest::keyClick(control<QListWidget>(chooser, "lstAddressLists"), Qt::Key_F1);
        dialog.reject();
    });
    windows::showAddressBook(QStringLiteral("Postlyne! Address Books"));
    // The help double collects its calls, so the editor's topic from before is still first in the
    // list.
    QCOMPARE(fx.help.calls, (QStringList { "topic 120", "topic 110" }));
}

// An ordinary function instead of a main(), so that a caller can run this test object among
// others. The result is 0 when no test failed.
int runAddressEditorTests(int argc, char** argv)
{
    AddressEditorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_addresseditor.moc"

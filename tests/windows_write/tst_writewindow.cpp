/*
 * Drives the letter-writing window through Qt Test and compares its widgets, the shared letter
 * records, the clipboard, recorded message boxes and files on disk with literal expectations. Each
 * test gets its own fixture, opens its window with NewWriteWindow() and then acts by keys, clicks,
 * triggered actions or direct calls to menu handlers. The first window opened uses entry 0 of
 * store::WriteInfo, so that is where the tests read the letter's state or reset it before a step.
 * Settings and signatures are put in place before the window opens. Slots ending in _data supply
 * rows to the slot of the same name, which then runs once per row.
 */
#include "Fixture.h"

#include "windows/dialogs/APPEND.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"

#include "archive/Archive.h"
#include "config/Ini.h"
#include "config/Signatures.h"
#include "store/Queue.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace windows;

// Qt Test finds the tests through the meta-object, so each must stay a private slot; private
// functions outside the slots section, such as typeInto(), are not run as tests.
class WriteWindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the surroundings of the running test: recorded message boxes, the beep counter and the
    // directory for files. It is null between tests, so only code that runs between init() and
    // cleanup() may use it.
    std::unique_ptr<WriteFixture> f;

    // Goes through real focus and key events, so the field's limits and the window's reactions to
    // user edits take part, which setText() or setPlainText() may bypass. Keys land at the current
    // cursor position. An empty text types nothing but still moves the focus, which the signature
    // rows with an empty "before" rely on.
    static void typeInto(QWidget* field, const QString& text)
    {
        // The window enables menu items and draws its frame by focus, so the field must hold it
        // before the keys arrive.
        field->setFocus();
        QTest::keyClicks(field, text);
    }

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so rows do not
    // share a fixture.
    void init() { f = std::make_unique<WriteFixture>(); }
    // Runs after a failed row too, so the fixture is destroyed before the next one is built.
    void cleanup() { f.reset(); }

    // Pins the state of a letter nobody has touched: it already counts as Dirty, yet has no queue
    // file. Tests that watch for a change to Dirty therefore clear it first.
    void newWindowStartsEmptyWithDateAndFrom()
    {
        frmReply* w = NewWriteWindow();
        QVERIFY(w);
        // This is the highest index in use, not a count: 0 with one window open and 1 with two.
        // The window's Tag holds the same index as text.
        QCOMPARE(store::WriteWindowUpper, 0);
        QCOMPARE(WriteWindows.value(0), w);
        QCOMPARE(w->Tag, QStringLiteral("0"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Postlyne! Letter"));
        QCOMPARE(w->txtFrom->text(), QStringLiteral("Jo Writer"));
        QVERIFY(!w->txtDate->text().isEmpty());
        QVERIFY(store::WriteInfo[0].Dirty);
        QVERIFY(store::WriteInfo[0].QueueFile.isEmpty());
        // Date and From are filled without marking anything.
        QCOMPARE(w->windowTitle(), WriteWindowCaption);
        QCOMPARE(w->cmdAttachFile->text(), QStringLiteral("&Attach File"));
        QVERIFY(w->lblAttachFile->text().isEmpty());
        // The empty Subject takes the focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtSubject));
    }

    // Each new letter opens wholly inside the frame, its buttons in sight, however many are open.
    void newWindowsOpenInsideTheFrame()
    {
        // A fixed frame size keeps the available room the same from run to run.
        windows::mainFrame()->resize(1100, 800);
        const QRect room = windows::mainFrame()->mdiArea()->viewport()->rect();
        // The earlier windows stay open during the loop, so the later ones are placed with others
        // already present.
        for (int i = 0; i < 4; ++i) {
            frmReply* w = NewWriteWindow();
            // QRect::contains() accepts a window that touches the edge. The message gives the
            // index and geometry, since the bare condition would not tell which window fell
            // outside.
            QVERIFY2(room.contains(w->subWindow()->geometry()),
                qPrintable(QStringLiteral("window %1 at %2,%3 %4x%5")
                               .arg(i)
                               .arg(w->subWindow()->x())
                               .arg(w->subWindow()->y())
                               .arg(w->subWindow()->width())
                               .arg(w->subWindow()->height())));
        }
    }

    // Maximised, the letter's controls follow the frame's whole client area.
    void maximisedWindowIsLaidOutToItsSize()
    {
        frmReply* w = NewWriteWindow();
        // The window state may change only after events have been handled, hence the retrying
        // checks before the plain comparison.
        w->subWindow()->showMaximized();
        QTRY_VERIFY(w->subWindow()->isMaximized());
        // The button column keeps 20 pixels to the right edge at this size as well. The next check
        // wants the body's left margin repeated on its right, so x + width + x equals the window's
        // width.
        QTRY_COMPARE(w->cmdAddtoQueue->x() + w->cmdAddtoQueue->width() + 20, w->width());
        QCOMPARE(w->txtMail->x() + w->txtMail->width() + w->txtMail->x(), w->width());
    }

    // With the user setting on, the letter is marked for the archive from the start and the
    // commands to mark it have nothing left to do. With it off, they must be available.
    void archiveSettingDecidesSaveToArchive_data()
    {
        QTest::addColumn<bool>("archiveOutgoing");
        QTest::newRow("archive-outgoing-on") << true;
        QTest::newRow("archive-outgoing-off") << false;
    }
    void archiveSettingDecidesSaveToArchive()
    {
        QFETCH(bool, archiveOutgoing);
        // Set before the window opens, because the new letter takes its ArchiveWhenSent from this
        // setting.
        config::User.ArchiveOutgoing = archiveOutgoing;
        frmReply* w = NewWriteWindow();
        QCOMPARE(store::WriteInfo[0].ArchiveWhenSent, archiveOutgoing);
        // The button and the menu item are two ways to the same mark, so both are enabled exactly
        // while the letter is unmarked.
        QCOMPARE(w->cmdSaveArchive->isEnabled(), !archiveOutgoing);
        QCOMPARE(w->mnuFileSaveArchive->isEnabled(), !archiveOutgoing);
        if (!archiveOutgoing) {
            // Marking works one way here: the click sets the flag and disables both commands.
            w->cmdSaveArchive->click();
            QVERIFY(store::WriteInfo[0].ArchiveWhenSent);
            QVERIFY(!w->cmdSaveArchive->isEnabled());
            QVERIFY(!w->mnuFileSaveArchive->isEnabled());
            // A resize does not enable it again once the letter is marked.
            w->subWindow()->resize(w->subWindow()->size() + QSize(10, 10));
            QVERIFY(!w->cmdSaveArchive->isEnabled());
        }
    }

    // The long row shows the cuts: the caption holds the first 11 characters of To, "abcdefghijk",
    // and the first 19 of Subject, "Meeting on Thursday". An empty part leaves its surrounding
    // blanks in place, hence the two blanks after "Mail to:" in the last row and the trailing one
    // in the first.
    void captionFollowsToAndSubject_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one-character-to") << "a"
                                          << ""
                                          << "Mail to: a Re: ";
        QTest::newRow("long-to-and-subject") << "abcdefghijklmnop"
                                             << "Meeting on Thursday at noon"
                                             << "Mail to: abcdefghijk Re: Meeting on Thursday";
        QTest::newRow("subject-only") << ""
                                      << "Hi"
                                      << "Mail to:  Re: Hi";
    }
    void captionFollowsToAndSubject()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, caption);
        frmReply* w = NewWriteWindow();
        // An empty value is skipped entirely, so that field gets neither focus nor keys and the
        // caption comes from the other one alone.
        if (!to.isEmpty())
            typeInto(w->txtTo, to);
        if (!subject.isEmpty())
            typeInto(w->txtSubject, subject);
        QCOMPARE(w->windowTitle(), caption);
        // The form and the MDI sub-window around it each have a title, and the two must agree.
        QCOMPARE(w->subWindow()->windowTitle(), caption);
    }

    // The active header field is marked by bold text and thin lines just outside it. The top and
    // left lines lie one pixel before the field, so with To at y 40 the top line is at 39. The
    // right line starts at x + width, the first column past the field.
    void focusFrameFollowsTheHeaderField()
    {
        frmReply* w = NewWriteWindow();
        w->txtTo->setFocus();
        QVERIFY(w->focusFrame.linControlTop->isVisible());
        QVERIFY(w->txtTo->font().bold());
        QCOMPARE(w->focusFrame.linControlTop->geometry().top(), w->txtTo->y() - 1);
        QCOMPARE(w->focusFrame.linControlLeft->x(), w->txtTo->x() - 1);
        QCOMPARE(w->focusFrame.linControlRight->x(), w->txtTo->x() + w->txtTo->width());
        // The body is not framed, so moving there must hide the lines and also give To its normal
        // font back.
        w->txtMail->setFocus();
        QVERIFY(!w->focusFrame.linControlTop->isVisible());
        QVERIFY(!w->txtTo->font().bold());
        // A menu opening takes nothing away.
        w->txtCC->setFocus();
        // A focus-out event with the popup reason is what a field receives when a menu opens over
        // it. It is sent by hand, so no menu has to open, and sendEvent() delivers it before
        // returning.
        QFocusEvent menuOut(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(w->txtCC, &menuOut);
        QVERIFY(w->txtCC->font().bold());
    }

    // Opening a letter puts the focus in the empty Subject; coming back from the icon must put it
    // in the body instead.
    void restoredFromItsIconTheBodyTakesTheFocus()
    {
        frmReply* w = NewWriteWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtSubject));
        // Subject is filled first, so an empty Subject cannot be a reason for the focus to go
        // there.
        w->txtSubject->setText(QStringLiteral("Filled"));
        w->minimise();
        w->restoreNormal();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtMail));
    }

    void fromAndDateChangesDoNotMarkTheLetter()
    {
        frmReply* w = NewWriteWindow();
        // A new letter starts out Dirty, so without this reset the check below could not tell
        // whether typing had set the flag.
        store::WriteInfo[0].Dirty = false;
        typeInto(w->txtFrom, QStringLiteral("x"));
        typeInto(w->txtDate, QStringLiteral("y"));
        QVERIFY(!store::WriteInfo[0].Dirty);
        // The caption is built from To and Subject, so edits to From and Date leave the opening
        // caption standing.
        QCOMPARE(w->windowTitle(), WriteWindowCaption);
        // The counter-check: an edit to cc does mark the letter, which shows the flag was still
        // being watched.
        typeInto(w->txtCC, QStringLiteral("z"));
        QVERIFY(store::WriteInfo[0].Dirty);
    }

    // Holds the positions, captions, limits and tab order that the form's design fixes. A width of
    // 121 pixels stands for 1815 twips and a height of 20 for 300. A deliberate change to the
    // design has to be made here as well.
    void designTable()
    {
        frmReply* w = NewWriteWindow();
        // Sizes from twips at 15 per pixel.
        QCOMPARE(w->txtSubject->y(), 9);
        QCOMPARE(w->txtSubject->x(), 40);
        QCOMPARE(w->txtTo->y(), 40);
        QCOMPARE(w->txtCC->y(), 56);
        QCOMPARE(w->txtMail->y(), 77);
        QCOMPARE(w->cmdAddtoQueue->size(), QSize(121, 20));
        QCOMPARE(w->lblSubj->text(), QStringLiteral("S&ubj:"));
        // The two blanks after the colon belong to the caption.
        QCOMPARE(w->lblTo->text(), QStringLiteral("&To:  "));
        QCOMPARE(w->lblCC->text(), QStringLiteral("&cc:  "));
        QCOMPARE(w->cmdAddtoQueue->text(), QStringLiteral("&Done Writing"));
        QCOMPARE(w->cmdSaveArchive->text(), QStringLiteral("&Save to Archive"));
        // The two limits, 32 for Subject and 32768 for the body, are the numbers the paste and
        // signature rows further down are worked out from.
        QCOMPARE(w->txtSubject->characterLimit(), 32);
        QCOMPARE(w->txtMail->maxLength(), 32768);
        // From and Date are filled in by the program, so Tab passes them by; they can still take
        // the focus in other ways, as typeInto() shows.
        QVERIFY(!(w->txtFrom->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(w->txtDate->focusPolicy() & Qt::TabFocus));
        QCOMPARE(w->helpContext(), 90);
        // The layout checks at the end of this test depend on this size.
        QCOMPARE(w->size(), QSize(606, 280));
        // The tab order of the design.
        QCOMPARE(w->txtSubject->nextInFocusChain(), static_cast<QWidget*>(w->txtTo));
        QCOMPARE(w->txtTo->nextInFocusChain(), static_cast<QWidget*>(w->txtCC));
        QCOMPARE(w->txtCC->nextInFocusChain(), static_cast<QWidget*>(w->txtMail));
        // The body's Tab moves on instead of typing a tab.
        w->txtMail->setFocus();
        // A real key press is needed here, because the focus chain alone would not show whether
        // the text field swallows Tab as input.
        QTest::keyClick(w->txtMail, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->cmdSaveArchive));
        QVERIFY(w->txtMail->text().isEmpty());
        QCOMPARE(w->cmdSaveArchive->nextInFocusChain(), static_cast<QWidget*>(w->cmdAddtoQueue));
        QCOMPARE(w->cmdAddtoQueue->nextInFocusChain(), static_cast<QWidget*>(w->cmdAttachFile));
        // The layout: the button column 20 pixels from the right edge, the body inside the frame.
        QCOMPARE(w->cmdAddtoQueue->x(), w->width() - w->cmdAddtoQueue->width() - 20);
        QCOMPARE(w->txtSubject->width(), w->cmdAddtoQueue->x() - w->txtSubject->x() - 20);
        QCOMPARE(w->txtMail->x(), 7);
        // That gives 606 - 14 = 592 wide, 7 pixels on each side, and 280 - 77 - 6 = 197 high.
        QCOMPARE(w->txtMail->width(), w->width() - 14);
        QCOMPARE(w->txtMail->height(), w->height() - w->txtMail->y() - 6);
    }

    // Checks wording, shortcuts and order together. The ampersands count, as they set the Alt
    // keys.
    void menus()
    {
        frmReply* w = NewWriteWindow();
        QCOMPARE(w->mnuFileSaveArchive->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(w->mnuFileSaveAs->text(), QStringLiteral("Save &As..."));
        QCOMPARE(w->mnuFileSaveAs->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(w->mnuFileClose->text(), QStringLiteral("&Close Write Window"));
        QCOMPARE(w->mnuEditAddTime->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(w->mnuEditTab->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        QCOMPARE(w->mnuEditTab->text(), QStringLiteral("Ta&b"));
        // The position in this array is the number mnuEditPQItem_Click() takes, so the order here
        // must match the rows of pasteQuote_data().
        QCOMPARE(w->mnuEditPQItem[0]->text(), QStringLiteral("\"...    ...\""));
        QCOMPARE(w->mnuEditPQItem[3]->text(), QStringLiteral("&\"    \""));
        QCOMPARE(w->mnuEditPQItem[4]->text(), QStringLiteral("&...    ..."));
        QCOMPARE(w->mnuAddressUse->text(), QStringLiteral("&Use an Address List..."));
        QStringList titles;
        for (QAction* a : w->childMenuBar()->actions())
            titles << a->text();
        QCOMPARE(titles,
            QStringList({ "&File", "&Edit", "&Mail", "&Window", "C&onnect to AOL", "Address &Books",
                "&Help" }));
        QStringList fileItems;
        // Separators have no useful text, so they are listed as "-" to make their places part of
        // the comparison.
        for (QAction* a : w->childMenuBar()->actions().first()->menu()->actions())
            fileItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(fileItems,
            QStringList({ "&New", "&Open...", "&Save to Archive", "Save &As...", "-",
                "&Close Write Window", "-", "E&xit" }));
        QStringList addressItems;
        // Index 5 is "Address &Books" in the title list checked above; adding or moving a menu
        // before it shifts this number.
        for (QAction* a : w->childMenuBar()->actions().at(5)->menu()->actions())
            addressItems << a->text();
        QCOMPARE(addressItems,
            QStringList({ "&Use an Address List...", "&Create an Address List...",
                "&Edit an Address List..." }));
    }

    // The shortcut has to work while a text field of an open letter has the focus, and must not
    // reach that field as text.
    void ctrlWInAWriteWindowWritesAnotherLetter()
    {
        frmReply* w = NewWriteWindow();
        // The focus settles through the event loop, so the key is sent only once Subject really
        // has it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtSubject));
        QTest::keyClick(w->txtSubject, Qt::Key_W, Qt::ControlModifier);
        // One window gives an upper index of 0, so 1 means exactly one more letter was opened.
        QCOMPARE(store::WriteWindowUpper, 1);
        QVERIFY(w->txtSubject->text().isEmpty());
    }

    // Covers none, one in the middle and two at the ends, to show that items appear by their own
    // number and do not close up over gaps.
    void signatureItems_data()
    {
        QTest::addColumn<QStringList>("signatures"); // values for 1..5, "" for none
        QTest::addColumn<QList<bool>>("visible");
        QTest::newRow("none") << QStringList({ "", "", "", "", "" })
                              << QList<bool>({ false, false, false, false, false });
        QTest::newRow("only-third")
            << QStringList({ "", "", "Yours truly, Jo Writer of Springfield{ENTER}", "", "" })
            << QList<bool>({ false, false, true, false, false });
        QTest::newRow("first-and-fifth") << QStringList({ "Jo", "", "", "", "Bye" })
                                         << QList<bool>({ true, false, false, false, true });
    }
    void signatureItems()
    {
        QFETCH(QStringList, signatures);
        QFETCH(QList<bool>, visible);
        // Setting names count from 1 while the list and the menu items count from 0. An empty
        // entry is not written at all, so it stands for a signature that was never set.
        for (int n = 1; n <= 5; ++n)
            if (!signatures.at(n - 1).isEmpty())
                config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature%1").arg(n),
                    signatures.at(n - 1));
        frmReply* w = NewWriteWindow();
        // The separator above the signatures is shown only if at least one of them is, so the menu
        // does not end in a stray line.
        QCOMPARE(w->mnuEditHyphen2->isVisible(), visible.contains(true));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(w->mnuEditAddSigItem[i]->isVisible(), visible.at(i));
            // Shift+F1 to Shift+F5 belong to the positions, and are checked for hidden items too.
            QCOMPARE(w->mnuEditAddSigItem[i]->shortcut(),
                QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + i)));
            // The caption is the number, the first 25 characters of the stored value and ". . .".
            // The third row gives "&3 Yours truly, Jo Writer of. . .", its {ENTER} cut off; the
            // short "Jo" still gets the dots, "&1 Jo. . .".
            if (visible.at(i))
                QCOMPARE(w->mnuEditAddSigItem[i]->text(),
                    QStringLiteral("&%1 ").arg(i + 1) + signatures.at(i).left(25)
                        + QStringLiteral(". . ."));
        }
    }

    // Signatures and Tab act on the body only. Without the body's focus a signature item is
    // disabled but stays in sight, while the Tab item disappears.
    void bodyFocusEnablesSignaturesAndTab()
    {
        // Signature2 belongs to the item at index 1.
        config::WriteIni(
            config::CurrentScreenName, QStringLiteral("Signature2"), QStringLiteral("Jo"));
        frmReply* w = NewWriteWindow();
        w->txtSubject->setFocus();
        QVERIFY(!w->mnuEditAddSigItem[1]->isEnabled());
        QVERIFY(!w->mnuEditTab->isVisible());
        w->txtMail->setFocus();
        QVERIFY(w->mnuEditAddSigItem[1]->isEnabled());
        QVERIFY(w->mnuEditTab->isVisible());
        // Leaving the body for a button must undo both changes, just as being in Subject did.
        w->cmdAttachFile->setFocus();
        QVERIFY(!w->mnuEditAddSigItem[1]->isEnabled());
        QVERIFY(!w->mnuEditTab->isVisible());
        // No signature was set for the first item, so the passing focus in the body must not have
        // brought it into view.
        QVERIFY(!w->mnuEditAddSigItem[0]->isVisible());
    }

    // A signature is a string of keystrokes, not plain text: {ENTER} and ~ end a line, + shifts
    // the next letter, braces make a special character literal, and a number after a key name
    // repeats it. In the last row the cursor goes two to the left from the end of "abc", so X
    // lands after the a: "aXbc".
    void signaturePlaysIntoTheBody_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain-with-enter") << "Best,{ENTER}Jo"
                                          << "Hi "
                                          << "Hi Best,\nJo";
        QTest::newRow("tilde-is-enter") << "a~b"
                                        << ""
                                        << "a\nb";
        QTest::newRow("shift-letter") << "+jo"
                                      << ""
                                      << "Jo";
        QTest::newRow("braced-specials") << "{+}{^}{%}{~}{(}{)}"
                                         << ""
                                         << "+^%~()";
        QTest::newRow("backspace") << "abc{BS}"
                                   << ""
                                   << "ab";
        QTest::newRow("repeat") << "{LEFT 2}X"
                                << "abc"
                                << "aXbc";
    }
    void signaturePlaysIntoTheBody()
    {
        QFETCH(QString, signature);
        QFETCH(QString, before);
        QFETCH(QString, body);
        config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature1"), signature);
        frmReply* w = NewWriteWindow();
        // This also gives the body the focus, without which the signature item is disabled and
        // trigger() would do nothing.
        typeInto(w->txtMail, before);
        w->mnuEditAddSigItem[0]->trigger();
        QCOMPARE(w->txtMail->text(), body);
        // A valid signature must play without a message box.
        QVERIFY(f->boxes.shown().isEmpty());
    }

    // A plain-text signature as the preferences write it, read back from the settings file and
    // played into the letter, gives the text exactly, whatever characters it holds.
    void plainSignatureTypesBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QString ascii;
        // Runs from the blank to the tilde, 95 characters, so the notation's own special
        // characters are all among them.
        for (char16_t c = 0x20; c < 0x7f; ++c)
            ascii += QChar(c);
        QTest::newRow("every-printable-ascii") << ascii;
        QTest::newRow("notation-characters") << "(Rheinland) +49 ^~% {x} [1]";
        QTest::newRow("non-ascii-letters")
            << QString::fromUtf8("Zoë Ångström, Straße, Ωμέγα, 名前");
        // Each of these symbols takes two QChar units, which have to arrive as a pair to give the
        // same character back.
        QTest::newRow("outside-the-basic-plane") << QString::fromUtf8("Jo 😀 𝄞");
        QTest::newRow("line-ends") << "Best,\nJo\n\n-- \nSpringfield";
        QTest::newRow("blanks-at-both-ends") << "  Jo  ";
        QTest::newRow("tab-inside") << "Jo\tWriter";
        QTest::newRow("question-mark-alone") << "?";
    }
    void plainSignatureTypesBackExactly()
    {
        QFETCH(QString, text);
        // signatureValue() turns the plain text into the notation that is stored. Playing it has
        // to undo that exactly, so the two sides must change together.
        config::WriteIni(
            config::CurrentScreenName, QStringLiteral("Signature2"), config::signatureValue(text));
        frmReply* w = NewWriteWindow();
        QVERIFY(w->mnuEditAddSigItem[1]->isVisible());
        w->txtMail->setFocus();
        w->mnuEditAddSigItem[1]->trigger();
        QCOMPARE(w->txtMail->text(), text);
        QVERIFY(f->boxes.shown().isEmpty());
    }

    // The syntax error comes to light when the signature is played, not when the window opens, so
    // the item is offered at first and taken away after the report.
    void brokenSignatureIsReportedAndHidden()
    {
        config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature4"),
            QStringLiteral("Jo{NOSUCHKEY}"));
        frmReply* w = NewWriteWindow();
        QVERIFY(w->mnuEditAddSigItem[3]->isVisible());
        typeInto(w->txtMail, QStringLiteral("text"));
        w->mnuEditAddSigItem[3]->trigger();
        QCOMPARE(f->boxes.texts(),
            QStringList({ "Signature 4 contains illegal characters or invalid syntax. It will not "
                          "play as written." }));
        QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne!"));
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Warning);
        QVERIFY(!w->mnuEditAddSigItem[3]->isVisible());
        // Not even the "Jo" in front of the unknown key is typed: a broken signature leaves the
        // body as it was.
        QCOMPARE(w->txtMail->text(), QStringLiteral("text"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtMail));
    }

    // The states depend on which field is active, what it has selected and what the clipboard
    // holds. With a button focused or the window minimised there is no field to act on, so even a
    // full clipboard enables nothing. An empty body can take a paste but has nothing to select.
    void editMenuStates_data()
    {
        QTest::addColumn<QString>(
            "focus"); // "button", "subject-selected", "subject-plain", "empty-body", "minimised"
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QList<bool>>("enabled"); // cut copy paste selectAll quote addTime
        QTest::newRow("button-has-focus")
            << "button" << true << QList<bool>({ false, false, false, false, false, false });
        QTest::newRow("field-with-selection")
            << "subject-selected" << true << QList<bool>({ true, true, true, true, true, true });
        QTest::newRow("field-without-selection-no-clipboard")
            << "subject-plain" << false << QList<bool>({ false, false, false, true, false, true });
        QTest::newRow("empty-body")
            << "empty-body" << true << QList<bool>({ false, false, true, false, true, true });
        QTest::newRow("minimised")
            << "minimised" << true << QList<bool>({ false, false, false, false, false, false });
    }
    void editMenuStates()
    {
        QFETCH(QString, focus);
        QFETCH(bool, clipboard);
        QFETCH(QList<bool>, enabled);
        frmReply* w = NewWriteWindow();
        if (clipboard)
            QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
        else
            QGuiApplication::clipboard()->clear();
        // Leaves Subject focused, filled and without a selection. That is already the
        // "subject-plain" case, so it has no branch below.
        typeInto(w->txtSubject, QStringLiteral("Greetings"));
        if (focus == QLatin1String("button"))
            w->cmdAddtoQueue->setFocus();
        else if (focus == QLatin1String("subject-selected"))
            w->txtSubject->setSelection(0, 3);
        else if (focus == QLatin1String("empty-body"))
            w->txtMail->setFocus();
        else if (focus == QLatin1String("minimised"))
            w->minimise();
        // The states are worked out when the menu is about to open; calling the handler does that
        // without a popup.
        w->mnuEdit_Click();
        // The order must be that of the "enabled" column: cut, copy, paste, select all, quote, add
        // time.
        const QList<bool> actual { w->mnuEditItem[EditItem::Cut]->isEnabled(),
            w->mnuEditItem[EditItem::Copy]->isEnabled(),
            w->mnuEditItem[EditItem::Paste]->isEnabled(),
            w->mnuEditItem[EditItem::SelectAll]->isEnabled(), w->mnuEditPQ->isEnabled(),
            w->mnuEditAddTime->isEnabled() };
        QCOMPARE(actual, enabled);
    }

    // The Edit menu opened from the keyboard (Alt+E) gives the menu bar the focus for a while;
    // a header field keeps its selection meanwhile, so that Cut still has something to cut.
    void cutFromTheKeyboardMenuKeepsTheSelection()
    {
        frmReply* w = NewWriteWindow();
        typeInto(w->txtSubject, QStringLiteral("Greetings"));
        // Selects the first five characters, "Greet", so that the cut should leave "ings".
        w->txtSubject->setSelection(0, 5);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->txtSubject));
        windows::mainFrame()->menuBar()->setFocus(Qt::MenuBarFocusReason);
        QTRY_VERIFY(!w->txtSubject->hasFocus());
        QCOMPARE(w->txtSubject->selectedText(), QStringLiteral("Greet"));
        // The focus returns with the popup reason, as it does after a menu closes. A line edit
        // entered by Tab selects its whole text, which would spoil the check.
        w->txtSubject->setFocus(Qt::PopupFocusReason);
        w->mnuEditItem_Click(EditItem::Cut); // cut
        QCOMPARE(w->txtSubject->text(), QStringLiteral("ings"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Greet"));
    }

    // The steps build on each other: "jo,al" loses "jo" to the clipboard, the paste at position 3
    // of ",al" gives ",aljo", and that is then selected and copied whole. Changing one step
    // changes what the later ones expect.
    void editCommands()
    {
        frmReply* w = NewWriteWindow();
        typeInto(w->txtTo, QStringLiteral("jo,al"));
        w->txtTo->setSelection(0, 2);
        w->mnuEditItem_Click(EditItem::Cut); // cut
        QCOMPARE(w->txtTo->text(), QStringLiteral(",al"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("jo"));
        w->txtTo->setCursorPosition(3);
        w->mnuEditItem_Click(EditItem::Paste); // paste
        QCOMPARE(w->txtTo->text(), QStringLiteral(",aljo"));
        w->mnuEditItem_Click(EditItem::SelectAll); // select all
        QCOMPARE(w->txtTo->selectedText(), QStringLiteral(",aljo"));
        w->mnuEditItem_Click(EditItem::Copy); // copy
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(",aljo"));
        // Tab inserts a tab character in the body only.
        w->txtMail->setFocus();
        // The handler is called directly, so it has to look at the focus itself; the second call,
        // with To focused, must leave that field alone.
        w->mnuEditTab_Click();
        QCOMPARE(w->txtMail->text(), QStringLiteral("\t"));
        w->txtTo->setFocus();
        w->mnuEditTab_Click();
        QCOMPARE(w->txtTo->text(), QStringLiteral(",aljo"));
        // Add Date/Time replaces the selection of the active field.
        w->txtCC->setFocus();
        w->mnuEditAddTime_Click();
        // The expected time is cut to the length of what the field holds, so an empty field would
        // match too. The next check rules that out.
        QCOMPARE(w->txtCC->text(),
            archive::generalDateTime(QDateTime::currentDateTime()).left(w->txtCC->text().size()));
        QVERIFY(!w->txtCC->text().isEmpty());
    }

    // Each row names a menu position and the clipboard text "hello" with the marks that position
    // puts round it.
    void pasteQuote_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("double-quote-dots") << 0 << "\"...hello...\"";
        QTest::newRow("angle-in") << 1 << "<<<hello>>>";
        QTest::newRow("angle-out") << 2 << ">>>hello<<<";
        QTest::newRow("quotes") << 3 << "\"hello\"";
        QTest::newRow("dots") << 4 << "...hello...";
    }
    void pasteQuote()
    {
        QFETCH(int, item);
        QFETCH(QString, inserted);
        frmReply* w = NewWriteWindow();
        QGuiApplication::clipboard()->setText(QStringLiteral("hello"));
        typeInto(w->txtMail, QStringLiteral("ab"));
        // Puts the cursor between the a and the b, which shows that the text goes in at the cursor
        // and not at the end.
        w->txtMail->moveCursor(QTextCursor::Left);
        w->mnuEditPQItem_Click(item);
        QCOMPARE(w->txtMail->text(), QStringLiteral("a") + inserted + QStringLiteral("b"));
    }

    void subjectLimitHoldsForTypingAndPastingOnly()
    {
        frmReply* w = NewWriteWindow();
        const QString thirty = QString(30, QLatin1Char('s'));
        // Offers 36 characters to a field that holds 32, so only the first two letters after the
        // thirty remain.
        typeInto(w->txtSubject, thirty + QStringLiteral("abcdef"));
        QCOMPARE(w->txtSubject->text(), thirty + QStringLiteral("ab"));
        // Pasting takes what fits.
        w->txtSubject->setText(thirty);
        w->txtSubject->setCursorPosition(30);
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        QTest::keyClick(w->txtSubject, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w->txtSubject->text(), thirty + QStringLiteral("XY"));
        // The field is full now, so a paste at the very start adds nothing and pushes nothing out
        // at the end.
        w->txtSubject->setCursorPosition(0);
        w->mnuEditItem_Click(EditItem::Paste);
        QCOMPARE(w->txtSubject->text(), thirty + QStringLiteral("XY"));
        // Text the program puts in is not cut, and typing cannot make it longer.
        const QString forty = QString(40, QLatin1Char('p'));
        // Forty characters are over the limit of 32, yet setText() keeps them all.
        w->txtSubject->setText(forty);
        QCOMPARE(w->txtSubject->text(), forty);
        QTest::keyClicks(w->txtSubject, QStringLiteral("q"));
        QCOMPARE(w->txtSubject->text().size(), 40);
        // Replacing a selection by a shorter text still works.
        w->txtSubject->setSelection(0, 10);
        QTest::keyClicks(w->txtSubject, QStringLiteral("r"));
        QCOMPARE(w->txtSubject->text(), QStringLiteral("r") + QString(30, QLatin1Char('p')));
    }

    // Text put in at once that passes a field's limit: what fits goes in, and the user
    // is told once how much did not; typed keys only beep. Through the real clipboard.
    void textBeyondTheLimitIsToldOnce_data()
    {
        // The rows cover each way in: key, Edit menu, context menu, signature and typing. The
        // message counts what was left out, which is the text already there plus the text offered,
        // less the limit.
        QTest::addColumn<QString>("field"); // "subject" or "body"
        QTest::addColumn<QString>("how"); // "ctrl-v", "menu", "context", "signature", "typed"
        QTest::addColumn<int>("before"); // characters in the field first
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message"); // "" for none
        QTest::addColumn<int>("beeps");
        // Against the body's 32,768 this leaves 4,967,232 over, and against the Subject's 32 it
        // leaves 4,999,968. The messages show these numbers with commas.
        const QString fiveMillion(5'000'000, QLatin1Char('m'));
        const QString letter = QStringLiteral("The letter can hold at most 32,768 characters; ");
        const QString subject = QStringLiteral("The Subject can hold at most 32 characters; ");
        QTest::newRow("body-five-megabytes")
            << "body"
            << "ctrl-v" << 0 << fiveMillion << 32768 << letter + "4,967,232 were not pasted." << 1;
        // 32,760 + 10 is 32,770, two too many.
        QTest::newRow("body-menu-paste-two-over")
            << "body"
            << "menu" << 32760 << "0123456789" << 32768 << letter + "2 were not pasted." << 1;
        // One character over takes the singular, "1 was not pasted."
        QTest::newRow("body-one-over")
            << "body"
            << "ctrl-v" << 32767 << "xy" << 32768 << letter + "1 was not pasted." << 1;
        // A line end counts as the one character the field holds.
        QTest::newRow("body-crlf-fits-exactly")
            << "body"
            << "ctrl-v" << 32763 << "ab\r\ncd" << 32768 << "" << 0;
        // Three of the ten characters still fit after 32,765. The wording differs from a paste, as
        // the text comes from the signature.
        QTest::newRow("body-signature") << "body"
                                        << "signature" << 32765 << "abcdefghij" << 32768
                                        << letter + "7 of the signature were not added." << 1;
        // The x fills the last place; y and z are refused one by one, which makes two beeps and no
        // message.
        QTest::newRow("body-typed-only-beeps") << "body"
                                               << "typed" << 32767 << "xyz" << 32768 << "" << 2;
        QTest::newRow("subject-forty") << "subject"
                                       << "ctrl-v" << 0 << QString(40, QLatin1Char('s')) << 32
                                       << subject + "8 were not pasted." << 1;
        // Longer than a line field holds by itself (32,767): still counted whole.
        QTest::newRow("subject-five-megabytes")
            << "subject"
            << "ctrl-v" << 0 << fiveMillion << 32 << subject + "4,999,968 were not pasted." << 1;
        QTest::newRow("subject-menu-paste")
            << "subject"
            << "menu" << 30 << "XYZ" << 32 << subject + "1 was not pasted." << 1;
        QTest::newRow("subject-context-menu-paste")
            << "subject"
            << "context" << 30 << "XYZ" << 32 << subject + "1 was not pasted." << 1;
        // Exactly at the limit counts as fitting, so there is neither message nor beep.
        QTest::newRow("subject-fits")
            << "subject"
            << "ctrl-v" << 0 << QString(32, QLatin1Char('s')) << 32 << "" << 0;
    }
    void textBeyondTheLimitIsToldOnce()
    {
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(int, before);
        QFETCH(QString, offered);
        QFETCH(int, after);
        QFETCH(QString, message);
        QFETCH(int, beeps);
        // The offered text doubles as the signature and must be stored before the window opens.
        if (how == QLatin1String("signature"))
            config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature2"), offered);
        frmReply* w = NewWriteWindow();
        const bool body = field == QLatin1String("body");
        // The two fields have different pointer types, so one is cast to QWidget* to give the
        // expression a common type.
        QWidget* target = body ? static_cast<QWidget*>(w->txtMail) : w->txtSubject;
        if (body) {
            // The field is filled directly, since typing more than 32,000 keys would be slow. The
            // cursor then has to be moved to the end, where the offered text should go in.
            w->txtMail->setPlainText(QString(before, QLatin1Char('b')));
            w->txtMail->moveCursor(QTextCursor::End);
        } else {
            w->txtSubject->setText(QString(before, QLatin1Char('b')));
            w->txtSubject->end(false);
        }
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QGuiApplication::clipboard()->setText(offered);
        // Reset only now, so the count covers the action under test and not the preparation.
        f->system.beeps = 0;
        if (how == QLatin1String("ctrl-v")) {
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("menu")) {
            w->mnuEditItem_Click(EditItem::Paste);
        } else if (how == QLatin1String("context")) {
            QContextMenuEvent open(
                QContextMenuEvent::Keyboard, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
            // The menu has to open without blocking, since the lines after this one look for it
            // and choose from it.
            QCoreApplication::sendEvent(target, &open);
            QMenu* menu = nullptr;
            // The assignment inside the condition is intended: each retry asks again for the open
            // popup until there is one.
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QAction* paste = nullptr;
            // The entry is found by the start of Qt's own translated label, because the shortcut
            // may follow the name in the action's text.
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QLineEdit::tr("&Paste")))
                    paste = action;
            QVERIFY(paste);
            paste->trigger();
            // Triggering the action in code does not close the menu, so that is done here.
            menu->close();
        } else if (how == QLatin1String("signature")) {
            w->mnuEditAddSigItem[1]->trigger();
        } else {
            QTest::keyClicks(target, offered);
        }
        const int length = body ? w->txtMail->textLength() : int(w->txtSubject->text().size());
        QCOMPARE(length, after);
        // Comparing the whole list checks the wording and also that there was one box and no
        // second, or none at all.
        QCOMPARE(f->boxes.texts(), message.isEmpty() ? QStringList() : QStringList { message });
        if (!message.isEmpty()) {
            QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
            QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Warning);
        }
        // A paste or signature that is cut short beeps once however much is left out, while typing
        // beeps for each refused key.
        QCOMPARE(f->system.beeps, beeps);
    }

    // The third column is the object name of the field the user is sent to. Two characters in To
    // still count as incomplete.
    void doneWritingRefusesAnIncompleteLetter_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty-subject") << ""
                                       << "jo@example.com"
                                       << "txtSubject";
        QTest::newRow("two-character-to") << "Hi"
                                          << "jo"
                                          << "txtTo";
    }
    void doneWritingRefusesAnIncompleteLetter()
    {
        QFETCH(QString, subject);
        QFETCH(QString, to);
        QFETCH(QString, focus);
        frmReply* w = NewWriteWindow();
        w->txtSubject->setText(subject);
        w->txtTo->setText(to);
        // The focus starts on the button, so its later place can only come from the refusal.
        w->cmdAddtoQueue->setFocus();
        w->cmdAddtoQueue->click();
        QCOMPARE(f->boxes.texts(), QStringList({ store::RequiresSubjectAndTo }));
        QVERIFY(!w->isMinimisedWindow());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // A refused letter must leave no trace: no queue file, and the counter still at -1.
        QVERIFY(!f->exists(QStringLiteral("~o$t000.bby")));
        QCOMPARE(store::QueueCounter, -1);
    }

    // Queuing writes the letter to a file, records that file's path in the letter's entry, clears
    // Dirty and minimises the window.
    void doneWritingQueuesTheLetter()
    {
        frmReply* w = NewWriteWindow();
        w->txtSubject->setText(QStringLiteral("Lunch"));
        w->txtTo->setText(QStringLiteral("al@example.com"));
        w->txtMail->setPlainText(QStringLiteral("Noon?\nJo"));
        // A fixed date makes the file's bytes predictable.
        w->txtDate->setText(QStringLiteral("12/22/2026 11:00:00 AM"));
        w->cmdAddtoQueue->click();
        QCOMPARE(f->boxes.texts(),
            QStringList({ "Your letter will be copied to AOL when you log on." }));
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Information);
        QVERIFY(w->isMinimisedWindow());
        QCOMPARE(store::WriteInfo[0].QueueFile, f->path(QStringLiteral("~o$t000.bby")));
        QVERIFY(!store::WriteInfo[0].Dirty);
        // The exact layout counts: two blanks after "Subj:" and "Date:" but one after "From:" and
        // "To:", an empty line before the body, and CRLF line ends. The body's single \n becomes
        // \r\n, and a final one is added.
        QCOMPARE(f->contents(QStringLiteral("~o$t000.bby")),
            QByteArray("Subj:  Lunch\r\nDate:  12/22/2026 11:00:00 AM\r\nFrom: Jo Writer\r\nTo: "
                       "al@example.com\r\n"
                       "\r\nNoon?\r\nJo\r\n"));
    }

    // One button does both jobs: with no file attached it opens the dialog, and with one attached
    // it takes the file off. Either way the letter becomes Dirty and the cc row is laid out anew.
    void attachAndDetach()
    {
        // The file is created on disk first, for the dialog to pick.
        f->put(QStringLiteral("photo.gif"), "GIF89a");
        frmReply* w = NewWriteWindow();
        const int ccWidth = w->txtCC->width();
        store::WriteInfo[0].Dirty = false;
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"), [this](QDialog& d) {
            auto& dialog = static_cast<FileOpenSave&>(d);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Attach File"));
            QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cboPattern"))->currentIndex(), 1);
            dialog.setDirPath(f->dir->path());
            dialog.typeFileName(QStringLiteral("photo.gif"));
            dialog.cmdOkay_Click();
        });
        // The script has to be in place before the click, because the dialog is opened and
        // answered within it and the checks follow at once.
        script.install();
        w->cmdAttachFile->click();
        // Shows that no dialog other than the scripted one came up.
        QVERIFY(script.unexpected.isEmpty());
        QVERIFY(f->boxes.shown().isEmpty());
        const QString path = f->path(QStringLiteral("photo.gif"));
        QCOMPARE(store::WriteInfo[0].AttachedFile, path);
        QCOMPARE(w->lblAttachFile->text(), path);
        QCOMPARE(w->cmdAttachFile->text(), QStringLiteral("De&tach File"));
        QVERIFY(store::WriteInfo[0].Dirty);
        // The label with the path is fitted in between cc and the button with 12 pixels on each
        // side, which is why cc gets narrower.
        QCOMPARE(w->lblAttachFile->x() + w->lblAttachFile->width(), w->cmdAttachFile->x() - 12);
        QCOMPARE(w->txtCC->x() + w->txtCC->width(), w->lblAttachFile->x() - 12);
        QVERIFY(w->txtCC->width() < ccWidth);

        // Cleared again so that the check at the end sees the effect of detaching and not of
        // attaching.
        store::WriteInfo[0].Dirty = false;
        w->cmdAttachFile->click();
        QVERIFY(store::WriteInfo[0].AttachedFile.isEmpty());
        QVERIFY(w->lblAttachFile->text().isEmpty());
        // After a detach the Alt key is T, where a new letter has A, so the two captions are not
        // interchangeable.
        QCOMPARE(w->cmdAttachFile->text(), QStringLiteral("A&ttach File"));
        // With the label empty again, cc returns to the full width it shares with To.
        QCOMPARE(w->txtCC->width(), w->txtTo->width());
        QVERIFY(store::WriteInfo[0].Dirty);
    }

    void attachCancelledChangesNothingButDirty()
    {
        frmReply* w = NewWriteWindow();
        DialogScript script;
        // Answers the dialog with Cancel at once, without a file name.
        script.on(QStringLiteral("FileOpenSave"),
            [](QDialog& d) { static_cast<FileOpenSave&>(d).cmdCancel_Click(); });
        script.install();
        w->cmdAttachFile->click();
        QVERIFY(store::WriteInfo[0].AttachedFile.isEmpty());
        // This is the caption of a new letter and not the "A&ttach File" that a detach leaves, so
        // it also shows that the detach path was not taken.
        QCOMPARE(w->cmdAttachFile->text(), QStringLiteral("&Attach File"));
    }

    // Save As writes a copy under a name of the user's choosing and puts that path in the caption.
    // It is separate from queuing, so the letter's queue entry must stay as it was.
    void saveAsWritesTheLetterAndTakesTheName()
    {
        frmReply* w = NewWriteWindow();
        w->txtSubject->setText(QStringLiteral("Notes"));
        // Two characters are too few for Done Writing, but Save As takes them.
        w->txtTo->setText(QStringLiteral("al"));
        // With an empty date the file has no "Date:" line at all, rather than one without a value.
        w->txtDate->setText(QString());
        w->txtMail->setPlainText(QStringLiteral("one"));
        store::WriteInfo[0].Dirty = true;
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"), [this](QDialog& d) {
            auto& dialog = static_cast<FileOpenSave&>(d);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Mail As"));
            // Saving starts on the first file pattern, whereas attaching starts on the second.
            QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cboPattern"))->currentIndex(), 0);
            dialog.setDirPath(f->dir->path());
            dialog.typeFileName(QStringLiteral("notes.txt"));
            dialog.cmdOkay_Click();
        });
        script.install();
        w->mnuFileSaveAs->trigger();
        const QString path = f->path(QStringLiteral("notes.txt"));
        QCOMPARE(f->contents(path),
            QByteArray("Subj:  Notes\r\nFrom: Jo Writer\r\nTo: al\r\n\r\none\r\n"));
        QCOMPARE(w->windowTitle(), path);
        // The queue state is not changed.
        QVERIFY(store::WriteInfo[0].Dirty);
        QVERIFY(store::WriteInfo[0].QueueFile.isEmpty());
    }
};

// Runs the tests with the given command line, so the usual Qt Test options apply. The result is 0
// if all passed. The caller must have created the QApplication, as the tests open widgets.
int runWriteWindowTests(int argc, char** argv)
{
    WriteWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writewindow.moc"

#include "../common/WriteWindowControls.h"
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
using namespace writeControls;

class WriteWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WriteFixture> f;

    static void typeInto(QWidget* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

private slots:
    void init() { f = std::make_unique<WriteFixture>(); }
    void cleanup() { f.reset(); }

    void newWindowStartsEmptyWithDateAndFrom()
    {
        frmReply* w = NewWriteWindow();
        QVERIFY(w);
        QCOMPARE(writeWindowCount(), 1);
        QCOMPARE(writeWindowAt(0), w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Postlyne! Letter"));
        QCOMPARE(txtFrom(w)->text(), QStringLiteral("Jo Writer"));
        QVERIFY(!txtDate(w)->text().isEmpty());
        QVERIFY(writeInfoAt(0).Dirty);
        QVERIFY(writeInfoAt(0).QueueFile.isEmpty());
        // Date and From are filled without marking anything.
        QCOMPARE(w->windowTitle(), WriteWindowCaption);
        QCOMPARE(cmdAttachFile(w)->text(), QStringLiteral("&Attach File"));
        QVERIFY(lblAttachFile(w)->text().isEmpty());
        // The empty Subject takes the focus.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(txtSubject(w)));
    }

    // Each new letter opens wholly inside the frame, its buttons in sight, however many are open.
    void newWindowsOpenInsideTheFrame()
    {
        windows::mainFrame()->resize(1100, 800);
        const QRect room = windows::mainFrame()->mdiArea()->viewport()->rect();
        for (int i = 0; i < 4; ++i) {
            frmReply* w = NewWriteWindow();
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
        w->subWindow()->showMaximized();
        QTRY_VERIFY(w->subWindow()->isMaximized());
        QTRY_COMPARE(cmdAddtoQueue(w)->x() + cmdAddtoQueue(w)->width() + 20, w->width());
        QCOMPARE(txtMail(w)->x() + txtMail(w)->width() + txtMail(w)->x(), w->width());
    }

    void archiveSettingDecidesSaveToArchive_data()
    {
        QTest::addColumn<bool>("archiveOutgoing");
        QTest::newRow("archive-outgoing-on") << true;
        QTest::newRow("archive-outgoing-off") << false;
    }
    void archiveSettingDecidesSaveToArchive()
    {
        QFETCH(bool, archiveOutgoing);
        config::User.ArchiveOutgoing = archiveOutgoing;
        frmReply* w = NewWriteWindow();
        QCOMPARE(writeInfoAt(0).ArchiveWhenSent, archiveOutgoing);
        QCOMPARE(cmdSaveArchive(w)->isEnabled(), !archiveOutgoing);
        QCOMPARE(mnuFileSaveArchive(w)->isEnabled(), !archiveOutgoing);
        if (!archiveOutgoing) {
            cmdSaveArchive(w)->click();
            QVERIFY(writeInfoAt(0).ArchiveWhenSent);
            QVERIFY(!cmdSaveArchive(w)->isEnabled());
            QVERIFY(!mnuFileSaveArchive(w)->isEnabled());
            // A resize does not enable it again once the letter is marked.
            w->subWindow()->resize(w->subWindow()->size() + QSize(10, 10));
            QVERIFY(!cmdSaveArchive(w)->isEnabled());
        }
    }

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
        if (!to.isEmpty())
            typeInto(txtTo(w), to);
        if (!subject.isEmpty())
            typeInto(txtSubject(w), subject);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->subWindow()->windowTitle(), caption);
    }

    void focusFrameFollowsTheHeaderField()
    {
        frmReply* w = NewWriteWindow();
        txtTo(w)->setFocus();
        QVERIFY(focusLine(w, "linControlTop")->isVisible());
        QVERIFY(txtTo(w)->font().bold());
        QCOMPARE(focusLine(w, "linControlTop")->geometry().top(), txtTo(w)->y() - 1);
        QCOMPARE(focusLine(w, "linControlLeft")->x(), txtTo(w)->x() - 1);
        QCOMPARE(focusLine(w, "linControlRight")->x(), txtTo(w)->x() + txtTo(w)->width());
        txtMail(w)->setFocus();
        QVERIFY(!focusLine(w, "linControlTop")->isVisible());
        QVERIFY(!txtTo(w)->font().bold());
        // A menu opening takes nothing away.
        txtCC(w)->setFocus();
        QFocusEvent menuOut(QEvent::FocusOut, Qt::PopupFocusReason);
        QCoreApplication::sendEvent(txtCC(w), &menuOut);
        QVERIFY(txtCC(w)->font().bold());
    }

    void restoredFromItsIconTheBodyTakesTheFocus()
    {
        frmReply* w = NewWriteWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(txtSubject(w)));
        txtSubject(w)->setText(QStringLiteral("Filled"));
        w->minimise();
        w->restoreNormal();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(txtMail(w)));
    }

    void fromAndDateChangesDoNotMarkTheLetter()
    {
        frmReply* w = NewWriteWindow();
        writeInfoAt(0).Dirty = false;
        typeInto(txtFrom(w), QStringLiteral("x"));
        typeInto(txtDate(w), QStringLiteral("y"));
        QVERIFY(!writeInfoAt(0).Dirty);
        QCOMPARE(w->windowTitle(), WriteWindowCaption);
        typeInto(txtCC(w), QStringLiteral("z"));
        QVERIFY(writeInfoAt(0).Dirty);
    }

    void designTable()
    {
        frmReply* w = NewWriteWindow();
        // Sizes from twips at 15 per pixel.
        QCOMPARE(txtSubject(w)->y(), 9);
        QCOMPARE(txtSubject(w)->x(), 40);
        QCOMPARE(txtTo(w)->y(), 40);
        QCOMPARE(txtCC(w)->y(), 56);
        QCOMPARE(txtMail(w)->y(), 77);
        QCOMPARE(cmdAddtoQueue(w)->size(), QSize(121, 20));
        QCOMPARE(control<QLabel>(w, "lblSubj")->text(), QStringLiteral("S&ubj:"));
        QCOMPARE(control<QLabel>(w, "lblTo")->text(), QStringLiteral("&To:  "));
        QCOMPARE(lblCC(w)->text(), QStringLiteral("&cc:  "));
        QCOMPARE(cmdAddtoQueue(w)->text(), QStringLiteral("&Done Writing"));
        QCOMPARE(cmdSaveArchive(w)->text(), QStringLiteral("&Save to Archive"));
        QCOMPARE(txtSubject(w)->characterLimit(), 32);
        QCOMPARE(txtMail(w)->maxLength(), 32768);
        QVERIFY(!(txtFrom(w)->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(txtDate(w)->focusPolicy() & Qt::TabFocus));
        QCOMPARE(w->helpContext(), 90);
        QCOMPARE(w->size(), QSize(606, 280));
        // The tab order of the design.
        QCOMPARE(txtSubject(w)->nextInFocusChain(), static_cast<QWidget*>(txtTo(w)));
        QCOMPARE(txtTo(w)->nextInFocusChain(), static_cast<QWidget*>(txtCC(w)));
        QCOMPARE(txtCC(w)->nextInFocusChain(), static_cast<QWidget*>(txtMail(w)));
        // The body's Tab moves on instead of typing a tab.
        txtMail(w)->setFocus();
        QTest::keyClick(txtMail(w), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cmdSaveArchive(w)));
        QVERIFY(txtMail(w)->text().isEmpty());
        QCOMPARE(cmdSaveArchive(w)->nextInFocusChain(), static_cast<QWidget*>(cmdAddtoQueue(w)));
        QCOMPARE(cmdAddtoQueue(w)->nextInFocusChain(), static_cast<QWidget*>(cmdAttachFile(w)));
        // The layout: the button column 20 pixels from the right edge, the body inside the frame.
        QCOMPARE(cmdAddtoQueue(w)->x(), w->width() - cmdAddtoQueue(w)->width() - 20);
        QCOMPARE(txtSubject(w)->width(), cmdAddtoQueue(w)->x() - txtSubject(w)->x() - 20);
        QCOMPARE(txtMail(w)->x(), 7);
        QCOMPARE(txtMail(w)->width(), w->width() - 14);
        QCOMPARE(txtMail(w)->height(), w->height() - txtMail(w)->y() - 6);
    }

    void menus()
    {
        frmReply* w = NewWriteWindow();
        QCOMPARE(mnuFileSaveArchive(w)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(mnuFileSaveAs(w)->text(), QStringLiteral("Save &As..."));
        QCOMPARE(mnuFileSaveAs(w)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(mnuFileClose(w)->text(), QStringLiteral("&Close Write Window"));
        QCOMPARE(mnuEditAddTime(w)->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(mnuEditTab(w)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        QCOMPARE(mnuEditTab(w)->text(), QStringLiteral("Ta&b"));
        QCOMPARE(mnuEditPQItem(w)[0]->text(), QStringLiteral("\"...    ...\""));
        QCOMPARE(mnuEditPQItem(w)[3]->text(), QStringLiteral("&\"    \""));
        QCOMPARE(mnuEditPQItem(w)[4]->text(), QStringLiteral("&...    ..."));
        QCOMPARE(mnuAddressUse(w)->text(), QStringLiteral("&Use an Address List..."));
        QStringList titles;
        for (QAction* a : w->childMenuBar()->actions())
            titles << a->text();
        QCOMPARE(titles,
            QStringList({ "&File", "&Edit", "&Mail", "&Window", "C&onnect to AOL", "Address &Books",
                "&Help" }));
        QStringList fileItems;
        for (QAction* a : w->childMenuBar()->actions().first()->menu()->actions())
            fileItems << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(fileItems,
            QStringList({ "&New", "&Open...", "&Save to Archive", "Save &As...", "-",
                "&Close Write Window", "-", "E&xit" }));
        QStringList addressItems;
        for (QAction* a : w->childMenuBar()->actions().at(5)->menu()->actions())
            addressItems << a->text();
        QCOMPARE(addressItems,
            QStringList({ "&Use an Address List...", "&Create an Address List...",
                "&Edit an Address List..." }));
    }

    void ctrlWInAWriteWindowWritesAnotherLetter()
    {
        frmReply* w = NewWriteWindow();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(txtSubject(w)));
        QTest::keyClick(txtSubject(w), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(writeWindowCount(), 2);
        QVERIFY(txtSubject(w)->text().isEmpty());
    }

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
        for (int n = 1; n <= 5; ++n)
            if (!signatures.at(n - 1).isEmpty())
                config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature%1").arg(n),
                    signatures.at(n - 1));
        frmReply* w = NewWriteWindow();
        QCOMPARE(mnuEditHyphen2(w)->isVisible(), visible.contains(true));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(mnuEditAddSigItem(w)[i]->isVisible(), visible.at(i));
            QCOMPARE(mnuEditAddSigItem(w)[i]->shortcut(),
                QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + i)));
            if (visible.at(i))
                QCOMPARE(mnuEditAddSigItem(w)[i]->text(),
                    QStringLiteral("&%1 ").arg(i + 1) + signatures.at(i).left(25)
                        + QStringLiteral(". . ."));
        }
    }

    void bodyFocusEnablesSignaturesAndTab()
    {
        config::WriteIni(
            config::CurrentScreenName, QStringLiteral("Signature2"), QStringLiteral("Jo"));
        frmReply* w = NewWriteWindow();
        txtSubject(w)->setFocus();
        QVERIFY(!mnuEditAddSigItem(w)[1]->isEnabled());
        QVERIFY(!mnuEditTab(w)->isVisible());
        txtMail(w)->setFocus();
        QVERIFY(mnuEditAddSigItem(w)[1]->isEnabled());
        QVERIFY(mnuEditTab(w)->isVisible());
        cmdAttachFile(w)->setFocus();
        QVERIFY(!mnuEditAddSigItem(w)[1]->isEnabled());
        QVERIFY(!mnuEditTab(w)->isVisible());
        QVERIFY(!mnuEditAddSigItem(w)[0]->isVisible());
    }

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
        typeInto(txtMail(w), before);
        mnuEditAddSigItem(w)[0]->trigger();
        QCOMPARE(txtMail(w)->text(), body);
        QVERIFY(f->boxes.shown().isEmpty());
    }

    // A plain-text signature as the preferences write it, read back from the settings file and
    // played into the letter, gives the text exactly, whatever characters it holds.
    void plainSignatureTypesBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QString ascii;
        for (char16_t c = 0x20; c < 0x7f; ++c)
            ascii += QChar(c);
        QTest::newRow("every-printable-ascii") << ascii;
        QTest::newRow("notation-characters") << "(Rheinland) +49 ^~% {x} [1]";
        QTest::newRow("non-ascii-letters")
            << QString::fromUtf8("Zoë Ångström, Straße, Ωμέγα, 名前");
        QTest::newRow("outside-the-basic-plane") << QString::fromUtf8("Jo 😀 𝄞");
        QTest::newRow("line-ends") << "Best,\nJo\n\n-- \nSpringfield";
        QTest::newRow("blanks-at-both-ends") << "  Jo  ";
        QTest::newRow("tab-inside") << "Jo\tWriter";
        QTest::newRow("question-mark-alone") << "?";
    }
    void plainSignatureTypesBackExactly()
    {
        QFETCH(QString, text);
        config::WriteIni(
            config::CurrentScreenName, QStringLiteral("Signature2"), config::signatureValue(text));
        frmReply* w = NewWriteWindow();
        QVERIFY(mnuEditAddSigItem(w)[1]->isVisible());
        txtMail(w)->setFocus();
        mnuEditAddSigItem(w)[1]->trigger();
        QCOMPARE(txtMail(w)->text(), text);
        QVERIFY(f->boxes.shown().isEmpty());
    }

    void brokenSignatureIsReportedAndHidden()
    {
        config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature4"),
            QStringLiteral("Jo{NOSUCHKEY}"));
        frmReply* w = NewWriteWindow();
        QVERIFY(mnuEditAddSigItem(w)[3]->isVisible());
        typeInto(txtMail(w), QStringLiteral("text"));
        mnuEditAddSigItem(w)[3]->trigger();
        QCOMPARE(f->boxes.texts(),
            QStringList({ "Signature 4 contains illegal characters or invalid syntax. It will not "
                          "play as written." }));
        QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne!"));
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Warning);
        QVERIFY(!mnuEditAddSigItem(w)[3]->isVisible());
        QCOMPARE(txtMail(w)->text(), QStringLiteral("text"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(txtMail(w)));
    }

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
        typeInto(txtSubject(w), QStringLiteral("Greetings"));
        if (focus == QLatin1String("button"))
            cmdAddtoQueue(w)->setFocus();
        else if (focus == QLatin1String("subject-selected"))
            txtSubject(w)->setSelection(0, 3);
        else if (focus == QLatin1String("empty-body"))
            txtMail(w)->setFocus();
        else if (focus == QLatin1String("minimised"))
            w->minimise();
        w->mnuEdit_Click();
        const QList<bool> actual { mnuEditItem(w)[EditItem::Cut]->isEnabled(),
            mnuEditItem(w)[EditItem::Copy]->isEnabled(),
            mnuEditItem(w)[EditItem::Paste]->isEnabled(),
            mnuEditItem(w)[EditItem::SelectAll]->isEnabled(), mnuEditPQ(w)->isEnabled(),
            mnuEditAddTime(w)->isEnabled() };
        QCOMPARE(actual, enabled);
    }

    // The Edit menu opened from the keyboard (Alt+E) gives the menu bar the focus for a while;
    // a header field keeps its selection meanwhile, so that Cut still has something to cut.
    void cutFromTheKeyboardMenuKeepsTheSelection()
    {
        frmReply* w = NewWriteWindow();
        typeInto(txtSubject(w), QStringLiteral("Greetings"));
        txtSubject(w)->setSelection(0, 5);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(txtSubject(w)));
        windows::mainFrame()->menuBar()->setFocus(Qt::MenuBarFocusReason);
        QTRY_VERIFY(!txtSubject(w)->hasFocus());
        QCOMPARE(txtSubject(w)->selectedText(), QStringLiteral("Greet"));
        txtSubject(w)->setFocus(Qt::PopupFocusReason);
        w->mnuEditItem_Click(EditItem::Cut); // cut
        QCOMPARE(txtSubject(w)->text(), QStringLiteral("ings"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Greet"));
    }

    void editCommands()
    {
        frmReply* w = NewWriteWindow();
        typeInto(txtTo(w), QStringLiteral("jo,al"));
        txtTo(w)->setSelection(0, 2);
        w->mnuEditItem_Click(EditItem::Cut); // cut
        QCOMPARE(txtTo(w)->text(), QStringLiteral(",al"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("jo"));
        txtTo(w)->setCursorPosition(3);
        w->mnuEditItem_Click(EditItem::Paste); // paste
        QCOMPARE(txtTo(w)->text(), QStringLiteral(",aljo"));
        w->mnuEditItem_Click(EditItem::SelectAll); // select all
        QCOMPARE(txtTo(w)->selectedText(), QStringLiteral(",aljo"));
        w->mnuEditItem_Click(EditItem::Copy); // copy
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(",aljo"));
        // Tab inserts a tab character in the body only.
        txtMail(w)->setFocus();
        w->mnuEditTab_Click();
        QCOMPARE(txtMail(w)->text(), QStringLiteral("\t"));
        txtTo(w)->setFocus();
        w->mnuEditTab_Click();
        QCOMPARE(txtTo(w)->text(), QStringLiteral(",aljo"));
        // Add Date/Time replaces the selection of the active field.
        txtCC(w)->setFocus();
        w->mnuEditAddTime_Click();
        QCOMPARE(txtCC(w)->text(),
            archive::generalDateTime(QDateTime::currentDateTime()).left(txtCC(w)->text().size()));
        QVERIFY(!txtCC(w)->text().isEmpty());
    }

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
        typeInto(txtMail(w), QStringLiteral("ab"));
        txtMail(w)->moveCursor(QTextCursor::Left);
        mnuEditPQItem(w)[item]->trigger();
        QCOMPARE(txtMail(w)->text(), QStringLiteral("a") + inserted + QStringLiteral("b"));
    }

    void subjectLimitHoldsForTypingAndPastingOnly()
    {
        frmReply* w = NewWriteWindow();
        const QString thirty = QString(30, QLatin1Char('s'));
        typeInto(txtSubject(w), thirty + QStringLiteral("abcdef"));
        QCOMPARE(txtSubject(w)->text(), thirty + QStringLiteral("ab"));
        // Pasting takes what fits.
        txtSubject(w)->setText(thirty);
        txtSubject(w)->setCursorPosition(30);
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        QTest::keyClick(txtSubject(w), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(txtSubject(w)->text(), thirty + QStringLiteral("XY"));
        txtSubject(w)->setCursorPosition(0);
        w->mnuEditItem_Click(EditItem::Paste);
        QCOMPARE(txtSubject(w)->text(), thirty + QStringLiteral("XY"));
        // Text the program puts in is not cut, and typing cannot make it longer.
        const QString forty = QString(40, QLatin1Char('p'));
        txtSubject(w)->setText(forty);
        QCOMPARE(txtSubject(w)->text(), forty);
        QTest::keyClicks(txtSubject(w), QStringLiteral("q"));
        QCOMPARE(txtSubject(w)->text().size(), 40);
        // Replacing a selection by a shorter text still works.
        txtSubject(w)->setSelection(0, 10);
        QTest::keyClicks(txtSubject(w), QStringLiteral("r"));
        QCOMPARE(txtSubject(w)->text(), QStringLiteral("r") + QString(30, QLatin1Char('p')));
    }

    // Text put in at once that passes a field's limit: what fits goes in, and the user
    // is told once how much did not; typed keys only beep. Through the real clipboard.
    void textBeyondTheLimitIsToldOnce_data()
    {
        QTest::addColumn<QString>("field"); // "subject" or "body"
        QTest::addColumn<QString>("how"); // "ctrl-v", "menu", "context", "signature", "typed"
        QTest::addColumn<int>("before"); // characters in the field first
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message"); // "" for none
        QTest::addColumn<int>("beeps");
        const QString fiveMillion(5'000'000, QLatin1Char('m'));
        const QString letter = QStringLiteral("The letter can hold at most 32,768 characters; ");
        const QString subject = QStringLiteral("The Subject can hold at most 32 characters; ");
        QTest::newRow("body-five-megabytes")
            << "body"
            << "ctrl-v" << 0 << fiveMillion << 32768 << letter + "4,967,232 were not pasted." << 1;
        QTest::newRow("body-menu-paste-two-over")
            << "body"
            << "menu" << 32760 << "0123456789" << 32768 << letter + "2 were not pasted." << 1;
        QTest::newRow("body-one-over")
            << "body"
            << "ctrl-v" << 32767 << "xy" << 32768 << letter + "1 was not pasted." << 1;
        // A line end counts as the one character the field holds.
        QTest::newRow("body-crlf-fits-exactly")
            << "body"
            << "ctrl-v" << 32763 << "ab\r\ncd" << 32768 << "" << 0;
        QTest::newRow("body-signature") << "body"
                                        << "signature" << 32765 << "abcdefghij" << 32768
                                        << letter + "7 of the signature were not added." << 1;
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
        if (how == QLatin1String("signature"))
            config::WriteIni(config::CurrentScreenName, QStringLiteral("Signature2"), offered);
        frmReply* w = NewWriteWindow();
        const bool body = field == QLatin1String("body");
        QWidget* target = body ? static_cast<QWidget*>(txtMail(w)) : txtSubject(w);
        if (body) {
            txtMail(w)->setPlainText(QString(before, QLatin1Char('b')));
            txtMail(w)->moveCursor(QTextCursor::End);
        } else {
            txtSubject(w)->setText(QString(before, QLatin1Char('b')));
            txtSubject(w)->end(false);
        }
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QGuiApplication::clipboard()->setText(offered);
        f->system.beeps = 0;
        if (how == QLatin1String("ctrl-v")) {
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else if (how == QLatin1String("menu")) {
            w->mnuEditItem_Click(EditItem::Paste);
        } else if (how == QLatin1String("context")) {
            QContextMenuEvent open(
                QContextMenuEvent::Keyboard, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(target, &open);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QLineEdit::tr("&Paste")))
                    paste = action;
            QVERIFY(paste);
            paste->trigger();
            menu->close();
        } else if (how == QLatin1String("signature")) {
            mnuEditAddSigItem(w)[1]->trigger();
        } else {
            QTest::keyClicks(target, offered);
        }
        const int length = body ? txtMail(w)->textLength() : int(txtSubject(w)->text().size());
        QCOMPARE(length, after);
        QCOMPARE(f->boxes.texts(), message.isEmpty() ? QStringList() : QStringList { message });
        if (!message.isEmpty()) {
            QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne! Message"));
            QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Warning);
        }
        QCOMPARE(f->system.beeps, beeps);
    }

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
        txtSubject(w)->setText(subject);
        txtTo(w)->setText(to);
        cmdAddtoQueue(w)->setFocus();
        cmdAddtoQueue(w)->click();
        QCOMPARE(f->boxes.texts(), QStringList({ store::RequiresSubjectAndTo }));
        QVERIFY(!w->isMinimisedWindow());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(!f->exists(QStringLiteral("~o$t000.bby")));
        QCOMPARE(store::OutgoingQueue.QueueCounter, -1);
    }

    void doneWritingQueuesTheLetter()
    {
        frmReply* w = NewWriteWindow();
        txtSubject(w)->setText(QStringLiteral("Lunch"));
        txtTo(w)->setText(QStringLiteral("al@example.com"));
        txtMail(w)->setPlainText(QStringLiteral("Noon?\nJo"));
        txtDate(w)->setText(QStringLiteral("12/22/2026 11:00:00 AM"));
        cmdAddtoQueue(w)->click();
        QCOMPARE(f->boxes.texts(),
            QStringList({ "Your letter will be copied to AOL when you log on." }));
        QCOMPARE(f->boxes.shown().first().icon, platform::Icon::Information);
        QVERIFY(w->isMinimisedWindow());
        QCOMPARE(writeInfoAt(0).QueueFile, f->path(QStringLiteral("~o$t000.bby")));
        QVERIFY(!writeInfoAt(0).Dirty);
        QCOMPARE(f->contents(QStringLiteral("~o$t000.bby")),
            QByteArray("Subj:  Lunch\r\nDate:  12/22/2026 11:00:00 AM\r\nFrom: Jo Writer\r\nTo: "
                       "al@example.com\r\n"
                       "\r\nNoon?\r\nJo\r\n"));
    }

    void attachAndDetach()
    {
        f->put(QStringLiteral("photo.gif"), "GIF89a");
        frmReply* w = NewWriteWindow();
        const int ccWidth = txtCC(w)->width();
        writeInfoAt(0).Dirty = false;
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"), [this](QDialog& d) {
            auto& dialog = static_cast<FileOpenSave&>(d);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Attach File"));
            QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cboPattern"))->currentIndex(), 1);
            dialog.setDirPath(f->dir->path());
            dialog.typeFileName(QStringLiteral("photo.gif"));
            dialog.cmdOkay_Click();
        });
        script.install();
        cmdAttachFile(w)->click();
        QVERIFY(script.unexpected.isEmpty());
        QVERIFY(f->boxes.shown().isEmpty());
        const QString path = f->path(QStringLiteral("photo.gif"));
        QCOMPARE(writeInfoAt(0).AttachedFile, path);
        QCOMPARE(lblAttachFile(w)->text(), path);
        QCOMPARE(cmdAttachFile(w)->text(), QStringLiteral("De&tach File"));
        QVERIFY(writeInfoAt(0).Dirty);
        QCOMPARE(lblAttachFile(w)->x() + lblAttachFile(w)->width(), cmdAttachFile(w)->x() - 12);
        QCOMPARE(txtCC(w)->x() + txtCC(w)->width(), lblAttachFile(w)->x() - 12);
        QVERIFY(txtCC(w)->width() < ccWidth);

        writeInfoAt(0).Dirty = false;
        cmdAttachFile(w)->click();
        QVERIFY(writeInfoAt(0).AttachedFile.isEmpty());
        QVERIFY(lblAttachFile(w)->text().isEmpty());
        QCOMPARE(cmdAttachFile(w)->text(), QStringLiteral("A&ttach File"));
        QCOMPARE(txtCC(w)->width(), txtTo(w)->width());
        QVERIFY(writeInfoAt(0).Dirty);
    }

    void attachCancelledChangesNothingButDirty()
    {
        frmReply* w = NewWriteWindow();
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"),
            [](QDialog& d) { static_cast<FileOpenSave&>(d).cmdCancel_Click(); });
        script.install();
        cmdAttachFile(w)->click();
        QVERIFY(writeInfoAt(0).AttachedFile.isEmpty());
        QCOMPARE(cmdAttachFile(w)->text(), QStringLiteral("&Attach File"));
    }

    void saveAsWritesTheLetterAndTakesTheName()
    {
        frmReply* w = NewWriteWindow();
        txtSubject(w)->setText(QStringLiteral("Notes"));
        txtTo(w)->setText(QStringLiteral("al"));
        txtDate(w)->setText(QString());
        txtMail(w)->setPlainText(QStringLiteral("one"));
        writeInfoAt(0).Dirty = true;
        DialogScript script;
        script.on(QStringLiteral("FileOpenSave"), [this](QDialog& d) {
            auto& dialog = static_cast<FileOpenSave&>(d);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Mail As"));
            QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cboPattern"))->currentIndex(), 0);
            dialog.setDirPath(f->dir->path());
            dialog.typeFileName(QStringLiteral("notes.txt"));
            dialog.cmdOkay_Click();
        });
        script.install();
        mnuFileSaveAs(w)->trigger();
        const QString path = f->path(QStringLiteral("notes.txt"));
        QCOMPARE(f->contents(path),
            QByteArray("Subj:  Notes\r\nFrom: Jo Writer\r\nTo: al\r\n\r\none\r\n"));
        QCOMPARE(w->windowTitle(), path);
        // The queue state is not changed.
        QVERIFY(writeInfoAt(0).Dirty);
        QVERIFY(writeInfoAt(0).QueueFile.isEmpty());
    }
};

int runWriteWindowTests(int argc, char** argv)
{
    WriteWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writewindow.moc"

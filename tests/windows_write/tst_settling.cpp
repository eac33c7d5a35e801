/*
 * Checks what becomes of a letter when it has to be settled: before a log-on through DirtyMail(),
 * when its window or the program closes through closingDecision(), and at start-up, when OldMail()
 * or its idle-time variant turns queue files back into windows. A typical test builds a window
 * with letter(), brings it into a state with makeState(), lays out the user's answers with
 * script(), and then makes the call under test. The answers must be in place first, because the
 * dialogs are answered while that call is running. Results are read from the outcome, the window,
 * the letter's record in store::WriteInfo and the bytes of the queue file. WriteInfo,
 * WriteWindows, WriteWindowUpper and QueueCounter are shared by the whole program, so each test
 * starts with a fresh fixture.
 */
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "store/Incoming.h"
#include "windows/dialogs/FRMNOTDO.h"
#include "windows/frame/Commands.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/write/OldMail.h"
#include "windows/write/Settling.h"

#include "doubles/FaultyFiles.h"
#include "store/Queue.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace windows;

namespace {

// A child window that refuses to close, standing in for a window whose own
// closing decision the user cancels.
class RefusingChild : public MdiChild {
public:
    int helpContext() const override { return 5; }
    bool closingDecision(CloseReason) override
    {
        // The count lets a test prove that the frame really got as far as this window, and asked
        // it once, instead of stopping earlier for another reason.
        ++asked;
        return false;
    }
    int asked = 0;
};

} // namespace

// Qt Test runs the private slots as tests, while the helpers under plain private are left alone. A
// slot ending in _data supplies the rows for the slot of the same name, and init() and cleanup()
// run around each row, not just around each test.
class SettlingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WriteFixture> f;
    // Filled by the handler in script() while frmNotDone is open: first the label, then the
    // captions of cmdYesCopy, cmdNoSave and cmdNoEdit. It stays empty when that dialog did not
    // come up, and the tests use this to skip their check of the wording.
    QStringList notDoneTexts; // label and the two captions the dialog showed

    // Opens a window that is filled in but not queued. Subject and recipient are both set because
    // queueing is refused without them. Slots are given out in the order of opening, so the first
    // letter of a test is WriteInfo[0].
    frmReply* letter(const QString& subject, const QString& body)
    {
        frmReply* w = NewWriteWindow();
        w->txtSubject->setText(subject);
        w->txtTo->setText(QStringLiteral("al@example.com"));
        w->txtMail->setPlainText(body);
        return w;
    }

    // Brings a window into one of the states of the settling table.
    void makeState(frmReply* w, const QString& state)
    {
        // A letter straight from letter() already is in this state: it has no queue file and its
        // record is dirty.
        if (state == QLatin1String("never-queued"))
            return;
        // The letter is queued with its first text before anything is changed, so in the changed
        // state the file still holds "old text" while the window holds "new text". The tests tell
        // by these two texts which side won.
        QVERIFY(store::AddQueue(*w) == store::QueueOutcome::GoOn);
        if (state == QLatin1String("queued-changed"))
            w->txtMail->setPlainText(QStringLiteral("new text"));
        // Dirty is not set by hand: changing the text must have raised it. Any state name other
        // than the two tested above, such as the plain "queued" of the attachment test, gives a
        // queued letter that must be clean.
        QCOMPARE(store::WriteInfo[w->index()].Dirty, state == QLatin1String("queued-changed"));
    }

    // Answers frmNotDone with one of its buttons, or a message box, as `answer` says.
    void script(const QString& answer, DialogScript& dialogs)
    {
        using platform::Answer;
        // The first three answers go to a message box and the next three to frmNotDone. "none"
        // scripts neither, so a test using it can go on to check that no question was asked.
        if (answer == QLatin1String("yes"))
            f->boxes.script({ Answer::Yes });
        else if (answer == QLatin1String("no"))
            f->boxes.script({ Answer::No });
        else if (answer == QLatin1String("cancel"))
            f->boxes.script({ Answer::Cancel });
        else if (answer == QLatin1String("copy") || answer == QLatin1String("later")
            || answer == QLatin1String("edit")) {
            // The handler runs after script() has returned, when the tested call opens the dialog.
            // That is why the answer is captured by value: a reference to the parameter could be
            // dangling by then.
            dialogs.on(QStringLiteral("frmNotDone"), [this, answer](QDialog& dialog) {
                auto button = [&](const char* name) {
                    return dialog.findChild<QPushButton*>(QLatin1String(name));
                };
                // The texts are read before the click, because the click answers the dialog and
                // the wording depends on the occasion it was opened for.
                notDoneTexts = { dialog.findChild<QLabel*>("lblDoneWriting")->text(),
                    button("cmdYesCopy")->text(), button("cmdNoSave")->text(),
                    button("cmdNoEdit")->text() };
                button(answer == QLatin1String("copy")     ? "cmdYesCopy"
                        : answer == QLatin1String("later") ? "cmdNoSave"
                                                           : "cmdNoEdit")
                    ->click();
            });
        }
        // Installed for "none" and the message box answers too, so that the caller can look at
        // what was seen or unexpected even when no frmNotDone was planned.
        dialogs.install();
    }

private slots:
    void init()
    {
        f = std::make_unique<WriteFixture>();
        // Texts left over from an earlier row would make a row without the dialog check a wording
        // it never showed.
        notDoneTexts.clear();
    }
    // Destroying the fixture here keeps two of them from overlapping: the assignment in init()
    // builds the new one before it lets go of the old one.
    void cleanup() { f.reset(); }

    // Each row names a starting state and an answer, then what must follow. dropSubject empties
    // the subject just before the log-on, so that an answer that would queue the letter is
    // refused. A row with neither cancelled nor savedForLater expects the log-on to go on with the
    // letter queued.
    void dirtyMailBeforeLogon_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("dropSubject");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("savedForLater");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("windowBody");
        QTest::addColumn<QString>("fileBody"); // "" when no file
        // clang-format off
        QTest::newRow("never-queued-copy") << "never-queued" << "copy" << false << false << false << true << true << false << "old text" << "old text";
        // Saving for later neither queues the letter nor stops the log-on: the outcome is
        // HeldBack, the window goes back to its icon, and the record stays dirty and without a
        // file.
        QTest::newRow("never-queued-later") << "never-queued" << "later" << false << false << true << true << false << true << "old text" << "";
        QTest::newRow("never-queued-edit") << "never-queued" << "edit" << false << true << false << false << false << true << "old text" << "";
        // The user agrees to queue the letter, but the empty subject makes queueing fail. This
        // counts as a cancel, so the window stays open for the subject to be filled in and no file
        // appears.
        QTest::newRow("never-queued-copy-refused") << "never-queued" << "copy" << true << true << false << false << false << true << "old text" << "";
        QTest::newRow("queued-changed-yes") << "queued-changed" << "yes" << false << false << false << true << true << false << "new text" << "new text";
        // No means taking the changes back, not dropping the letter: the window returns to the
        // "old text" of the file, the two agree again, and the record becomes clean.
        QTest::newRow("queued-changed-no") << "queued-changed" << "no" << false << false << false << true << true << false << "old text" << "old text";
        QTest::newRow("queued-changed-cancel") << "queued-changed" << "cancel" << false << true << false << false << true << true << "new text" << "old text";
        // The refused save must not touch the earlier queue file. Window and file therefore keep
        // different texts, "new text" and "old text", and the record stays dirty.
        QTest::newRow("queued-changed-yes-refused") << "queued-changed" << "yes" << true << true << false << false << true << true << "new text" << "old text";
        QTest::newRow("queued-unchanged") << "queued-unchanged" << "none" << false << false << false << true << true << false << "old text" << "old text";
        // clang-format on
    }
    void dirtyMailBeforeLogon()
    {
        QFETCH(QString, state);
        QFETCH(QString, answer);
        QFETCH(bool, dropSubject);
        QFETCH(bool, cancelled);
        QFETCH(bool, savedForLater);
        QFETCH(bool, minimised);
        QFETCH(bool, queued);
        QFETCH(bool, dirty);
        QFETCH(QString, windowBody);
        QFETCH(QString, fileBody);

        frmReply* w = letter(QStringLiteral("Plans"), QStringLiteral("old text"));
        makeState(w, state);
        // Letters wait minimised: settling shows each one it asks about.
        w->minimise();
        // Cleared only after makeState(), which could not have queued a letter without a subject.
        if (dropSubject)
            w->txtSubject->clear();
        DialogScript dialogs;
        script(answer, dialogs);

        const store::QueueOutcome outcome = DirtyMail(w);

        // Nothing scripted may be left over and nothing unscripted may have come up; either would
        // mean that the letter was settled by another path than the row describes.
        QVERIFY(dialogs.steps.isEmpty());
        QVERIFY2(dialogs.unexpected.isEmpty(), qPrintable(dialogs.unexpected.join(',')));
        if (answer == QLatin1String("none"))
            QVERIFY(f->boxes.shown().isEmpty() && dialogs.seen.isEmpty());
        if (answer == QLatin1String("yes") || answer == QLatin1String("no")
            || answer == QLatin1String("cancel")) {
            // The first text is compared, not the sole one, because in the refused row the message
            // about the missing subject follows this question.
            QCOMPARE(f->boxes.texts().first(),
                QStringLiteral("This letter has changed. Save the changes?"));
            QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::YesNoCancel);
        }
        if (!notDoneTexts.isEmpty())
            QCOMPARE(notDoneTexts.first(),
                QStringLiteral("About to log on! Are you done with this letter?"));
        if (dropSubject) {
            QVERIFY(f->boxes.texts().contains(store::RequiresSubjectAndTo));
            // The window's own focusWidget() is asked, not the application's, so the check does
            // not depend on the window being active on the desktop.
            QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->txtSubject));
        }
        QCOMPARE(outcome == store::QueueOutcome::Cancelled, cancelled);
        QCOMPARE(outcome == store::QueueOutcome::HeldBack, savedForLater);
        QCOMPARE(w->isMinimisedWindow(), minimised);
        const store::WriteInfoRecord& info = store::WriteInfo[w->index()];
        QCOMPARE(!info.QueueFile.isEmpty(), queued);
        QCOMPARE(info.Dirty, dirty);
        QCOMPARE(w->txtMail->text(), windowBody);
        // A fresh fixture's first queued letter gets number 000. contents() answers "<missing>"
        // for a file that is not there. Otherwise the blank line ending the headers must come
        // directly before the text, as in "\r\n\r\nold text\r\n", so extra text in between would
        // fail the check.
        const QByteArray file = f->contents(QStringLiteral("~o$t000.bby"));
        if (fileBody.isEmpty())
            QCOMPARE(file, QByteArray("<missing>"));
        else
            QVERIFY2(file.endsWith("\r\n\r\n" + fileBody.toUtf8() + "\r\n"), file.constData());
    }

    void takingBackChangesRestoresTheQueuedAttachment()
    {
        frmReply* w = letter(QStringLiteral("Pics"), QStringLiteral("see"));
        // The path is set in the record and shown in the window separately, and both happen before
        // queueing, so that the queue file names the attachment and can give it back later.
        store::WriteInfo[0].AttachedFile = QStringLiteral("/home/jo/a.gif");
        w->showAttachment(QStringLiteral("/home/jo/a.gif"));
        makeState(w, QStringLiteral("queued"));
        // Changed: detached, and the subject edited.
        ToggleAttachment(w);
        w->txtSubject->setText(QStringLiteral("Pictures"));
        f->boxes.script({ platform::Answer::No });
        DirtyMail(w);
        // Answering No reads the letter back from its file, so both kinds of change are undone
        // together. The record, the button's caption and the label must agree again, or the window
        // would show one attachment and queue another.
        QCOMPARE(w->txtSubject->text(), QStringLiteral("Pics"));
        QCOMPARE(store::WriteInfo[0].AttachedFile, QStringLiteral("/home/jo/a.gif"));
        QCOMPARE(w->cmdAttachFile->text(), QStringLiteral("De&tach File"));
        QCOMPARE(w->attachmentLabel(), QStringLiteral("/home/jo/a.gif"));
        QVERIFY(!store::WriteInfo[0].Dirty);
        QVERIFY(w->isMinimisedWindow());
    }

    void takingBackChangesOfAnUnreadableQueueFileKeepsTheWindowText()
    {
        frmReply* w = letter(QStringLiteral("Plans"), QStringLiteral("old text"));
        makeState(w, QStringLiteral("queued-changed"));
        // The replacement file breaks off within its headers. Without the blank line that ends
        // them there is no text to read, so the file counts as corrupt.
        QVERIFY(f->put(QStringLiteral("~o$t000.bby"), "Subj:  Plans\r\nTo: al"));
        f->boxes.script({ platform::Answer::No });
        const store::QueueOutcome outcome = DirtyMail(w);
        QCOMPARE(f->process.endCount, 0);
        // With the file unreadable, the window holds the last copy of the text, so it is not
        // overwritten even though the user asked to take the changes back. The record then looks
        // like that of a letter never queued, with no file and dirty, and the log-on is cancelled.
        QCOMPARE(w->txtMail->text(), QStringLiteral("new text"));
        QVERIFY(store::WriteInfo[0].QueueFile.isEmpty());
        QVERIFY(store::WriteInfo[0].Dirty);
        QVERIFY(outcome == store::QueueOutcome::Cancelled);
        QVERIFY(!w->isMinimisedWindow());
        QCOMPARE(f->boxes.texts().last(), store::CorruptedLetterText);
    }

    void takingBackChangesFromAVanishedDiskEndsAfterThePrompts()
    {
        frmReply* w = letter(QStringLiteral("Plans"), QStringLiteral("old text"));
        makeState(w, QStringLiteral("queued-changed"));
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        // Only opening this one file fails; the queueing in makeState() was already done on the
        // real file system.
        faulty.fail(platform::FaultyFileSystem::Op::Open, 71, QStringLiteral("~o$t000.bby"));
        platform::setFiles(&faulty);
        // "Save the changes?" No; the disk prompt Cancel; "really quit?" Yes.
        f->boxes.script({ platform::Answer::No, platform::Answer::Cancel, platform::Answer::Yes });
        // Under test, ending the program shows up as a ProgramEnded exception, so the test can go
        // on to inspect the last message and the files left behind.
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, DirtyMail(w));
        // The program holds a pointer to the local faulty file system, so it has to be put back
        // before that object goes out of scope.
        platform::setFiles(nullptr);
        QCOMPARE(f->boxes.texts().last(), config::ShuttingDown);
        QCOMPARE(f->boxes.shown().last().icon, platform::Icon::Stop);
        QCOMPARE(f->process.endCount, 1);
        // The letter's file is still there for the next start.
        QVERIFY(f->exists(QStringLiteral("~o$t000.bby")));
    }

    // controlMenu chooses between closing one window and quitting the program. On a quit,
    // saveUnsent decides whether letters are kept or dropped without a question. Closing a single
    // window asks the discard question whatever the letter's state. fileAfter tells whether the
    // queue file exists once the decision is made.
    void closingDecision_data()
    {
        QTest::addColumn<bool>("controlMenu");
        QTest::addColumn<bool>("saveUnsent");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("fileAfter");
        // clang-format off
        QTest::newRow("quit-save-never-queued-save-for-next-session") << false << true << "never-queued" << "copy" << true << true;
        // The same button cmdNoSave that holds a letter back at a log-on discards it here. The
        // window may close and no file is written.
        QTest::newRow("quit-save-never-queued-discard") << false << true << "never-queued" << "later" << true << false;
        QTest::newRow("quit-save-never-queued-return-to-editing") << false << true << "never-queued" << "edit" << false << false;
        QTest::newRow("quit-save-queued-changed-yes") << false << true << "queued-changed" << "yes" << true << true;
        // No drops just the changes: the file queued earlier stays for the next session and the
        // window may close.
        QTest::newRow("quit-save-queued-changed-no") << false << true << "queued-changed" << "no" << true << true;
        QTest::newRow("quit-save-queued-changed-cancel") << false << true << "queued-changed" << "cancel" << false << true;
        QTest::newRow("quit-save-queued-unchanged") << false << true << "queued-unchanged" << "none" << true << true;
        QTest::newRow("quit-nosave-never-queued") << false << false << "never-queued" << "none" << true << false;
        // With saving turned off the letter is dropped without a question, and a queue file from
        // earlier goes with it, changed or not.
        QTest::newRow("quit-nosave-queued-changed") << false << false << "queued-changed" << "none" << true << false;
        QTest::newRow("quit-nosave-queued-unchanged") << false << false << "queued-unchanged" << "none" << true << false;
        QTest::newRow("control-menu-yes") << true << true << "queued-unchanged" << "yes" << true << false;
        // Refusing the discard question keeps both the window and its queue file, and the unsaved
        // change is not asked about.
        QTest::newRow("control-menu-no") << true << true << "queued-changed" << "no" << false << true;
        QTest::newRow("control-menu-yes-never-queued") << true << true << "never-queued" << "yes" << true << false;
        // clang-format on
    }
    void closingDecision()
    {
        QFETCH(bool, controlMenu);
        QFETCH(bool, saveUnsent);
        QFETCH(QString, state);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        QFETCH(bool, fileAfter);
        frmReply* w = letter(QStringLiteral("Plans"), QStringLiteral("old text"));
        makeState(w, state);
        // Set directly, because this test calls the window's decision itself and so skips the
        // frame's question about saving the unsent mail.
        store::SaveUnsent = saveUnsent;
        DialogScript dialogs;
        script(answer, dialogs);
        const bool allowed
            = w->closingDecision(controlMenu ? CloseReason::Window : CloseReason::ProgramQuit);
        QCOMPARE(allowed, closes);
        QVERIFY(dialogs.steps.isEmpty());
        QCOMPARE(f->exists(QStringLiteral("~o$t000.bby")), fileAfter);
        if (controlMenu) {
            QCOMPARE(f->boxes.texts(), QStringList({ DiscardLetterQuestion }));
            QCOMPARE(f->boxes.shown().first().defaultButton, platform::DefaultButton::Second);
        } else if (answer == QLatin1String("none")) {
            QVERIFY(f->boxes.shown().isEmpty());
            QVERIFY(dialogs.seen.isEmpty());
        }
        if (!notDoneTexts.isEmpty())
            QCOMPARE(notDoneTexts,
                QStringList({ "About to quit, save this letter?", "&Save For Next Session",
                    "&Discard Letter", "No, &Return to Editing" }));
    }

    // The same letter is asked about twice, first for a quit and then for a log-on. Both times the
    // answer is to return to editing, which leaves the window open and unqueued so that the second
    // question can come up at all.
    void quitWordingIsForgottenAfterwards()
    {
        frmReply* w = letter(QStringLiteral("Plans"), QStringLiteral("text"));
        DialogScript quit;
        script(QStringLiteral("edit"), quit);
        QVERIFY(!w->closingDecision(CloseReason::ProgramQuit));
        QCOMPARE(notDoneTexts.first(), QStringLiteral("About to quit, save this letter?"));
        DialogScript logon;
        script(QStringLiteral("edit"), logon);
        DirtyMail(w);
        QCOMPARE(notDoneTexts.first(),
            QStringLiteral("About to log on! Are you done with this letter?"));
        QCOMPARE(notDoneTexts.at(1), QStringLiteral("&Yes, Copy to WAOL"));
        QCOMPARE(notDoneTexts.at(2), QStringLiteral("No, &Save for Later"));
    }

    void notDoneKeys()
    {
        // Enter chooses the default answer; Escape does nothing.
        DialogScript dialogs;
        dialogs.on(QStringLiteral("frmNotDone"), [](QDialog& d) {
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(d.isVisible());
            QTest::keyClick(d.findChild<QPushButton*>("cmdYesCopy"), Qt::Key_Return);
        });
        dialogs.install();
        // The dialog is opened directly, without a letter: only the mapping from key to choice is
        // of interest. The handler answers it while this call waits.
        QCOMPARE(showNotDone(NotDoneWording::Logon), NotDoneChoice::Copy);
    }

    void quitStopsAtTheFirstReturnToEditing()
    {
        letter(QStringLiteral("One"), QStringLiteral("1"));
        letter(QStringLiteral("Two"), QStringLiteral("2"));
        f->boxes.script({ platform::Answer::Yes }); // "Save the unsent mail?"
        DialogScript dialogs;
        script(QStringLiteral("edit"), dialogs);
        QVERIFY(!mainFrame()->closingDecisions());
        QCOMPARE(f->boxes.texts(), QStringList({ "Save the unsent mail?" }));
        // One dialog for two letters: after the first return to editing the second letter is not
        // asked about.
        QCOMPARE(dialogs.seen, QStringList({ "frmNotDone" }));
        // WriteWindowUpper is the highest slot in use, not a count, so 1 means that both windows
        // are still open.
        QCOMPARE(store::WriteWindowUpper, 1);
    }

    void quitCancelledByALaterWindowLeavesNoDeadQueueFile()
    {
        frmReply* w = letter(QStringLiteral("Plans"), QStringLiteral("text"));
        makeState(w, QStringLiteral("queued-unchanged"));
        // Added after the letter, so the frame comes to it when the write window has already
        // agreed to close and has deleted its queue file. The refusal then leaves that window open
        // without its file.
        auto* refusing = new RefusingChild;
        mainFrame()->addChild(refusing);
        refusing->show();
        f->boxes.script({ platform::Answer::No }); // "Save the unsent mail?": No
        QVERIFY(!mainFrame()->closingDecisions());
        QCOMPARE(refusing->asked, 1);
        // The write window stays open, its queue file is gone: it is not queued any more.
        QVERIFY(!f->exists(QStringLiteral("~o$t000.bby")));
        // A record still naming the deleted file would let the letter pass as queued. Forgetting
        // the name and marking it dirty makes it a never-queued letter again.
        QVERIFY(store::WriteInfo[0].QueueFile.isEmpty());
        QVERIFY(store::WriteInfo[0].Dirty);
        // The next log-on offers it again instead of failing on a missing file.
        DialogScript dialogs;
        script(QStringLiteral("copy"), dialogs);
        QVERIFY(DirtyMail(w) == store::QueueOutcome::GoOn);
        QCOMPARE(dialogs.seen, QStringList({ "frmNotDone" }));
        // The name is taken from the record, because queueing again may give the letter another
        // number than its first one.
        QVERIFY(f->exists(QFileInfo(store::WriteInfo[0].QueueFile).fileName()));
        // This child's closingDecision() refuses each time, so the test ends it through
        // closeDecided() instead of asking it.
        refusing->closeDecided();
    }

    void closingTheSecondOfThreeRenumbersTheTags()
    {
        frmReply* first = letter(QStringLiteral("A"), QStringLiteral("a"));
        frmReply* second = letter(QStringLiteral("B"), QStringLiteral("b"));
        frmReply* third = letter(QStringLiteral("C"), QStringLiteral("c"));
        makeState(third, QStringLiteral("queued-unchanged"));
        // Kept as a copy, because the record moves from slot 2 to slot 1 when the second window
        // closes and a reference to the slot would then be useless.
        const store::WriteInfoRecord thirdInfo = store::WriteInfo[2];
        f->boxes.script({ platform::Answer::Yes });
        second->mnuFileClose_Click();
        QCOMPARE(f->boxes.texts(), QStringList({ DiscardLetterQuestion }));
        QCOMPARE(store::WriteWindowUpper, 1);
        QCOMPARE(WriteWindows, QVector<frmReply*>({ first, third }));
        QCOMPARE(first->Tag, QStringLiteral("0"));
        // Tag, place in WriteWindows and place in WriteInfo are one and the same number. When slot
        // 1 goes, the third window moves from 2 to 1 in each of them, and its queue file must move
        // with it.
        QCOMPARE(third->Tag, QStringLiteral("1"));
        QCOMPARE(store::WriteInfo[1].QueueFile, thirdInfo.QueueFile);
        // No to the question keeps the window.
        f->boxes.script({ platform::Answer::No });
        third->mnuFileClose_Click();
        QCOMPARE(store::WriteWindowUpper, 1);
        // The control menu's close asks the same and removes the slot.
        f->boxes.script({ platform::Answer::Yes });
        // By now the first window is in slot 0 and the third in slot 1, so this removal shifts the
        // third once more, down to 0.
        QVERIFY(first->subWindow()->close());
        QCOMPARE(store::WriteWindowUpper, 0);
        QCOMPARE(third->Tag, QStringLiteral("0"));
        QVERIFY(!f->exists(QStringLiteral("~o$t000.bby"))
            || store::WriteInfo[0].QueueFile.endsWith("~o$t000.bby"));
        f->boxes.script({ platform::Answer::Yes });
        QVERIFY(third->subWindow()->close());
        // With no window open the highest slot is -1, one below the first valid index.
        QCOMPARE(store::WriteWindowUpper, -1);
        QVERIFY(WriteWindows.isEmpty());
        QVERIFY(store::WriteInfo.isEmpty());
    }

    void removeWriteWindowMovesRecords()
    {
        store::WriteWindowUpper = 2;
        store::WriteInfo.resize(3);
        // Null entries stand in for the windows, so the test covers just the moving of records and
        // depends on RemoveWriteWindow() coping with a slot that has no window.
        WriteWindows = { nullptr, nullptr, nullptr };
        for (int i = 0; i < 3; ++i)
            store::WriteInfo[i].QueueFile = QString::number(i);
        RemoveWriteWindow(0);
        QCOMPARE(store::WriteWindowUpper, 1);
        // The records are named after their slots "0", "1" and "2". Removing slot 0 must shift the
        // others down in order, leaving "1" and "2".
        QCOMPARE(store::WriteInfo[0].QueueFile, QStringLiteral("1"));
        QCOMPARE(store::WriteInfo[1].QueueFile, QStringLiteral("2"));
        RemoveWriteWindow(1);
        RemoveWriteWindow(0);
        QCOMPARE(store::WriteWindowUpper, -1);
        QVERIFY(store::WriteInfo.isEmpty());
        RemoveWriteWindow(0); // nothing left: no harm
        QCOMPARE(store::WriteWindowUpper, -1);
        WriteWindows.clear();
    }

    // ---- OldMail ----

    void oldMailRestoresEveryReadableQueueFile_data()
    {
        QTest::addColumn<QStringList>("files"); // name=content; "BAD" for an unreadable file
        QTest::addColumn<int>("windows");
        // The expected counter is the highest number among the files that remain, not how many
        // there are. Files 000 and 007 give two windows but a counter of 7, and when 002 turns out
        // unreadable the counter falls back to 1.
        QTest::addColumn<int>("queueCounter");
        QTest::addColumn<QStringList>("gone");
        const QString good = QStringLiteral(
            "Subj:  Hello %1\r\nDate:  1/2/2026\r\nFrom: Jo\r\nTo: al,bo\r\n\r\nText %1\r\n");
        QTest::newRow("three-readable")
            << QStringList({ "000", "001", "002" }) << 3 << 2 << QStringList();
        QTest::newRow("last-of-three-unreadable")
            << QStringList({ "000", "001", "002=BAD" }) << 2 << 1 << QStringList({ "~o$t002.bby" });
        // The remaining files keep their names: new names continue above the highest.
        QTest::newRow("middle-of-three-unreadable")
            << QStringList({ "000", "001=BAD", "002" }) << 2 << 2 << QStringList({ "~o$t001.bby" });
        QTest::newRow("gap-in-the-numbers")
            << QStringList({ "000", "007" }) << 2 << 7 << QStringList();
    }
    void oldMailRestoresEveryReadableQueueFile()
    {
        QFETCH(QStringList, files);
        QFETCH(int, windows);
        QFETCH(int, queueCounter);
        QFETCH(QStringList, gone);
        for (const QString& file : files) {
            const QString number = file.left(3);
            // The bad content stops after the headers, with no blank line and no text, which makes
            // the file unreadable; such a file is deleted during the restore.
            const QByteArray content = file.endsWith(QLatin1String("=BAD"))
                ? QByteArray("Subj:  broken\r\nTo: al\r\n")
                : QStringLiteral("Subj:  Hello %1\r\nDate:  1/2/2026\r\nFrom: Jo\r\nTo: "
                                 "al,bo\r\n\r\nText %1\r\n")
                      .arg(number)
                      .toUtf8();
            QVERIFY(f->put(QStringLiteral("~o$t%1.bby").arg(number), content));
        }
        OldMail();
        QCOMPARE(store::WriteWindowUpper, windows - 1);
        QCOMPARE(store::QueueCounter, queueCounter);
        for (const QString& name : gone)
            QVERIFY(!f->exists(name));
        for (int i = 0; i < windows; ++i) {
            frmReply* w = WriteWindows[i];
            QVERIFY(w->isMinimisedWindow());
            QVERIFY(!store::WriteInfo[i].Dirty);
            const QString name = QFileInfo(store::WriteInfo[i].QueueFile).fileName();
            // The number is cut from the file name, for example "007" from "~o$t007.bby", and not
            // taken from the loop index. With a gap or a deleted file, slot 1 may well hold letter
            // 007 or 002.
            const QString number = name.mid(4, 3);
            QCOMPARE(store::WriteInfo[i].QueueFile, f->path(name));
            QCOMPARE(w->txtSubject->text(), QStringLiteral("Hello ") + number);
            QCOMPARE(w->txtTo->text(), QStringLiteral("al,bo"));
            QCOMPARE(w->txtMail->text(), QStringLiteral("Text ") + number);
            QCOMPARE(w->windowTitle(), QStringLiteral("Mail to: al,bo  Re: Hello ") + number);
            // The icon shows the same caption, though the window had none on its way there.
            if (w->subWindow())
                QCOMPARE(w->subWindow()->windowTitle(), w->windowTitle());
            // The window keeps a new window's date and sender.
            QCOMPARE(w->txtFrom->text(), QStringLiteral("Jo Writer"));
            // The date in the file belongs to the time of queueing; the restored window shows that
            // of a new window instead.
            QVERIFY(w->txtDate->text() != QLatin1String("1/2/2026"));
        }
        QVERIFY(f->boxes.shown().isEmpty());
        // A new letter never takes a name in use.
        frmReply* fresh = letter(QStringLiteral("New"), QStringLiteral("n"));
        // Queueing takes the number after the counter, padded to three digits: after 000 and 007
        // the new letter goes into "~o$t008.bby".
        store::AddQueue(*fresh);
        QCOMPARE(QFileInfo(store::WriteInfo[fresh->index()].QueueFile).fileName(),
            QStringLiteral("~o$t%1.bby").arg(queueCounter + 1, 3, 10, QLatin1Char('0')));
    }

    void oldMailStopsWhenTheUserGivesUpOnTheDisk()
    {
        for (const char* name : { "~o$t000.bby", "~o$t001.bby", "~o$t002.bby" })
            QVERIFY(f->put(QLatin1String(name), "Subj:  S\r\nTo: someone\r\n\r\nT\r\n"));
        auto real = platform::createPosixFileSystem();
        platform::FaultyFileSystem faulty(*real);
        faulty.fail(platform::FaultyFileSystem::Op::Open, 71, QStringLiteral("~o$t001.bby"));
        platform::setFiles(&faulty);
        // The disk prompt Cancel, then No to "really quit?" would retry: Yes gives up.
        f->boxes.script({ platform::Answer::Cancel, platform::Answer::No, platform::Answer::Cancel,
            platform::Answer::Yes });
        OldMail();
        platform::setFiles(nullptr);
        QCOMPARE(f->process.endCount, 0);
        // Only file 000, read before the failing one, has become a window. Giving up ends the
        // restore but not the program, so file 002 is not opened although nothing is wrong with
        // it.
        QCOMPARE(store::WriteWindowUpper, 0);
        QVERIFY(QueueRestoreStop);
        // Nothing is deleted: the files wait for the next start.
        for (const char* name : { "~o$t000.bby", "~o$t001.bby", "~o$t002.bby" })
            QVERIFY(f->exists(QLatin1String(name)));
        // The number of a file not restored is not handed out again.
        QCOMPARE(store::QueueCounter, 2);
    }

    void oldMailWithAMissingArchiveDirectoryAsksForTheFloppy()
    {
        // The directory is not there at all, which is a different case from one file that cannot
        // be opened: the prompt is another one, and cancelling it ends the program without a
        // second question.
        config::User.ArchivePath = f->path(QStringLiteral("gone/"));
        f->boxes.script({ platform::Answer::Cancel });
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, OldMail());
        QCOMPARE(f->boxes.texts(), QStringList({ config::FloppyCheckText, config::ShuttingDown }));
        QCOMPARE(f->boxes.shown().first().buttons, platform::Buttons::OkCancel);
        QCOMPARE(f->boxes.shown().first().title, QStringLiteral("Postlyne!"));
    }

    void oldMailRestoresAttachmentAndEmptyText()
    {
        // The first blank line ends the headers and the last "\r\n" belongs to the empty text.
        // That separates an empty letter from a file cut off in its headers.
        QVERIFY(f->put(QStringLiteral("~o$t000.bby"),
            "Subj:  Pics\r\nFrom: Jo\r\nTo: al\r\nAttached File: /home/jo/a.gif\r\n\r\n\r\n"));
        QVERIFY(f->put(
            QStringLiteral("~o$t001.bby"), "Subj:  Empty\r\nFrom: Jo\r\nTo: bo\r\n\r\n\r\n"));
        OldMail();
        QCOMPARE(store::WriteWindowUpper, 1);
        QCOMPARE(store::WriteInfo[0].AttachedFile, QStringLiteral("/home/jo/a.gif"));
        QCOMPARE(WriteWindows[0]->cmdAttachFile->text(), QStringLiteral("De&tach File"));
        QCOMPARE(WriteWindows[0]->attachmentLabel(), QStringLiteral("/home/jo/a.gif"));
        QCOMPARE(WriteWindows[0]->txtMail->text(), QString());
        // A queued letter without text is a letter, not a corrupt file.
        QCOMPARE(WriteWindows[1]->txtSubject->text(), QStringLiteral("Empty"));
        QCOMPARE(WriteWindows[1]->txtMail->text(), QString());
        QVERIFY(f->exists(QStringLiteral("~o$t001.bby")));
    }

    // The restored windows come up as icons in one go: the frame activates only the last one
    // (each activation makes every other window step back), and a window shows its controls,
    // laid out, only once the user restores it.
    void oldMailActivatesOnlyTheLastWindow()
    {
        for (const char* name : { "~o$t000.bby", "~o$t001.bby", "~o$t002.bby" })
            QVERIFY(f->put(QLatin1String(name), "Subj:  S\r\nTo: someone\r\n\r\nT\r\n"));
        // The spy is set up before the restore, so it counts the activations caused by OldMail()
        // and nothing else.
        QSignalSpy activations(mainFrame()->mdiArea(), &QMdiArea::subWindowActivated);
        OldMail();
        QCOMPARE(store::WriteWindowUpper, 2);
        QCOMPARE(activations.size(), 1);
        QCOMPARE(mainFrame()->mdiArea()->activeSubWindow(), WriteWindows[2]->subWindow());
        // The frame shows the menus of its active child, so they too must be those of the last
        // window.
        QCOMPARE(mainFrame()->menuBar()->actions(), WriteWindows[2]->childMenuBar()->actions());
        for (frmReply* w : std::as_const(WriteWindows)) {
            // An icon is a visible subwindow around a hidden write window: the frame around it
            // shows, while the controls inside wait until the user restores it.
            QVERIFY(w->isMinimisedWindow());
            QVERIFY(w->subWindow()->isVisible());
            QVERIFY(!w->isVisible());
        }

        frmReply* first = WriteWindows[0];
        first->restoreNormal();
        QVERIFY(!first->isMinimisedWindow());
        QVERIFY(first->txtMail->isVisible());
        QCOMPARE(mainFrame()->mdiArea()->activeSubWindow(), first->subWindow());
        // Focus may arrive through the event loop a little later than the restore, so the check
        // waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), first->txtMail);
        // Filling in the controls and laying them out late must not count as an edit, or the user
        // would be asked to save a letter he has merely looked at.
        QVERIFY(!store::WriteInfo[0].Dirty);
        // Laid out as a window opened at once is.
        frmReply* opened = NewWriteWindow();
        QCOMPARE(first->size(), opened->size());
        QCOMPARE(first->txtMail->geometry(), opened->txtMail->geometry());
        QCOMPARE(first->cmdAddtoQueue->geometry(), opened->cmdAddtoQueue->geometry());
        QCOMPARE(first->txtTo->geometry(), opened->txtTo->geometry());
    }

    // The frame's start-up lists the queue at once but builds its windows only once the
    // frame is idle, a few at a time; they end up as OldMail leaves them, and the steps that
    // follow the restore come after them.
    void queueRestoreWhenIdleBuildsTheWindowsAfterwards()
    {
        // Ten files are more than one turn builds, so the test can catch the restore halfway.
        const int files = 10;
        for (int n = 0; n < files; ++n)
            QVERIFY(f->put(QStringLiteral("~o$t%1.bby").arg(n, 3, 10, QLatin1Char('0')),
                QStringLiteral("Subj:  S%1\r\nTo: someone\r\n\r\nT\r\n").arg(n).toUtf8()));
        QStringList steps;
        // Declared after steps, so it runs before steps is destroyed, even when a failed check
        // leaves the test early. The queued step refers to that local list and must not be left
        // waiting beyond the test.
        const auto finish = qScopeGuard([] { finishQueueRestore(); });
        oldMailWhenIdle();
        afterQueueRestore(
            [&] { steps << QStringLiteral("after %1").arg(store::WriteWindowUpper); });
        restoreQueueWhenIdle();
        // Handling the events already waiting must not start the restore; it waits for the event
        // loop to be about to block.
        QTest::qWait(0);
        QCOMPARE(store::WriteWindowUpper, -1);
        QVERIFY(steps.isEmpty());
        // The event loop of a test never blocks; the frame's does once it is idle.
        emit QAbstractEventDispatcher::instance()->aboutToBlock();
        // The idle signal merely sets the work going. The first window comes in a later turn of
        // the event loop.
        QCOMPARE(store::WriteWindowUpper, -1);
        // On a real display the area makes the first icon active as it is shown.
        QTRY_VERIFY(store::WriteWindowUpper >= 0);
        // Some windows exist but not the last one, which proves that the work is spread over
        // several turns.
        QVERIFY(store::WriteWindowUpper < files - 1);
        // Makes an early window active halfway through, so that the last check on the active
        // window shows the restore itself putting the last one in front.
        mainFrame()->mdiArea()->setActiveSubWindow(WriteWindows[0]->subWindow());
        // The step reads WriteWindowUpper when it runs, not when it is registered. "after 9"
        // therefore says that all ten windows, slots 0 to 9, were there first.
        QTRY_COMPARE(steps, QStringList { "after 9" });
        for (int n = 0; n < files; ++n) {
            QCOMPARE(WriteWindows[n]->txtSubject->text(), QStringLiteral("S%1").arg(n));
            QCOMPARE(WriteWindows[n]->subWindow()->windowTitle(),
                QStringLiteral("Mail to: someone  Re: S%1").arg(n));
            QVERIFY(WriteWindows[n]->isMinimisedWindow());
        }
        QCOMPARE(mainFrame()->mdiArea()->activeSubWindow(), WriteWindows[files - 1]->subWindow());
        QCOMPARE(store::QueueCounter, files - 1);
        // Once done, a step runs at once.
        afterQueueRestore([&] { steps << QStringLiteral("later"); });
        QCOMPARE(steps.size(), 2);
    }

    // What needs every queued letter's window finishes the restore first: a new letter
    // takes the slot after them and a new queue number.
    void aNewLetterFinishesTheRestoreFirst()
    {
        for (const char* name : { "~o$t000.bby", "~o$t004.bby" })
            QVERIFY(f->put(QLatin1String(name), "Subj:  S\r\nTo: someone\r\n\r\nT\r\n"));
        bool after = false;
        const auto finish = qScopeGuard([] { finishQueueRestore(); });
        oldMailWhenIdle();
        afterQueueRestore([&] { after = true; });
        restoreQueueWhenIdle();
        // Opening a window finishes the pending restore on the spot, including the waiting step.
        // The two queued letters thus take slots 0 and 1, and the new one gets slot 2.
        frmReply* fresh = letter(QStringLiteral("New"), QStringLiteral("n"));
        QVERIFY(after);
        QCOMPARE(store::WriteWindowUpper, 2);
        QCOMPARE(fresh->index(), 2);
        QCOMPARE(
            QFileInfo(store::WriteInfo[1].QueueFile).fileName(), QStringLiteral("~o$t004.bby"));
        // The highest restored number is 4, so the next file is 005; the unused numbers 001 to 003
        // are not filled in.
        store::AddQueue(*fresh);
        QCOMPARE(
            QFileInfo(store::WriteInfo[2].QueueFile).fileName(), QStringLiteral("~o$t005.bby"));
        // The turns that were to come find nothing left.
        emit QAbstractEventDispatcher::instance()->aboutToBlock();
        QTest::qWait(0);
        QCOMPARE(store::WriteWindowUpper, 2);
    }

    // Arranging the windows (Ctrl+H tiles without opening the menu) takes the queue's
    // windows that are still to be built along.
    void arrangingFinishesTheRestoreFirst()
    {
        for (const char* name : { "~o$t000.bby", "~o$t001.bby", "~o$t002.bby" })
            QVERIFY(f->put(QLatin1String(name), "Subj:  S\r\nTo: someone\r\n\r\nT\r\n"));
        const auto finish = qScopeGuard([] { finishQueueRestore(); });
        oldMailWhenIdle();
        restoreQueueWhenIdle();
        // Nothing is built yet at this point, so the windows counted after the next call can be
        // due to arrange() alone.
        QCOMPARE(store::WriteWindowUpper, -1);
        mainFrame()->arrange(MDIWaolMail::Arrangement::TileHorizontal);
        QCOMPARE(store::WriteWindowUpper, 2);
    }

    void queueRestoreRoundTripKeepsTheText()
    {
        // The blank line in the middle and the line break at the end are the parts most easily
        // lost on the way through a file.
        frmReply* w = letter(QStringLiteral("Trip"), QStringLiteral("line one\n\nline three\n"));
        w->cmdAddtoQueue->click();
        const QByteArray first = f->contents(QStringLiteral("~o$t000.bby"));
        // Quit keeping the letter, start again, queue again: the file stays the same.
        store::SaveUnsent = true;
        QVERIFY(w->closingDecision(CloseReason::ProgramQuit));
        WriteFixture::closeAllChildren();
        QCOMPARE(store::WriteWindowUpper, -1);
        // Puts the counter back to its value before any letter was queued, as at a new start, so
        // OldMail() has to work it out from the file again.
        store::QueueCounter = -1;
        OldMail();
        QCOMPARE(store::WriteWindowUpper, 0);
        QCOMPARE(WriteWindows[0]->txtMail->text(), QStringLiteral("line one\n\nline three\n"));
        // The restored letter still knows its queue file, so queueing it again rewrites 000 and
        // the two versions can be compared.
        store::AddQueue(*WriteWindows[0]);
        const QByteArray second = f->contents(QStringLiteral("~o$t000.bby"));
        // The Date line is left out because the restored window carries its own date. The parts
        // before "Date:" and from "From:" onwards must match byte for byte.
        QCOMPARE(second.left(second.indexOf("Date:")), first.left(first.indexOf("Date:")));
        QCOMPARE(second.mid(second.indexOf("From:")), first.mid(first.indexOf("From:")));
        QVERIFY(first.endsWith("\r\n\r\nline one\r\n\r\nline three\r\n\r\n"));
    }
};

int runSettlingTests(int argc, char** argv)
{
    // QTest::qExec() gives back 0 when the tests pass and a count of failures otherwise, which the
    // caller receives unchanged.
    SettlingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settling.moc"

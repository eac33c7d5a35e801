// The autosave of the write windows on the real disk: a letter with changes that are not
// queued is in its recovery file soon after typing stops; the file goes when the letter
// is queued or discarded; the next start offers the letters back as they were.
#include "../common/WriteWindowControls.h"
#include "Fixture.h"

#include "client/ClientState.h"
#include "client/Logon.h"
#include "client/SessionWindows.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/online/FRMONLIN.h"
#include "windows/write/OldMail.h"
#include "windows/write/Settling.h"
#include "windows/write/WriteDrafts.h"

#include "store/Drafts.h"
#include "store/LetterFiles.h"
#include "store/Queue.h"

#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>

using namespace windows;
using namespace writeControls;
using platform::Answer;

class AutosaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WriteFixture> f;
    const QString firstDraft = store::draftFileName(0);

    std::optional<store::Draft> draftOnDisk(const QString& name) const
    {
        return store::draftOf(f->contents(name));
    }

    // A new letter typed, its window saving after a pause of `pauseMs` (20 ms: soon) and
    // at least every `longestMs` while typing goes on.
    frmReply* typed(const QString& subject, int pauseMs = 20, int longestMs = 60000)
    {
        frmReply* w = NewWriteWindow();
        w->draftKeeper()->setDelays(pauseMs, longestMs);
        txtTo(w)->setText("ann@example.com");
        txtSubject(w)->setText(subject);
        txtMail(w)->setPlainText("Dear Ann,\nthe text.");
        return w;
    }

    static store::Draft draft(const QString& subject, const QString& queueFile = {})
    {
        store::Draft d;
        d.letter.Date = "12/24/2026 9:30:00 AM";
        d.letter.From = "Jo Writer";
        d.letter.To = "kim@example.com";
        d.letter.CC = "lee@example.com";
        d.letter.Subject = subject;
        d.letter.Body = "Line one\r\nline two";
        d.caption = "Mail to: kim@example.c Re: " + subject;
        d.queueFile = queueFile;
        return d;
    }

private slots:
    void init() { f = std::make_unique<WriteFixture>(); }
    void cleanup() { f.reset(); }

    // Saved once typing pauses, private to its owner, with every field and the caption;
    // queuing the letter removes the file.
    void savedAfterAPauseAndGoneWhenQueued()
    {
        frmReply* w = typed("Lunch");
        QTRY_VERIFY(draftOnDisk(firstDraft).has_value());
        const store::Draft saved = *draftOnDisk(firstDraft);
        QCOMPARE(saved.letter.To, QStringLiteral("ann@example.com"));
        QCOMPARE(saved.letter.Subject, QStringLiteral("Lunch"));
        QCOMPARE(saved.letter.Body, QStringLiteral("Dear Ann,\r\nthe text."));
        QCOMPARE(saved.caption, w->windowTitle());
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(f->path(firstDraft)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));

        f->boxes.script({ Answer::Ok });
        cmdAddtoQueue(w)->click();
        QVERIFY(!f->exists(firstDraft));
        QVERIFY(f->exists(store::queueFileName(0)));
        // Changed after queueing: saved again, now naming its queue file.
        txtMail(w)->setPlainText("A new text");
        QTRY_COMPARE(
            draftOnDisk(firstDraft).value_or(store::Draft()).queueFile, store::queueFileName(0));
    }

    // While typing goes on without a pause the letter is still saved, at the longest
    // interval.
    void savedWhileTypingGoesOn()
    {
        typed("Busy", 60000, 50);
        QTRY_VERIFY(f->exists(firstDraft));
    }

    // Discarded: the file goes with the letter; kept open after No, the file stays.
    void goneWhenDiscarded()
    {
        frmReply* w = typed("Scrap");
        QTRY_VERIFY(f->exists(firstDraft));
        f->boxes.script({ Answer::No });
        w->mnuFileClose_Click();
        QVERIFY(f->exists(firstDraft));
        f->boxes.script({ Answer::Yes });
        w->mnuFileClose_Click();
        QTRY_COMPARE(writeWindowCount(), 0);
        QVERIFY(!f->exists(firstDraft));
    }

    // The next start: a new letter comes back in a window of its own as it was, a queued
    // letter's changes go into the window of its queue file, a copy that was queued as
    // it stands is dropped without a word; nothing is queued by the restore.
    void offeredBackAtTheStart()
    {
        store::LetterRecord queuedLetter = draft("Queued before").letter;
        queuedLetter.Body = "the queued text";
        QVERIFY(f->put(store::queueFileName(4),
            store::letterFileBytes(queuedLetter, store::LetterLayout::WriteWindow)));
        store::Draft alreadyQueued = draft("Queued before");
        alreadyQueued.letter.Body = "the queued text";
        store::Draft changed = draft("Queued before, changed", store::queueFileName(4));
        store::Draft fresh = draft("Never queued");
        fresh.letter.AttachedFile = f->path("photo.jpg");
        fresh.archiveWhenSent = true;
        QVERIFY(f->put(store::draftFileName(0), store::draftBytes(alreadyQueued)));
        QVERIFY(f->put(store::draftFileName(1), store::draftBytes(changed)));
        QVERIFY(f->put(store::draftFileName(2), store::draftBytes(fresh)));
        restoreQueueFile(store::queueFileName(4));
        QCOMPARE(writeWindowCount(), 1);

        f->boxes.script({ Answer::Yes });
        restoreLeftoverDrafts();
        QCOMPARE(f->boxes.texts(),
            QStringList({ "2 letters were being written when Postlyne stopped. Restore them?" }));
        QCOMPARE(writeWindowCount(), 2);

        frmReply* queuedWindow = writeWindowAt(0);
        QCOMPARE(txtSubject(queuedWindow)->text(), QStringLiteral("Queued before, changed"));
        QCOMPARE(writeInfoAt(0).QueueFile, f->path(store::queueFileName(4)));
        QVERIFY(writeInfoAt(0).Dirty);

        frmReply* freshWindow = writeWindowAt(1);
        QCOMPARE(txtSubject(freshWindow)->text(), QStringLiteral("Never queued"));
        QCOMPARE(txtCC(freshWindow)->text(), QStringLiteral("lee@example.com"));
        QCOMPARE(txtMail(freshWindow)->toPlainText(), QStringLiteral("Line one\nline two"));
        QCOMPARE(txtDate(freshWindow)->text(), QStringLiteral("12/24/2026 9:30:00 AM"));
        QCOMPARE(freshWindow->writeInfo().AttachedFile, f->path("photo.jpg"));
        QCOMPARE(cmdAttachFile(freshWindow)->text(), DetachCaption);
        QCOMPARE(freshWindow->windowTitle(), fresh.caption);
        QVERIFY(!cmdSaveArchive(freshWindow)->isEnabled());
        QVERIFY(writeInfoAt(1).QueueFile.isEmpty());
        QVERIFY(writeInfoAt(1).Dirty);

        // The copy is gone; the others stay until their letters are queued or discarded.
        QVERIFY(!f->exists(store::draftFileName(0)));
        QVERIFY(store::draftOf(f->contents(store::draftFileName(2))) == fresh);
        QCOMPARE(freshWindow->draftKeeper()->file(), f->path(store::draftFileName(2)));
    }

    // A session's end closes a letter never queued and opens it again, kept for the next
    // session: its recovery file goes with it to the new window, and the sent letter's
    // goes with the sent letter.
    void keptLetterKeepsItsFile()
    {
        installSessionWindows();
        frmReply* sent = typed("Sent");
        f->boxes.script({ Answer::Ok });
        cmdAddtoQueue(sent)->click();
        txtMail(sent)->setPlainText("changed after queuing");
        typed("Kept");
        QTRY_VERIFY(f->exists(store::draftFileName(0)) && f->exists(store::draftFileName(1)));
        // The sent letter's change was queued again before the log-on.
        f->boxes.script({ Answer::Yes });
        QCOMPARE(DirtyMail(sent), store::QueueOutcome::GoOn);
        QVERIFY(!f->exists(store::draftFileName(0)));

        client::Session.CopiedToClient = true;
        client::Session.TypedQueueFiles = { writeInfoAt(0).QueueFile };
        f->boxes.script({ Answer::Yes });
        client::FinishSession();
        QCOMPARE(writeWindowCount(), 1);
        QCOMPARE(txtSubject(writeWindowAt(0))->text(), QStringLiteral("Kept"));
        QCOMPARE(writeWindowAt(0)->draftKeeper()->file(), f->path(store::draftFileName(1)));
        QCOMPARE(draftOnDisk(store::draftFileName(1)).value_or(store::Draft()).letter.Subject,
            QStringLiteral("Kept"));
        client::setSessionWindows(nullptr);
        client::resetClientState();
    }

    // No to the offer: the files go and no window opens.
    void declinedAtTheStart()
    {
        QVERIFY(f->put(store::draftFileName(3), store::draftBytes(draft("Not wanted"))));
        QVERIFY(f->put(store::draftFileName(5), "not a letter being written"));
        f->boxes.script({ Answer::No });
        restoreLeftoverDrafts();
        QCOMPARE(f->boxes.texts(),
            QStringList({ "1 letter was being written when Postlyne stopped. Restore it?" }));
        QCOMPARE(writeWindowCount(), 0);
        QVERIFY(!f->exists(store::draftFileName(3)));
        // A file that is no recovery file of ours is left alone.
        QVERIFY(f->exists(store::draftFileName(5)));
    }
};

int runAutosaveTests(int argc, char** argv)
{
    AutosaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_autosave.moc"

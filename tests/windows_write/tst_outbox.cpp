// The Outbox over a real queue directory: one row per queued, held-back, kept or typed
// letter, read from the queue files; the rows follow every change of the queue; a row
// opens its letter's window, and a discard asks the letter's own question.
#include "../common/WriteWindowControls.h"
#include "Fixture.h"

#include "client/ClientState.h"
#include "client/SessionWindows.h"
#include "windows/dialogs/FRMNOTDO.h"
#include "windows/frame/Commands.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/online/FRMONLIN.h"
#include "windows/write/Outbox.h"
#include "windows/write/Settling.h"

#include "store/Queue.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace windows;
using namespace writeControls;
using platform::Answer;

class OutboxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WriteFixture> f;

    frmReply* letter(const QString& to, const QString& subject, const QString& body)
    {
        frmReply* w = NewWriteWindow();
        txtTo(w)->setText(to);
        txtSubject(w)->setText(subject);
        txtMail(w)->setPlainText(body);
        return w;
    }

    frmReply* queued(const QString& to, const QString& subject, const QString& body)
    {
        frmReply* w = letter(to, subject, body);
        f->boxes.script({ Answer::Ok });
        cmdAddtoQueue(w)->click();
        return w;
    }

    // The rows as the Outbox shows them, sorted as it is: "state|to|subject" each.
    static QStringList shown(frmOutbox* box)
    {
        QStringList rows;
        QAbstractItemModel* m = box->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            rows << m->index(r, OutboxModel::StateColumn).data().toString() + '|'
                    + m->index(r, OutboxModel::ToColumn).data().toString() + '|'
                    + m->index(r, OutboxModel::SubjectColumn).data().toString();
        return rows;
    }

    static int rowOf(frmOutbox* box, const QString& subject)
    {
        QAbstractItemModel* m = box->view()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, OutboxModel::SubjectColumn).data().toString() == subject)
                return r;
        }
        return -1;
    }

    frmOutbox* openOutbox()
    {
        showOutbox();
        frmOutbox* box = outboxWindow();
        if (box)
            box->view()->sortByColumn(OutboxModel::SubjectColumn, Qt::AscendingOrder);
        return box;
    }

private slots:
    void init()
    {
        f = std::make_unique<WriteFixture>();
        client::resetClientState();
        installSessionWindows();
    }
    void cleanup()
    {
        client::resetClientState();
        f.reset();
    }

    // Every kind of waiting letter gets its row and its state; a letter still being
    // written gets none. A queued letter's row is its queue file's.
    void rowsAndStates()
    {
        frmReply* plain = queued("ann@example.com", "A queued letter", "Hello Ann");
        queued("bob@example.com", "B typed letter", "Hello Bob");
        client::Session.TypedQueueFiles << writeInfoAt(1).QueueFile;
        // Changed after queueing: the row still shows what the queue file holds.
        txtSubject(plain)->setText("A changed in the window");

        frmReply* heldBack = letter("cy@example.com", "C held back", "Hello Cy");
        heldBack->writeInfo().AttachedFile = f->path("photo.jpg");
        DialogScript dialogs;
        dialogs.on(
            "frmNotDone", [](QDialog& d) { d.findChild<QPushButton*>("cmdNoSave")->click(); });
        dialogs.install();
        QCOMPARE(DirtyMail(heldBack), store::QueueOutcome::HeldBack);

        store::LetterRecord kept;
        kept.To = "dee@example.com";
        kept.Subject = "D kept";
        kept.Body = "Hello Dee";
        client::sessionWindows().openKeptLetter(kept);
        letter("eve@example.com", "E still being written", "Hello Eve");

        frmOutbox* box = openOutbox();
        QVERIFY(box);
        QTRY_COMPARE(shown(box),
            QStringList({ "Queued|ann@example.com|A queued letter",
                "Typed into the client this session|bob@example.com|B typed letter",
                "Held back|cy@example.com|C held back",
                "Kept for next session|dee@example.com|D kept" }));

        QAbstractItemModel* m = box->view()->model();
        const QString queueFile = plain->writeInfo().QueueFile;
        QCOMPARE(m->index(0, OutboxModel::SizeColumn).data(OutboxModel::SortRole).toLongLong(),
            qint64(f->contents(queueFile).size()));
        QVERIFY(m->index(0, OutboxModel::QueuedColumn)
                    .data(OutboxModel::SortRole)
                    .toDateTime()
                    .isValid());
        QVERIFY(!m->index(2, OutboxModel::QueuedColumn)
                     .data(OutboxModel::SortRole)
                     .toDateTime()
                     .isValid());
        QCOMPARE(m->index(2, OutboxModel::AttachmentColumn).data().toString(), "photo.jpg");
        QCOMPARE(m->index(2, OutboxModel::AttachmentColumn).data(Qt::ToolTipRole).toString(),
            f->path("photo.jpg"));

        // Sorted by size, the longest letter last.
        queued("zed@example.com", "F long", QString(3000, 'x'));
        QTRY_COMPARE(m->rowCount(), 5);
        box->view()->sortByColumn(OutboxModel::SizeColumn, Qt::AscendingOrder);
        QCOMPARE(m->index(4, OutboxModel::SubjectColumn).data().toString(), "F long");
    }

    // The rows follow the queue: a letter queued, queued again with a new subject, held
    // back and then queued, discarded, and sent at a session's end.
    void followsEveryChange()
    {
        frmOutbox* box = openOutbox();
        QVERIFY(box);
        QCOMPARE(shown(box), QStringList());

        frmReply* a = queued("ann@example.com", "First", "text");
        QTRY_COMPARE(shown(box), QStringList({ "Queued|ann@example.com|First" }));

        txtSubject(a)->setText("First, again");
        f->boxes.script({ Answer::Ok });
        cmdAddtoQueue(a)->click();
        QTRY_COMPARE(shown(box), QStringList({ "Queued|ann@example.com|First, again" }));

        frmReply* b = letter("bob@example.com", "Second", "text");
        DialogScript dialogs;
        dialogs.on(
            "frmNotDone", [](QDialog& d) { d.findChild<QPushButton*>("cmdNoSave")->click(); });
        dialogs.install();
        DirtyMail(b);
        QTRY_COMPARE(shown(box),
            QStringList(
                { "Queued|ann@example.com|First, again", "Held back|bob@example.com|Second" }));
        txtTo(b)->setText("bobby@example.com");
        QTRY_COMPARE(shown(box).last(), QStringLiteral("Held back|bobby@example.com|Second"));
        f->boxes.script({ Answer::Ok });
        cmdAddtoQueue(b)->click();
        QTRY_COMPARE(shown(box).last(), QStringLiteral("Queued|bobby@example.com|Second"));

        // Typed at a log-on, then sent: the session's end closes the window.
        client::Session.TypedQueueFiles << a->writeInfo().QueueFile;
        outboxChanged();
        QTRY_COMPARE(shown(box).first(),
            QStringLiteral("Typed into the client this session|ann@example.com|First, again"));
        client::sessionWindows().closeWriteWindow(client::LetterHandle { a->serialNumber() });
        QTRY_COMPARE(shown(box), QStringList({ "Queued|bobby@example.com|Second" }));
    }

    // The session sees the letters the Outbox lists: the windows in their order with their
    // queue state, each by a handle that names no other window, not even one opened after
    // its own closed.
    void sessionReachesEachWindowByItsHandle()
    {
        frmReply* a = queued("ann@example.com", "First", "text");
        frmReply* b = letter("bob@example.com", "Second", "text");
        client::SessionWindows& session = client::sessionWindows();
        const QVector<client::OpenLetter> open = session.writeWindows();
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[0].queue.QueueFile, a->writeInfo().QueueFile);
        QVERIFY(!open[0].queue.Dirty);
        QVERIFY(open[1].queue.QueueFile.isEmpty());
        QCOMPARE(session.writeWindowLetter(open[1].handle).Subject, QStringLiteral("Second"));

        session.closeWriteWindow(open[0].handle);
        frmReply* c = letter("cy@example.com", "Third", "text");
        QCOMPARE(writeWindows(), QList<frmReply*>({ b, c }));
        session.closeWriteWindow(open[0].handle);
        QCOMPARE(writeWindows(), QList<frmReply*>({ b, c }));
        QVERIFY(session.writeWindowLetter(open[0].handle).Subject.isEmpty());
        QVERIFY(session.writeWindows().at(1).handle != open[0].handle);
    }

    // Discarding from the Outbox asks the letter's own question: No keeps everything,
    // Yes deletes the queue file and closes the window.
    void discardAsksTheQuestion()
    {
        frmReply* a = queued("ann@example.com", "Keep me", "text");
        queued("bob@example.com", "Drop me", "text");
        const QString dropped = writeInfoAt(1).QueueFile;
        frmOutbox* box = openOutbox();
        QTRY_COMPARE(box->view()->model()->rowCount(), 2);

        f->boxes.clear();
        f->boxes.script({ Answer::No });
        box->discardLetter(rowOf(box, "Drop me"));
        QCOMPARE(f->boxes.texts(), QStringList({ DiscardLetterQuestion }));
        QVERIFY(QFile::exists(dropped));
        QCOMPARE(box->view()->model()->rowCount(), 2);

        f->boxes.script({ Answer::Yes });
        box->discardLetter(rowOf(box, "Drop me"));
        QTRY_COMPARE(shown(box), QStringList({ "Queued|ann@example.com|Keep me" }));
        QVERIFY(!QFile::exists(dropped));
        QCOMPARE(writeWindowCount(), 1);
        QCOMPARE(writeWindowAt(0), a);
    }

    // Opening a row brings its letter's window back from its icon, active.
    void openRestoresTheWindow()
    {
        frmReply* a = queued("ann@example.com", "Open me", "text");
        QVERIFY(a->isMinimisedWindow());
        frmOutbox* box = openOutbox();
        QTRY_COMPARE(box->view()->model()->rowCount(), 1);
        box->openLetter(0);
        QVERIFY(!a->isMinimisedWindow());
        QCOMPARE(mainFrame()->mdiArea()->activeSubWindow(), a->subWindow());
        // The menu item brings the one Outbox forward again.
        showOutbox();
        QCOMPARE(outboxWindow(), box);
        QCOMPARE(mainFrame()->mdiArea()->activeSubWindow(), box->subWindow());
    }
};

int runOutboxTests(int argc, char** argv)
{
    OutboxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outbox.moc"

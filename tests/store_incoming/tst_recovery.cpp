// The start-up recovery: leftover incoming files and next-session files become
// the incoming letters of this run, numbered from 000 without gaps.
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "store/Incoming.h"
#include "store/LetterFiles.h"
#include "store/Recovery.h"

#include "config/StartUp.h"

#include <QRegularExpression>

using platform::Answer;
using Op = platform::FaultyFileSystem::Op;

namespace {
// Splits each entry at its first '=', so a content may itself hold that character. fx.listing()
// gives its entries in the same form, which lets a row's "before" and "after" be written alike and
// compared as plain string lists.
void writeAll(ArchiveDirFixture& fx, const QStringList& files)
{
    // "name=content"
    for (const QString& entry : files) {
        qsizetype eq = entry.indexOf(QLatin1Char('='));
        fx.write(entry.left(eq), entry.mid(eq + 1).toLatin1());
    }
}
// The main window's look for leftover mail, with the store's routines.
void startUp()
{
    // The first callback does nothing here. The second takes in the leftovers after a Yes; the
    // third takes in the next-session files whatever the answer was, as the rows below show: after
    // a No, K0 and K1 still get their numbers.
    config::lookForLeftoverMail({ [] {}, store::RecoverMail, store::OldInMail });
}
}

class TestRecovery : public QObject {
    Q_OBJECT

private slots:
    void startUp_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("upper");
        QTest::addColumn<QVector<bool>>("archived");
        QTest::addColumn<QStringList>("texts");
        const QString question
            = QStringLiteral("Old incoming mail detected! Attempt to recover it?");

        QTest::newRow("example-kept-and-crashed")
            << QStringList { "~in$n000.bby=K0", "~in$a001.bby=K1", "~in$n002.bby=K2",
                   "~in004.bby=C4", "~in007.bby=C7" }
            << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=C4", "~in001.bby=C7", "~in002.bby=K0", "~in003.bby=K1",
                   "~in004.bby=K2" }
            << 4 << QVector<bool> { false, false, false, true, false } << QStringList { question };
        QTest::newRow("example-answered-no")
            << QStringList { "~in$n000.bby=K0", "~in$a001.bby=K1", "~in004.bby=C4" }
            << QList<Answer> { Answer::No } << QStringList { "~in000.bby=K0", "~in001.bby=K1" } << 1
            << QVector<bool> { false, true } << QStringList { question };
        QTest::newRow("leftovers-000-and-003")
            << QStringList { "~in000.bby=A", "~in003.bby=B" } << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=A", "~in001.bby=B" } << 1 << QVector<bool> { false, false }
            << QStringList { question };
        QTest::newRow("stale-recovery-name-is-a-letter-too")
            << QStringList { "~in000.byy=S", "~in005.bby=A" } << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=S", "~in001.bby=A" } << 1 << QVector<bool> { false, false }
            << QStringList { question };
        QTest::newRow("leftovers-shifted-down")
            << QStringList { "~in001.bby=A", "~in002.bby=B", "~in004.bby=C" }
            << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=A", "~in001.bby=B", "~in002.bby=C" } << 2
            << QVector<bool> { false, false, false } << QStringList { question };
        // The stale letter comes first; the leftover under its number makes room for it.
        QTest::newRow("stale-recovery-name-under-a-leftover's-number")
            << QStringList { "~in000.byy=S", "~in000.bby=A", "~in001.bby=B" }
            << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=S", "~in001.bby=A", "~in002.bby=B" } << 2
            << QVector<bool> { false, false, false } << QStringList { question };
        QTest::newRow("stale-recovery-names-between-leftovers")
            << QStringList { "~in000.bby=A", "~in001.byy=S", "~in002.bby=B", "~in003.byy=T" }
            << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=A", "~in001.bby=S", "~in002.bby=B", "~in003.bby=T" } << 3
            << QVector<bool> { false, false, false, false } << QStringList { question };
        // The read window opens "~in000.bby": a name in capitals is not that name.
        QTest::newRow("leftover-in-capitals-gets-the-program's-name")
            << QStringList { "~IN000.BBY=A" } << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=A" } << 0 << QVector<bool> { false }
            << QStringList { question };
        QTest::newRow("only-recovery-names-left")
            << QStringList { "~in000.byy=A", "~in001.byy=B" } << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=A", "~in001.bby=B" } << 1 << QVector<bool> { false, false }
            << QStringList { question };
        QTest::newRow("inabc-is-left-alone")
            << QStringList { "~inabc.bby=X", "~in002.bby=A" } << QList<Answer> { Answer::Yes }
            << QStringList { "~in000.bby=A", "~inabc.bby=X" } << 0 << QVector<bool> { false }
            << QStringList { question };
        QTest::newRow("inabc-alone-recovers-nothing")
            << QStringList { "~inabc.bby=X" } << QList<Answer> { Answer::Yes }
            << QStringList { "~inabc.bby=X" } << -1 << QVector<bool> {} << QStringList { question };
        QTest::newRow("next-session-from-000-without-leftovers")
            << QStringList { "~in$n000.bby=K0", "~in$a001.bby=K1" } << QList<Answer> {}
            << QStringList { "~in000.bby=K0", "~in001.bby=K1" } << 1
            << QVector<bool> { false, true } << QStringList {};
        QTest::newRow("gap-in-series-loses-nothing")
            << QStringList { "~in$n000.bby=K0", "~in$a002.bby=K2" } << QList<Answer> {}
            << QStringList { "~in000.bby=K0", "~in001.bby=K2" } << 1
            << QVector<bool> { false, true } << QStringList {};
        QTest::newRow("series-not-from-000")
            << QStringList { "~in$n001.bby=K1", "~in$a002.bby=K2" } << QList<Answer> {}
            << QStringList { "~in000.bby=K1", "~in001.bby=K2" } << 1
            << QVector<bool> { false, true } << QStringList {};
        // "~in$abc.bby" does not have the form of a leftover next-session name and stays.
        QTest::newRow("foreign-next-session-names-deleted")
            << QStringList { "~in$n000.bby=K0", "~in$x001.bby=J", "~in$abc.bby=J" }
            << QList<Answer> {} << QStringList { "~in$abc.bby=J", "~in000.bby=K0" } << 0
            << QVector<bool> { false } << QStringList {};
        QTest::newRow("nothing") << QStringList { "inmail.txt=I" } << QList<Answer> {}
                                 << QStringList { "inmail.txt=I" } << -1 << QVector<bool> {}
                                 << QStringList {};
    }
    void startUp()
    {
        QFETCH(QStringList, before);
        QFETCH(QList<Answer>, answers);
        ArchiveDirFixture fx;
        writeAll(fx, before);
        for (Answer a : answers)
            fx.boxes.script({ a });
        ::startUp();
        QTEST(fx.listing(), "after");
        QTEST(store::Batch.IncomingUpper, "upper");
        QCOMPARE(store::Batch.IncomingProcessed, store::Batch.IncomingUpper);
        // An empty list is compared as one without storage: Qt 6.4 hands memcmp a null pointer
        // otherwise.
        QTEST(store::Batch.IncomingArchived.isEmpty() ? QVector<bool>()
                                                      : store::Batch.IncomingArchived,
            "archived");
        QCOMPARE(
            store::Batch.IncomingDeleted, QVector<bool>(store::Batch.IncomingUpper + 1, false));
        QTEST(fx.boxes.texts(), "texts");
    }

    // The renames are planned from one listing of the directory, and a letter already
    // under the number it gets stays where it is: the work grows with the letters that
    // move, not with the square of the letters. Where every letter moves onto the name the
    // one before it left, the folder is flushed once per round of renames, not once per
    // letter, at the price of a few letters that step aside first.
    void recoveryWorkIsLinear_data()
    {
        QTest::addColumn<int>("first"); // the first leftover's number; the rest follow it
        QTest::addColumn<int>("stale"); // recovery names of an interrupted recovery after them
        QTest::addColumn<int>("renames");
        QTest::addColumn<int>("flushes");
        QTest::newRow("in-place") << 0 << 0 << 0 << 1;
        QTest::newRow("shifted-by-one") << 1 << 0 << 300 + 300 / 8 << 9;
        QTest::newRow("stale-names-after-the-leftovers") << 0 << 5 << 5 << 1;
    }
    void recoveryWorkIsLinear()
    {
        QFETCH(int, first);
        QFETCH(int, stale);
        QFETCH(int, renames);
        QFETCH(int, flushes);
        ArchiveDirFixture fx;
        const int leftovers = 300;
        for (int n = 0; n < leftovers; ++n)
            fx.write(store::incomingFileName(first + n), QByteArray::number(n));
        for (int n = 0; n < stale; ++n)
            fx.write(store::recoveryFileName(first + leftovers + n), "S" + QByteArray::number(n));
        store::RecoverMail();
        QCOMPARE(fx.faulty.calls.filter(QRegularExpression("^list ")).size(), 1);
        QCOMPARE(fx.faulty.calls.filter(QRegularExpression("^rename ")).size(), renames);
        QCOMPARE(fx.faulty.calls.filter(QRegularExpression("^syncDirectory ")).size(), flushes);
        QVERIFY(fx.faulty.calls.last().startsWith(QLatin1String("syncDirectory ")));
        QCOMPARE(store::Batch.IncomingUpper, leftovers + stale - 1);
        for (int n = 0; n < leftovers; ++n)
            QCOMPARE(fx.read(store::incomingFileName(n)), QByteArray::number(n));
        if (stale > 0)
            QCOMPARE(fx.read(store::incomingFileName(leftovers)), QByteArray("S0"));
    }

    // The cursor is checked after RecoverMail has returned, so the routine must leave it busy and
    // not restore it on its way out.
    void recoveryShowsTheHourglass()
    {
        ArchiveDirFixture fx;
        fx.write(QStringLiteral("~in000.bby"), "A");
        store::RecoverMail();
        QVERIFY(fx.system.busyCursor);
    }

    void failures_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("pathPart");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("nth");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("ends");
        const QString floppy = config::FloppyCheckText;
        const QString insert = config::InsertDiskText;
        // The start-up looks once for every kind of leftover; the second search is
        // RecoverMail's.
        QTest::newRow("search-no-disk-retry")
            << int(Op::List) << "" << int(platform::ErrDiskNotReady) << 2 << false
            << QList<Answer> { Answer::Retry } << QStringList { insert } << false;
        QTest::newRow("search-path-gone-ok-retries")
            << int(Op::List) << "" << int(platform::ErrPathNotFound) << 2 << false
            << QList<Answer> { Answer::Ok } << QStringList { floppy } << false;
        QTest::newRow("search-path-gone-cancel")
            << int(Op::List) << "" << int(platform::ErrPathNotFound) << 2 << true
            << QList<Answer> { Answer::Cancel } << QStringList { floppy, config::ShuttingDown }
            << true;
        QTest::newRow("search-unexpected")
            << int(Op::List) << "" << int(platform::ErrPermissionDenied) << 2 << true
            << QList<Answer> {}
            << QStringList { "Unexpected Error # 70 in RecoverMail/RecoverError. Shutting down." }
            << true;
        QTest::newRow("startup-look-path-gone-cancel")
            << int(Op::List) << "" << int(platform::ErrPathNotFound) << 1 << true
            << QList<Answer> { Answer::Cancel } << QStringList { floppy, "Shutting Down." } << true;
        QTest::newRow("startup-look-unexpected")
            << int(Op::List) << "" << int(platform::ErrPermissionDenied) << 1 << true
            << QList<Answer> {}
            << QStringList { "Unexpected Error # 70 in MDIForm_Load. Shutting down." } << true;
        QTest::newRow("rename-no-disk-retry")
            << int(Op::Rename) << "" << int(platform::ErrDiskNotReady) << 1 << false
            << QList<Answer> { Answer::Retry } << QStringList { insert } << false;
        QTest::newRow("rename-no-disk-cancel")
            << int(Op::Rename) << "" << int(platform::ErrDiskNotReady) << 1 << true
            << QList<Answer> { Answer::Cancel } << QStringList { insert, config::ShuttingDown }
            << true;
        // The leftover ~in000.bby stands where the stale recovery name's letter goes, so it
        // steps aside to a recovery name first; that is the first rename.
        QTest::newRow("rename-aside-unexpected")
            << int(Op::Rename) << ".byy" << int(platform::ErrPathFileAccess) << 1 << true
            << QList<Answer> {}
            << QStringList { "Unexpected Error # 75 in RecoverMail/RecoverNameError. Shutting "
                             "down." }
            << true;
        QTest::newRow("rename-to-incoming-unexpected")
            << int(Op::Rename) << "" << int(platform::ErrPathFileAccess) << 2 << true
            << QList<Answer> {}
            << QStringList { "Unexpected Error # 75 in RecoverMail/RecoverNameError. Shutting "
                             "down." }
            << true;
        QTest::newRow("next-session-rename-unexpected")
            << int(Op::Rename) << "~in$n" << int(platform::ErrPathFileAccess) << 1 << true
            << QList<Answer> {}
            << QStringList { "Unexpected Error # 75 in OldInMail/OldMailRenameError. Shutting "
                             "down." }
            << true;
    }
    void failures()
    {
        QFETCH(int, op);
        QFETCH(QString, pathPart);
        QFETCH(int, error);
        QFETCH(int, nth);
        QFETCH(bool, persistent);
        QFETCH(QList<Answer>, answers);
        ArchiveDirFixture fx;
        writeAll(fx, { "~in000.byy=S", "~in000.bby=A", "~in005.bby=B", "~in$n000.bby=K" });
        fx.faulty.fail(Op(op), error, pathPart, nth, persistent);
        fx.boxes.script({ Answer::Yes }); // the recovery question
        for (Answer a : answers)
            fx.boxes.script({ a });
        const bool ended = fx.ends(::startUp);
        QStringList texts = fx.boxes.texts();
        texts.removeAll(QStringLiteral("Old incoming mail detected! Attempt to recover it?"));
        QTEST(texts, "texts");
        QTEST(ended, "ends");
        // Whatever happened, every letter is still there once.
        QStringList contents;
        for (const QString& entry : fx.listing())
            contents << entry.section(QLatin1Char('='), 1);
        contents.sort();
        QCOMPARE(contents, QStringList({ "A", "B", "K", "S" }));
        if (!ended)
            QCOMPARE(fx.listing(),
                QStringList({ "~in000.bby=S", "~in001.bby=A", "~in002.bby=B", "~in003.bby=K" }));
    }
};

// The result is zero when all tests passed.
int runRecoveryTests(int argc, char** argv)
{
    TestRecovery t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_recovery.moc"

// Incoming session mail: the flags, the captions, loading a letter for the read
// window, keeping the unmarked letters for the next session, and the clean-up.
#include "Fixture.h"

#include "config/ErrorPrompts.h"
#include "mailtext/IncomingLetter.h"
#include "store/Incoming.h"

#include "config/StartUp.h"
#include "store/LetterFiles.h"

using platform::Answer;
using Op = platform::FaultyFileSystem::Op;

// Each test that touches the batch builds its own fixture first, because `store::Batch` is global
// and the fixture's constructor resets it. The caption tests pass plain strings and need none.
// Faults are injected through `fx.faulty`, and the message boxes are answered from `fx.boxes`, so
// a test can check both the files left behind and the texts shown.
class TestIncoming : public QObject {
    Q_OBJECT

private slots:
    void flagsKeepTheirValuesWhenEnlarged()
    {
        ArchiveDirFixture fx;
        // `IncomingUpper` is the highest letter number, not a count: 1 gives two flags, and 3
        // gives the four compared below.
        store::Batch.IncomingUpper = 1;
        store::enlargeIncomingFlags();
        store::Batch.IncomingDeleted[1] = true;
        store::Batch.IncomingUpper = 3;
        store::enlargeIncomingFlags();
        // Growing must keep the mark on letter 001 and start the new entries as false.
        QCOMPARE(store::Batch.IncomingDeleted, QVector<bool>({ false, true, false, false }));
        QCOMPARE(store::Batch.IncomingArchived, QVector<bool>(4, false));
        // One mark out of four isn't enough; the answer turns true only after the fill.
        QVERIFY(!store::AllMarkedForDeletion());
        store::Batch.IncomingDeleted.fill(true);
        QVERIFY(store::AllMarkedForDeletion());
        store::forgetIncomingBatch();
        // -1 stands for no letters, since 0 would already mean one letter, number 000.
        QCOMPARE(store::Batch.IncomingUpper, -1);
        QVERIFY(store::Batch.IncomingDeleted.isEmpty() && store::Batch.IncomingArchived.isEmpty());
        // With no flags at all, no letter is unmarked, so an empty batch counts as entirely
        // marked.
        QVERIFY(store::AllMarkedForDeletion());
    }

    void captions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("caption");
        QTest::newRow("mail") << "Ann"
                              << "Hi"
                              << "JoeUser"
                              << ""
                              << "Mail from Ann Re: Hi";
        // An addressee in either field makes the caption say Mail; only when both To and Cc are
        // empty, as in the next row, does it say Post.
        QTest::newRow("cc-only-is-mail") << "Ann"
                                         << "Hi"
                                         << ""
                                         << "JoeUser"
                                         << "Mail from Ann Re: Hi";
        QTest::newRow("posting-addressed-to-nobody") << "Ann"
                                                     << "Hi"
                                                     << ""
                                                     << ""
                                                     << "Post from Ann Re: Hi";
        // The sender is cut to 10 characters, "Annabelle " with its trailing blank, which is why
        // two blanks precede "Re:". The subject is cut to 19, ending in the "t" of "than".
        QTest::newRow("cut-10-and-19") << "Annabelle Lee"
                                       << "A subject of more than nineteen"
                                       << "x"
                                       << ""
                                       << "Mail from Annabelle  Re: A subject of more t";
    }
    void captions()
    {
        QFETCH(QString, from);
        QFETCH(QString, subject);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QTEST(store::letterCaption(from, subject, to, cc), "caption");
    }
    void restoredCaptionTakes25()
    {
        // Same sender cut of 10, but the subject gets 25 characters here, so it runs on to the
        // "ni" of "nineteen".
        QCOMPARE(store::restoredLetterCaption(QStringLiteral("Annabelle Lee"),
                     QStringLiteral("A subject of more than nineteen")),
            QStringLiteral("Mail from Annabelle  Re: A subject of more than ni"));
    }

    // Letters 000 to 003, 001 marked for deletion and 002 archived.
    void saveForNextSessionExample()
    {
        ArchiveDirFixture fx;
        for (int n = 0; n < 4; ++n)
            fx.write(store::incomingFileName(n), QByteArray("L") + QByteArray::number(n));
        // The files are numbered from 000, so the highest number is 3 for four letters.
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 3;
        store::enlargeIncomingFlags();
        store::Batch.IncomingDeleted[1] = true;
        store::Batch.IncomingArchived[2] = true;
        store::SaveIncomingForNextSession();
        // Kept letters are renumbered without gaps: L0 takes 000, L1 is skipped because it is
        // marked, L2 takes 001 and L3 takes 002. The "a" in place of "n" carries the archived flag
        // in the file name. The marked letter still has its incoming name, as saving only renames.
        QCOMPARE(fx.listing(),
            QStringList(
                { "~in$a001.bby=L2", "~in$n000.bby=L0", "~in$n002.bby=L3", "~in001.bby=L1" }));
        // The clean-up removes what is left under an incoming name, here L1. It has to run after
        // the save, or the letters to keep would still have such names and be deleted too.
        config::deleteSessionIncomingFiles();
        QCOMPARE(
            fx.listing(), QStringList({ "~in$a001.bby=L2", "~in$n000.bby=L0", "~in$n002.bby=L3" }));
        QVERIFY(fx.boxes.shown().isEmpty());
    }

    void saveForNextSessionKeepsNothingWhenAllMarked()
    {
        ArchiveDirFixture fx;
        fx.write(QStringLiteral("~in000.bby"), "L0");
        // Zero means a batch of one letter, so this is not the empty case.
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 0;
        store::enlargeIncomingFlags();
        store::Batch.IncomingDeleted[0] = true;
        store::SaveIncomingForNextSession();
        // The recorded calls show that no rename was even tried, which the directory listing alone
        // would not prove.
        QVERIFY(fx.faulty.calls.filter(QStringLiteral("rename")).isEmpty());
    }

    void saveForNextSessionFailures_data()
    {
        QTest::addColumn<QString>("leftover"); // a file already in the archive dir
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("pathPart");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("ends");
        const QString insert = config::InsertDiskText;
        // Number 000 is taken by an older kept letter, which must not be overwritten, so L0 moves
        // on to 001 and L1 to 002.
        QTest::newRow("target-exists-is-kept")
            << "~in$n000.bby" << 0 << "" << QList<Answer> {}
            << QStringList { "~in$n000.bby=OLD", "~in$n001.bby=L0", "~in$n002.bby=L1" }
            << QStringList {} << false;
        // The missing letter is passed over without a message and its number stays free, so L1
        // becomes 000.
        QTest::newRow("incoming-file-gone-uses-no-number")
            << "" << int(platform::ErrFileNotFound) << "~in000.bby" << QList<Answer> {}
            << QStringList { "~in$n000.bby=L1" } << QStringList {} << false;
        QTest::newRow("no-disk-retry") << "" << int(platform::ErrDiskNotReady) << "~in000.bby"
                                       << QList<Answer> { Answer::Retry }
                                       << QStringList { "~in$n000.bby=L0", "~in$n001.bby=L1" }
                                       << QStringList { insert } << false;
        // Cancel at the first letter ends the program before any rename succeeds, so both letters
        // keep their incoming names. The shutdown notice follows the disk prompt.
        QTest::newRow("no-disk-cancel")
            << "" << int(platform::ErrDiskNotReady) << "~in000.bby"
            << QList<Answer> { Answer::Cancel } << QStringList { "~in000.bby=L0", "~in001.bby=L1" }
            << QStringList { insert, config::ShuttingDown } << true;
        // The fault hits the second letter, so L0 has already been renamed when the program ends,
        // and that rename is not undone.
        QTest::newRow("unexpected")
            << "" << int(platform::ErrPathFileAccess) << "~in001.bby" << QList<Answer> {}
            << QStringList { "~in$n000.bby=L0", "~in001.bby=L1" }
            << QStringList { "Unexpected Error # 75 in SaveIncomingForNextSession. Shutting down." }
            << true;
    }
    void saveForNextSessionFailures()
    {
        QFETCH(QString, leftover);
        QFETCH(int, error);
        QFETCH(QString, pathPart);
        QFETCH(QList<Answer>, answers);
        ArchiveDirFixture fx;
        fx.write(QStringLiteral("~in000.bby"), "L0");
        fx.write(QStringLiteral("~in001.bby"), "L1");
        if (!leftover.isEmpty())
            fx.write(leftover, "OLD");
        // The file is really removed as well as the error injected, so the listing matches what
        // the code is told.
        if (error == int(platform::ErrFileNotFound))
            QFile::remove(fx.path(QStringLiteral("~in000.bby")));
        // The last argument is false only when the scripted answer is Retry, so that the second
        // attempt can succeed. The path part "~in000.bby" does not occur in "~in$n000.bby", so it
        // singles out the incoming name.
        if (error)
            fx.faulty.fail(Op::Rename, error, pathPart, 1,
                answers.isEmpty() || answers.first() != Answer::Retry);
        for (Answer a : answers)
            fx.boxes.script({ a });
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 1;
        store::enlargeIncomingFlags();
        // The end of the program arrives as an exception. Catching it here lets the files and the
        // boxes be compared afterwards for rows that end and rows that don't.
        const bool ended = fx.ends([] { store::SaveIncomingForNextSession(); });
        QTEST(fx.listing(), "listing");
        QTEST(fx.boxes.texts(), "texts");
        QTEST(ended, "ends");
    }

    void loadIncomingLetter_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Holds a `LoadOutcome` as an int, or -1 where the row doesn't fix the outcome and only
        // the link between corruption and the archived flag is checked.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::newRow("client-text")
            << QByteArray("Subj:\tHi\r\nFrom:\tAnn\r\nTo:\tJoeUser\r\n\r\nHello\r\n")
            << int(mailtext::LoadOutcome::Loaded) << "Ann"
            << "Hi";
        // The blank line closes the header but nothing follows it, so the letter is corrupted even
        // though sender and subject were read.
        QTest::newRow("no-line-after-the-header") << QByteArray("Subj:\tHi\r\nFrom:\tAnn\r\n\r\n")
                                                  << int(mailtext::LoadOutcome::Corrupted) << "Ann"
                                                  << "Hi";
        QTest::newRow("empty") << QByteArray() << int(mailtext::LoadOutcome::Corrupted) << ""
                               << "";
        // The explicit length of 7 is needed because the data starts with a zero byte; without it
        // the array would be empty and repeat the row above.
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe\r\n\x00", 7)
                                << int(mailtext::LoadOutcome::Loaded) << ""
                                << "";
        QTest::newRow("lf-line-ends") << QByteArray("Subj:\tHi\nFrom:\tAnn\n\nHello\n") << -1 << ""
                                      << "";
        QByteArray many;
        for (int i = 0; i < 10000; ++i)
            many += "To:\tperson" + QByteArray::number(i) + "\r\n";
        QTest::newRow("ten-thousand-header-lines") << many + "Hello\r\n"
                                                   << -1 << ""
                                                   << "";
    }
    void loadIncomingLetter()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, outcome);
        ArchiveDirFixture fx;
        fx.write(QStringLiteral("~in002.bby"), content);
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 2;
        store::enlargeIncomingFlags();
        const mailtext::IncomingLoad loaded = mailtext::loadIncomingLetter(2);
        const mailtext::LoadOutcome got = loaded.outcome;
        QVERIFY(fx.boxes.shown().isEmpty());
        if (outcome < 0) {
            // The reading's own business; never a crash, and a corrupted letter stays unarchivable.
            QCOMPARE(store::isIncomingArchived(2), got == mailtext::LoadOutcome::Corrupted);
            return;
        }
        QFETCH(QString, from);
        QFETCH(QString, subject);
        QCOMPARE(int(got), outcome);
        // A corrupted letter shows what was read so far, beeps, and can no longer be archived.
        QCOMPARE(loaded.letter.From.trimmed(), from);
        QCOMPARE(loaded.letter.Subject.trimmed(), subject);
        const bool corrupted = got == mailtext::LoadOutcome::Corrupted;
        // A corrupted letter is flagged as archived, which is how archiving it gets blocked.
        QCOMPARE(store::isIncomingArchived(2), corrupted);
        QCOMPARE(fx.system.beeps, corrupted ? 1 : 0);
    }

    void loadIncomingLetterDiskPrompts()
    {
        ArchiveDirFixture fx;
        fx.write(QStringLiteral("~in000.bby"), "Subj:\tHi\r\n\r\nHello\r\n");
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 0;
        store::enlargeIncomingFlags();
        // The final false lets the open succeed on the second try, after Retry.
        fx.faulty.fail(Op::Open, platform::ErrDiskNotReady, QStringLiteral("~in000"), 1, false);
        fx.boxes.script({ Answer::Retry });
        const mailtext::IncomingLoad loaded = mailtext::loadIncomingLetter(0);
        QCOMPARE(loaded.outcome, mailtext::LoadOutcome::Loaded);
        QCOMPARE(loaded.letter.Body, QStringLiteral("Hello\r\n"));

        // Both the rules and the boxes are cleared between the cases, so the text list checked at
        // the end holds only the last case's message.
        fx.faulty.clearRules();
        fx.boxes.clear();
        fx.faulty.fail(Op::Open, platform::ErrDiskNotReady, QStringLiteral("~in000"));
        // Giving up takes two answers: Cancel to the disk prompt, then Yes to the question after
        // it.
        fx.boxes.script({ Answer::Cancel, Answer::Yes });
        QCOMPARE(mailtext::loadIncomingLetter(0).outcome, mailtext::LoadOutcome::GaveUp);
        // Unlike corruption, giving up leaves the flag alone, so the letter can still be archived
        // later.
        QVERIFY(!store::isIncomingArchived(0));

        fx.faulty.clearRules();
        fx.boxes.clear();
        fx.faulty.fail(Op::Open, platform::ErrPathFileAccess, QStringLiteral("~in000"));
        QVERIFY(fx.ends([] { mailtext::loadIncomingLetter(0); }));
        QCOMPARE(fx.boxes.texts(),
            QStringList { "Unexpected Error # 75 in StepThroughMail. Shutting down." });
    }

    void saveShownLetterRoundTrip()
    {
        ArchiveDirFixture fx;
        fx.write(QStringLiteral("~in000.bby"), "Subj:\tWelcome\r\nTo:\tPostlyne!\r\n\r\nHello\r\n");
        store::Batch.IncomingUpper = store::Batch.IncomingProcessed = 0;
        // Selects the file to rewrite: letter 0 is "~in000.bby".
        store::Batch.CurrentIncoming = 0;
        store::LetterRecord shown;
        shown.Subject = QStringLiteral("Welcome");
        shown.To = config::CurrentScreenName;
        shown.Body = QStringLiteral("Hello\r\n");
        QVERIFY(store::SaveShownLetter(shown));
        // The file is rebuilt from the record, not patched: the old To value is gone, blanks
        // replace the tabs, no From line appears for the unset sender, and a line end is added
        // after the body.
        QCOMPARE(fx.read(QStringLiteral("~in000.bby")),
            QByteArray("Subj:  Welcome\r\nTo: JoeUser\r\n\r\nHello\r\n\r\n"));
        // A disk that stays full leaves the letter as it was.
        fx.faulty.fail(Op::WriteAtomic, platform::ErrDiskFull);
        QVERIFY(!store::SaveShownLetter(shown));
        QCOMPARE(fx.read(QStringLiteral("~in000.bby")),
            QByteArray("Subj:  Welcome\r\nTo: JoeUser\r\n\r\nHello\r\n\r\n"));
    }
};

int runIncomingTests(int argc, char** argv)
{
    TestIncoming t;
    // Returns the number of failed tests, which `main` adds to the other suites' results for the
    // exit status.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_incoming.moc"

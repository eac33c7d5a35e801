/*
 * Checks how a letter becomes bytes and comes back: text decoding and encoding, line ends, the
 * numbered file names with their search patterns, and the header layout for letters from a write
 * or a read window. The table-driven tests pair a _data slot with a slot of the same name that
 * runs once per row. The layout table fixes the bytes by hand, and the writing helpers must then
 * put the same bytes into a real file. Later tests look at what surrounds the bytes: old content,
 * permissions, a full device, and the start values of the global mail records.
 */
#include "../common/LetterWriting.h"
#include "Fixture.h"

#include "platform/Files.h"
#include "store/LetterFiles.h"
#include "store/LetterText.h"
#include "store/Queue.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace store;

// Qt Test runs the private slots in the order of their declaration, takes a slot ending in _data
// as the table of its namesake, and calls init and cleanup around each row. A helper that is no
// test has to stay out of the slots section, or it would be run as one.
class LetterFilesTest : public QObject {
    Q_OBJECT

private:
    // Owns the surroundings of the running row. The tests write under f->path, so a fixture kept
    // over two rows would show the second one the files of the first.
    std::unique_ptr<StoreFixture> f;

private slots:
    // Runs before each data row, not once per test function, which is why layout can use the name
    // letter.bby in all its rows.
    void init() { f = std::make_unique<StoreFixture>(); }
    // Without this reset, the assignment in init would build the new fixture first and destroy the
    // old one after it, so the old teardown would run on top of the new setup.
    void cleanup() { f.reset(); }

    // Valid UTF-8 is decoded as such. A byte that belongs to no valid sequence becomes the
    // character of the same number, as in Latin-1, so no input is refused and no byte disappears.
    void letterString_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("Hello, World") << QStringLiteral("Hello, World");
        QTest::newRow("two-byte") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café");
        QTest::newRow("three-byte") << QByteArray("\xe2\x98\x83") << QString::fromUtf8("☃");
        QTest::newRow("four-byte") << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("😀");
        QTest::newRow("latin1-byte")
            << QByteArray("caf\xe9!") << QStringLiteral("caf") + QChar(0xe9) + QLatin1Char('!');
        QTest::newRow("stray-continuation")
            << QByteArray("a\x80z") << QStringLiteral("a") + QChar(0x80) + QLatin1Char('z');
        // C0 AF has the shape of a two-byte slash, a form UTF-8 forbids because the slash fits
        // into one byte. It has to come out as U+00C0 and U+00AF, not as a slash.
        QTest::newRow("overlong-slash")
            << QByteArray("\xc0\xaf") << QString(QChar(0xc0)) + QChar(0xaf);
        // ED A0 80 has the shape of U+D800, a surrogate half, which UTF-8 excludes. All three
        // bytes fall back one by one, not just the first.
        QTest::newRow("surrogate-encoded")
            << QByteArray("\xed\xa0\x80") << QString(QChar(0xed)) + QChar(0xa0) + QChar(0x80);
        QTest::newRow("cut-short-at-end")
            << QByteArray("x\xe2\x98") << QStringLiteral("x") + QChar(0xe2) + QChar(0x98);
        // The fallback covers the two bytes of the broken sequence; the y after them is read
        // afresh and not swallowed as the missing third byte.
        QTest::newRow("cut-short-before-ascii")
            << QByteArray("\xe2\x98y") << QString(QChar(0xe2)) + QChar(0x98) + QLatin1Char('y');
        // By its bits this would be 0x140000, beyond U+10FFFF, the last code point, so four bytes
        // give four characters.
        QTest::newRow("above-unicode") << QByteArray(
            "\xf5\x80\x80\x80") << QString(QChar(0xf5)) + QChar(0x80) + QChar(0x80) + QChar(0x80);
        // The length is given because QByteArray would otherwise stop at the NUL and hold only the
        // a.
        QTest::newRow("nul-kept") << QByteArray("a\0b", 3)
                                  << QString(QStringLiteral("a") + QChar(0) + QLatin1Char('b'));
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void letterString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The qualification is needed: inside the class the plain name finds this slot, not the
        // function under test.
        QCOMPARE(store::letterString(bytes), text);
    }

    void utf8TextRoundTrips()
    {
        const QString text = QString::fromUtf8("Grüße, ☃ und 😀 — \t\r\n");
        QCOMPARE(store::letterString(letterBytes(text)), text);
        QByteArray all;
        // Each byte value has to become exactly one character, also 0x80 to 0xFF, which a UTF-8
        // decoder would join or replace. The size check rules out bytes that merge on the way
        // there.
        for (int b = 0; b < 256; ++b)
            all += char(b);
        QCOMPARE(byteString(all).toLatin1(), all);
        QCOMPARE(byteString(all).size(), 256);
    }

    // The third column is separate because the way back need not restore the window's text: a CRLF
    // typed into the window comes back as a bare LF.
    void lineEnds_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("backInWindow");
        QTest::newRow("lf") << "a\nb\n"
                            << "a\r\nb\r\n"
                            << "a\nb\n";
        // A plain replacement of LF by CRLF would turn this into CR CR LF.
        QTest::newRow("crlf-stays") << "a\r\nb"
                                    << "a\r\nb"
                                    << "a\nb";
        // U+2029 is what Qt's text documents put between paragraphs. It counts as a line end here
        // and does not reach the letter.
        QTest::newRow("paragraph-separator")
            << QStringLiteral("a") + QChar::ParagraphSeparator + QLatin1Char('b') << "a\r\nb"
            << "a\nb";
        QTest::newRow("empty-lines") << "\n\n"
                                     << "\r\n\r\n"
                                     << "\n\n";
        QTest::newRow("none") << "text"
                              << "text"
                              << "text";
    }
    void lineEnds()
    {
        QFETCH(QString, window);
        QFETCH(QString, letter);
        QFETCH(QString, backInWindow);
        QCOMPARE(letterLineEnds(window), letter);
        // Starts from the expected letter and not from the result above, so that each direction is
        // tested by itself.
        QCOMPARE(windowLineEnds(letter), backInWindow);
    }

    // The number is padded to three digits and set into the name of each family, 5 giving 005. The
    // rows 0 and 999 are the ends of the accepted range, 1000 and -1 the first values outside it.
    void names_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("archived");
        QTest::addColumn<QString>("notArchived");
        QTest::addColumn<QString>("recovery");
        QTest::newRow("0") << 0 << "000"
                           << "~o$t000.bby"
                           << "~in000.bby"
                           << "~in$a000.bby"
                           << "~in$n000.bby"
                           << "~in000.byy";
        QTest::newRow("5") << 5 << "005"
                           << "~o$t005.bby"
                           << "~in005.bby"
                           << "~in$a005.bby"
                           << "~in$n005.bby"
                           << "~in005.byy";
        QTest::newRow("123") << 123 << "123"
                             << "~o$t123.bby"
                             << "~in123.bby"
                             << "~in$a123.bby"
                             << "~in$n123.bby"
                             << "~in123.byy";
        QTest::newRow("999") << 999 << "999"
                             << "~o$t999.bby"
                             << "~in999.bby"
                             << "~in$a999.bby"
                             << "~in$n999.bby"
                             << "~in999.byy";
        // Past 999 there is no name at all rather than one the patterns would not find.
        QTest::newRow("1000-refused") << 1000 << ""
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
        // -1 is also the queue counter's value after resetMailState, so it must not turn into a
        // file name.
        QTest::newRow("negative-refused") << -1 << ""
                                          << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "";
    }
    void names()
    {
        QFETCH(int, number);
        QTEST(letterNumber(number), "digits");
        QTEST(queueFileName(number), "queue");
        QTEST(incomingFileName(number), "incoming");
        QTEST(nextSessionFileName(NextSessionKind::Archived, number), "archived");
        QTEST(nextSessionFileName(NextSessionKind::NotArchived, number), "notArchived");
        QTEST(recoveryFileName(number), "recovery");
        // The range check and the name builder have to draw the line at the same place, or a
        // number could pass the check and still get an empty name.
        QCOMPARE(isLetterNumber(number), !letterNumber(number).isEmpty());
        if (!isLetterNumber(number))
            return;
        // Every name is found by its own pattern and by no other family's.
        using platform::matchesDosPattern;
        QVERIFY(matchesDosPattern(queueFileName(number), QueuePattern));
        QVERIFY(matchesDosPattern(incomingFileName(number), IncomingPattern));
        QVERIFY(!matchesDosPattern(queueFileName(number), IncomingPattern));
        QVERIFY(matchesDosPattern(
            nextSessionFileName(NextSessionKind::Archived, number), NextSessionPattern));
        QVERIFY(matchesDosPattern(
            nextSessionFileName(NextSessionKind::NotArchived, number), LeftoverNextSessionPattern));
        QVERIFY(!matchesDosPattern(incomingFileName(number), NextSessionPattern));
        QVERIFY(matchesDosPattern(recoveryFileName(number), RecoveryPattern));
        // Twelve characters are a full DOS name: eight, a dot and three. ~in$a000.bby uses them
        // all and ~o$t000.bby takes eleven, so a fourth digit would not fit both.
        QVERIFY(queueFileName(number).size() <= 12
            && nextSessionFileName(NextSessionKind::Archived, number).size() <= 12);
        // The path and the name are joined without a separator, so ArchivePath has to end with a
        // slash itself.
        QCOMPARE(
            archiveFile(queueFileName(number)), config::User.ArchivePath + queueFileName(number));
    }

    // A header line is written only for a field that is not empty; then come an empty line, the
    // text and a closing CRLF. The two layouts differ in the From and Attached File lines.
    void layout_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readWindow");
        QTest::addColumn<QByteArray>("bytes");

        // The sender "edited" does not reach the file: the write window's layout puts the user's
        // own name there, whatever the record holds.
        QTest::newRow("write-window-full")
            << "Lunch"
            << "12/22/2026 11:00"
            << "edited"
            << "ann,bob"
            << "cy"
            << "/home/jo/menu.txt"
            << "See you\r\nJo" << false
            << QByteArray("Subj:  Lunch\r\nDate:  12/22/2026 11:00\r\nFrom: Jo Writer\r\nTo: "
                          "ann,bob\r\nCC: cy\r\n"
                          "Attached File: /home/jo/menu.txt\r\n\r\nSee you\r\nJo\r\n");
        QTest::newRow("write-window-all-empty-starts-with-from")
            << QString() << QString() << QString() << QString() << QString() << QString() << "text"
            << false << QByteArray("From: Jo Writer\r\n\r\ntext\r\n");
        // Only a field of length zero loses its line. A subject of one space gives three spaces
        // after the colon, two from the layout and one from the field.
        QTest::newRow("spaces-are-written")
            << " "
            << "  " << QString() << "   " << QString() << QString() << "t" << false
            << QByteArray("Subj:   \r\nDate:    \r\nFrom: Jo Writer\r\nTo:    \r\n\r\nt\r\n");
        // The three CRLFs in a row are the end of the To line, the empty line after the header and
        // the one that closes the empty text.
        QTest::newRow("empty-text-ends-with-two-empty-lines")
            << "s" << QString() << QString() << "ann" << QString() << QString() << QString()
            << false << QByteArray("Subj:  s\r\nFrom: Jo Writer\r\nTo: ann\r\n\r\n\r\n");
        QTest::newRow("space-after-comma-unchanged")
            << "s" << QString() << QString() << "a, b" << QString() << QString() << "t" << false
            << QByteArray("Subj:  s\r\nFrom: Jo Writer\r\nTo: a, b\r\n\r\nt\r\n");
        // The literal is split before the e because e is a hex digit and would be read as part of
        // the escape \x9f.
        QTest::newRow("utf8") << QString::fromUtf8("Grüße") << QString() << QString() << QString()
                              << QString() << QString() << QString::fromUtf8("☃") << false
                              << QByteArray("Subj:  Gr\xc3\xbc\xc3\x9f"
                                            "e\r\nFrom: Jo Writer\r\n\r\n\xe2\x98\x83\r\n");
        // Here the sender comes from the record, and the attachment path is left out although it
        // is set.
        QTest::newRow("read-window-sender-and-no-attachment")
            << "Hi"
            << "d"
            << "ann@example.net"
            << "Jo Writer" << QString() << "/never"
            << "text" << true
            << QByteArray("Subj:  Hi\r\nDate:  d\r\nFrom: ann@example.net\r\nTo: Jo "
                          "Writer\r\n\r\ntext\r\n");
        // Without a sender this layout writes no From line, where the write window's layout would
        // still write one.
        QTest::newRow("read-window-without-sender")
            << "Doc" << QString() << QString() << QString() << QString() << QString() << "text"
            << true << QByteArray("Subj:  Doc\r\n\r\ntext\r\n");
    }
    void layout()
    {
        QFETCH(QString, subject);
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, attached);
        QFETCH(QString, text);
        QFETCH(bool, readWindow);
        QFETCH(QByteArray, bytes);
        // The members are filled by position, and their order differs from the order of the
        // columns: the date comes first and the subject fourth. Most are strings, so a swap would
        // compile.
        const LetterRecord letter { date, to, cc, subject, from, attached, text };
        QCOMPARE(letterFileBytes(
                     letter, readWindow ? LetterLayout::ReadWindow : LetterLayout::WriteWindow),
            bytes);

        // The writing routines put exactly these bytes into the file and close it.
        std::unique_ptr<platform::File> out;
        QCOMPARE(platform::files().open(f->path("letter.bby"), platform::OpenMode::Output, out), 0);
        QCOMPARE(readWindow ? lettertest::WriteIncomingLetter(*out, letter)
                            : lettertest::WriteLetter(*out, letter),
            0);
        // Read while out still exists, so the bytes must have arrived when the routine returns,
        // not when the handle is destroyed.
        QCOMPARE(f->contents("letter.bby"), bytes);
    }

    void writingReplacesTheWholeFileOwnerOnly()
    {
        // Far longer than the letter, so an open that did not cut the file to zero would leave a
        // tail of x.
        QVERIFY(f->put("~o$t000.bby", QByteArray(5000, 'x')));
        ::chmod(QFile::encodeName(f->path("~o$t000.bby")).constData(), 0600);
        std::unique_ptr<platform::File> out;
        QCOMPARE(
            platform::files().open(f->path("~o$t000.bby"), platform::OpenMode::Output, out), 0);
        const LetterRecord letter { {}, QStringLiteral("ann"), {}, QStringLiteral("s"), {}, {},
            QStringLiteral("t") };
        QCOMPARE(lettertest::WriteLetter(*out, letter), 0);
        QCOMPARE(f->contents("~o$t000.bby"), letterFileBytes(letter, LetterLayout::WriteWindow));

        QCOMPARE(platform::files().open(f->path("new.bby"), platform::OpenMode::Output, out), 0);
        QCOMPARE(lettertest::WriteLetter(*out, letter), 0);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(f->path("new.bby")).constData(), &st), 0);
        // The mask drops the file type, which st_mode holds as well, and keeps the permission
        // bits.
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // A path that is a symlink to /dev/full is a real full device.
    void writeOnAFullDeviceReportsIt()
    {
        const QString full = f->path("full.bby");
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
        std::unique_ptr<platform::File> out;
        // Opening works, since /dev/full refuses only writes. The error has to come out of the
        // writing routine, as 61, the number the queue tests use for a full disk.
        QCOMPARE(platform::files().open(full, platform::OpenMode::Output, out), 0);
        const LetterRecord letter { {}, QStringLiteral("ann"), {}, QStringLiteral("s"), {}, {},
            QStringLiteral("t") };
        QCOMPARE(lettertest::WriteLetter(*out, letter), 61);
        QCOMPARE(platform::files().open(full, platform::OpenMode::Append, out), 0);
        QCOMPARE(lettertest::WriteIncomingLetter(*out, letter), 61);
    }

    // Each field first gets a value other than its start value, so one that the reset forgets
    // shows up below.
    void resetMailStateGivesStartValues()
    {
        OutgoingQueue.QueueCounter = 7;
        OutgoingQueue.SaveUnsent = false;
        Batch.IncomingUpper = 3;
        Batch.IncomingProcessed = 2;
        Batch.CurrentIncoming = 1;
        Batch.IncomingArchived = { true };
        Batch.IncomingDeleted = { true };
        resetMailState();
        // -1 and not 0, because a number is taken by stepping the counter up first: the first
        // letter then gets 000.
        QCOMPARE(OutgoingQueue.QueueCounter, -1);
        QCOMPARE(OutgoingQueue.SaveUnsent, true);
        QCOMPARE(Batch.IncomingUpper, -1);
        QCOMPARE(Batch.IncomingProcessed, -1);
        QCOMPARE(Batch.CurrentIncoming, 0);
        QVERIFY(Batch.IncomingArchived.isEmpty() && Batch.IncomingDeleted.isEmpty());
        // A new window counts as changed until its letter is queued.
        QVERIFY(WriteInfoRecord {}.Dirty);
    }
};

// A plain function instead of QTEST_MAIN, so that the suite can run in a program with its own
// main. The result is 0 when no test failed.
int runLetterFilesTests(int argc, char** argv)
{
    LetterFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_letterfiles.moc"

/*
 * Checks the export's building blocks in this process, mostly by giving them literal input and
 * comparing the result with the exact bytes or moments expected. A slot whose name ends in _data
 * fills a table, and the slot of the same name then runs once for each row, fetching the columns
 * by name. The slots share no state, since each builds its own input, so one can be run alone.
 * main puts these checks and the kill tests into one program: it works out from the command line
 * which of the two test objects to run, runs them one after the other and combines their results.
 */
#include "FileExport.h"
#include "LetterDate.h"
#include "MailMessage.h"
#include "Mailboxes.h"
#include "MimeEncoding.h"

#include "archive/Archive.h"
#include "archive/ArchiveEntries.h"
#include "store/LetterText.h"

#include <QRandomGenerator>

#include <QTest>

// The pieces of the letter tool's export: reading dates, taking archives apart, the
// mboxrd form and the addresses. The whole export is read back by mail readers in
// check_export.py.
class LetterExportTest : public QObject {
    Q_OBJECT

private slots:
    // Rows whose text names a zone expect a moment in UTC; rows without one expect local time, so
    // the table holds in whichever time zone the machine is set to. An invalid QDateTime() means
    // that the text must be refused.
    void datesInTheLayoutsLettersCarry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime morning(QDate(1996, 3, 4), QTime(9, 12));
        QTest::newRow("client") << "Mon, Mar 4, 1996 9:12 AM" << morning;
        QTest::newRow("client-afternoon")
            << "Mon, Mar 4, 1996 9:12 PM" << QDateTime(QDate(1996, 3, 4), QTime(21, 12));
        // Two-digit years fall on both sides of a turning point: 96 is read as 1996 here and 26 as
        // 2026 in the next row.
        QTest::newRow("us-general-two-digit-year-1900s") << "3/4/96 9:12:00 AM" << morning;
        QTest::newRow("us-general-two-digit-year-2000s")
            << "12/25/26 3:04:05 PM" << QDateTime(QDate(2026, 12, 25), QTime(15, 4, 5));
        QTest::newRow("us-general-four-digit-year")
            << "12/25/2026 3:04:05 PM" << QDateTime(QDate(2026, 12, 25), QTime(15, 4, 5));
        // The zone is taken off to reach UTC: 09:12 at five hours behind is 14:12.
        QTest::newRow("internet-with-zone") << "Mon, 4 Mar 1996 09:12:00 -0500"
                                            << QDateTime(QDate(1996, 3, 4), QTime(14, 12), Qt::UTC);
        QTest::newRow("client-with-zone")
            << "21-Dec-26 11:00:00 EST" << QDateTime(QDate(2026, 12, 21), QTime(16, 0), Qt::UTC);
        // Zone names are matched in lower case too, and summer time counts one hour less than EST:
        // 02:19:07 plus four hours is 06:19:07.
        QTest::newRow("client-with-summer-zone-1900s")
            << "16-Aug-99 02:19:07 edt" << QDateTime(QDate(1999, 8, 16), QTime(6, 19, 7), Qt::UTC);
        QTest::newRow("client-with-zone-day-leading-zero")
            << "06-Dec-96 16:27:15 EST"
            << QDateTime(QDate(1996, 12, 6), QTime(21, 27, 15), Qt::UTC);
        // The shift to UTC may change the day: 16:27:15 plus eight hours is 00:27:15 on 7
        // December.
        QTest::newRow("client-with-zone-four-digit-year")
            << "6-Dec-1996 16:27:15 PST"
            << QDateTime(QDate(1996, 12, 7), QTime(0, 27, 15), Qt::UTC);
        // In this layout a time without seconds is refused, although the client's layout with AM
        // or PM is read without them.
        QTest::newRow("client-with-zone-short-time") << "6-Dec-96 9:27 PST" << QDateTime();
        // A day that the month lacks makes the whole date invalid; it must not roll over into
        // March.
        QTest::newRow("client-with-zone-impossible-day") << "31-Feb-96 16:27:15 EST" << QDateTime();
        // This row and the next pin the turning point for two-digit years: 68 is 2068 and 69 is
        // 1969. Moving it by one year breaks one of them.
        QTest::newRow("client-with-zone-year-2068")
            << "1-Jan-68 00:00:00 GMT" << QDateTime(QDate(2068, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("client-with-zone-year-1969")
            << "1-Jan-69 00:00:00 GMT" << QDateTime(QDate(1969, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("client-without-zone")
            << "16-Aug-99 02:19:07" << QDateTime(QDate(1999, 8, 16), QTime(2, 19, 7));
        // The row before has the same text without a zone and is valid. A zone that is not known
        // must refuse the date, not let it pass as local time, which could be hours off.
        QTest::newRow("unknown-zone") << "16-Aug-99 02:19:07 XYZ" << QDateTime();
        QTest::newRow("iso") << "1996-03-04T09:12:00" << morning;
        QTest::newRow("surrounding-spaces") << "  Mon, Mar 4, 1996 9:12 AM " << morning;
        QTest::newRow("words") << "sometime last week" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("impossible-day") << "2/30/96 9:12:00 AM" << QDateTime();
    }
    void datesInTheLayoutsLettersCarry()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = lettertool::parseLetterDate(text);
        // Validity is compared first, because a refused text has no moment to compare. Both sides
        // are then turned to UTC, so it does not matter in which zone the parser expresses its
        // result.
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(parsed.toUTC(), expected.toUTC());
    }

    // Whatever the locale, what Postlyne writes as a date it reads back to the second.
    void generalDateTimeReadsBack()
    {
        // The moments have whole seconds because the comparison is exact and the text goes no
        // finer. The last second of a day and midnight are included as the hours where a
        // twelve-hour clock is easily misread.
        for (const QDateTime& moment : { QDateTime(QDate(1996, 3, 4), QTime(9, 12, 7)),
                 QDateTime(QDate(2026, 12, 25), QTime(23, 59, 59)),
                 QDateTime(QDate(2001, 1, 1), QTime(0, 0, 0)) }) {
            const QString text = archive::generalDateTime(moment);
            QCOMPARE(lettertool::parseLetterDate(text), moment);
        }
    }

    // Entries written by the archive's own routines come back letter for letter.
    void archiveEntriesComeBackAsWritten()
    {
        // The five entries are three incoming letters and the same outgoing letter twice, so equal
        // neighbours must not be merged into one.
        const QDateTime archivedAt(QDate(2026, 12, 24), QTime(18, 30, 5));
        const QByteArray withLineEnd = "Subj:\tone\r\nFrom:\tann\r\n\r\nText\r\n";
        const QByteArray withoutLineEnd = "Subj:\ttwo\r\nFrom:\tbob\r\n\r\nNo end";
        // A title line in a letter's text, without the rest of a heading, is text.
        const QByteArray titleInText
            = "Subj:\tthree\r\n\r\nquoted:\r\n\r\nPostlyne! INCOMING MAIL\r\nnot a heading\r\n";
        store::LetterRecord outgoing;
        outgoing.Subject = QStringLiteral("four");
        outgoing.From = QStringLiteral("Jo");
        outgoing.To = QStringLiteral("ann");
        outgoing.Body = QStringLiteral("Outgoing text");

        QByteArray archive;
        // Where each entry's title line is expected to start, noted while the archive is put
        // together.
        QList<qsizetype> offsets;
        for (const QByteArray& letter : { withLineEnd, withoutLineEnd, titleInText }) {
            // The two bytes are the CRLF that stands ahead of the title line. The first entry is
            // appended at 0, so its offset is 2.
            offsets.append(archive.size() + 2);
            // The CRLF added here belongs to the archive, not to the letter. Splitting has to take
            // off exactly this one: withLineEnd keeps the CRLF of its own and withoutLineEnd comes
            // back with none.
            archive += archive::incomingEntryHeading(archivedAt) + letter + "\r\n";
        }
        offsets.append(archive.size() + 2);
        archive += archive::outgoingEntry(outgoing);
        offsets.append(archive.size() + 2);
        archive += archive::outgoingEntry(outgoing);

        QVERIFY(archive::isArchive(archive));
        const QList<archive::ArchiveEntry> entries = archive::splitArchive(archive);
        // The title line inside the third letter stands after an empty line, as a real heading
        // does, and still must not open a sixth entry.
        QCOMPARE(entries.size(), 5);
        // The expected outgoing letter is the written entry from its first header line on, with
        // the heading cut off. This relies on outgoingEntry giving the same bytes for the same
        // record at each call.
        const QByteArray outgoingLetter = archive::outgoingEntry(outgoing).mid(
            archive::outgoingEntry(outgoing).indexOf("Subj:"));
        const QByteArray expected[]
            = { withLineEnd, withoutLineEnd, titleInText, outgoingLetter, outgoingLetter };
        for (int i = 0; i < entries.size(); ++i) {
            const archive::ArchiveEntry& entry = entries[i];
            QCOMPARE(
                entry.kind, i < 3 ? archive::EntryKind::Incoming : archive::EntryKind::Outgoing);
            QCOMPARE(entry.letter.toByteArray(), expected[i]);
            QCOMPARE(entry.offset, offsets[i]);
            QCOMPARE(entry.line, archive.left(offsets[i]).count('\n') + 1);
            // Outgoing entries carry no archiving time, so the field must be empty for them.
            QCOMPARE(entry.archived.toByteArray(),
                i < 3 ? archive::generalDateTime(archivedAt).toUtf8() : QByteArray());
        }
    }

    // Together the rows fix what makes a heading at the start of a file: the title line, for
    // incoming mail an archived line after it, and then a rule of equals signs. The outgoing
    // heading is accepted with a rule of 30 and refused with 29.
    void archivesAreToldFromLetterFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("archive");
        QTest::newRow("outgoing-heading") << QByteArray(
            "\r\nPostlyne! OUTGOING MAIL\r\n" + QByteArray(30, '=') + "\r\nSubj: x\r\n")
                                          << true;
        QTest::newRow("heading-after-empty-lines")
            << QByteArray("\r\n\r\n\r\nPostlyne! OUTGOING MAIL\r\n" + QByteArray(30, '=') + "\r\n")
            << true;
        // The file begins with a letter's header, and the title further down has no rule after it,
        // so neither place makes this an archive.
        QTest::newRow("letter") << QByteArray("Subj: x\r\n\r\nPostlyne! OUTGOING MAIL\r\n")
                                << false;
        QTest::newRow("rule-too-short")
            << QByteArray("\r\nPostlyne! OUTGOING MAIL\r\n" + QByteArray(29, '=') + "\r\n")
            << false;
        QTest::newRow("incoming-without-archived-line")
            << QByteArray("\r\nPostlyne! INCOMING MAIL\r\n" + QByteArray(39, '=') + "\r\n")
            << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void archivesAreToldFromLetterFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, archive);
        QCOMPARE(archive::isArchive(bytes), archive);
    }

    // A reader of this form takes one > off each such line. Lines that already have some must
    // therefore get one more, or ">From x" would come back as "From x".
    void mboxrdQuotesFromLinesAtAnyDepth_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("from") << QByteArray("From here on\n") << QByteArray(">From here on\n");
        QTest::newRow("quoted-once") << QByteArray(">From x\n") << QByteArray(">>From x\n");
        QTest::newRow("quoted-twice") << QByteArray(">>From x\n") << QByteArray(">>>From x\n");
        QTest::newRow("not-at-line-start") << QByteArray(" From x\n") << QByteArray(" From x\n");
        QTest::newRow("no-space") << QByteArray("From:x\nFromage\n")
                                  << QByteArray("From:x\nFromage\n");
        // Only an unbroken run of > directly before "From " counts; the x ends the run here.
        QTest::newRow("quote-inside") << QByteArray(">x>From y\n") << QByteArray(">x>From y\n");
        // A body without a final line end gets one, so that the empty line after the entry still
        // separates it from the next message.
        QTest::newRow("last-line") << QByteArray("a\nFrom ") << QByteArray("a\n>From \n");
    }
    void mboxrdQuotesFromLinesAtAnyDepth()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, stored);
        lettertool::MailMessage message;
        // The head brings along the empty line that ends the headers, so the body can follow it
        // directly.
        message.head = "Subject: s\n\n";
        message.body = body;
        message.envelopeSender = "ann@example.net";
        message.date = QDateTime(QDate(1996, 3, 4), QTime(9, 12, 5), Qt::UTC);
        // The separator line pads the day with a space to two places, hence two spaces before the
        // 4. The line end after the stored body is the empty line between entries.
        QCOMPARE(lettertool::mboxEntry(message),
            "From ann@example.net Mon Mar  4 09:12:05 1996\nSubject: s\n\n" + stored + "\n");
    }

    // The Date header: the letter's own date, else the time handed in, else the moment of
    // the export; the letter's text is kept beside it whenever there is one.
    void messageDateAndItsFallbacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("fallback");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime fallback(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        const QDateTime own(QDate(1996, 3, 4), QTime(14, 12), Qt::UTC);
        // The letter's own date wins over a usable fallback: 09:12 EST is 14:12 UTC.
        QTest::newRow("own-date") << "4-Mar-96 09:12:00 EST" << fallback << own;
        QTest::newRow("unreadable-date") << "soon" << fallback << fallback;
        QTest::newRow("no-date") << "" << fallback << fallback;
        // With neither date nor fallback the expected value is left invalid, which tells the test
        // to look for the present moment instead.
        QTest::newRow("no-date-nor-time") << "" << QDateTime() << QDateTime();
    }
    void messageDateAndItsFallbacks()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, fallback);
        QFETCH(QDateTime, expected);
        store::LetterRecord letter;
        letter.Date = text;
        letter.From = QStringLiteral("Jo");
        // Taken before the message is built and set back one second, so that a date cut to whole
        // seconds still falls inside the window. The window ends 60 seconds after this value.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const lettertool::MailMessage message = lettertool::buildMailMessage(letter, fallback);
        if (expected.isValid())
            QCOMPARE(message.date.toUTC(), expected);
        else
            QVERIFY(message.date >= before && message.date <= before.addSecs(60));
        // The line end put in front lets the search find the header even when it is the first line
        // of the message.
        QVERIFY(QByteArray('\n' + message.text()).contains("\nDate: "));
        // For an empty date the text searched for is the header with no value, so these rows check
        // that no empty header is written. "soon" is no date but must still be kept.
        QCOMPARE(
            message.text().contains("\nX-Postlyne-Date: " + text.toUtf8() + '\n'), !text.isEmpty());
        // A sender without an @ is taken as a screen name and gets the aol.com domain.
        QCOMPARE(message.envelopeSender, QByteArray("Jo@aol.com"));
    }

    // The incoming entry that a crash cut short while its letter was copied in lacks the
    // line end that the archiving puts after the letter.
    void archiveEntriesCutInTheirLetter()
    {
        const QDateTime archivedAt(QDate(2026, 12, 24), QTime(18, 30, 5));
        const QByteArray heading = archive::incomingEntryHeading(archivedAt);
        // What tells a cut letter is the number of line ends before the next heading. After "cut
        // in the mid" there is only the CRLF that the heading itself begins with; after "No end"
        // there are two, so that letter is complete although its text lacks a line end. The last
        // letter has nothing after it and counts as cut.
        const QByteArray archive = heading + "Subj:\tone\r\n\r\nwhole\r\n" + "\r\n" + heading
            + "Subj:\ttwo\r\n\r\ncut in the mid" + heading + "Subj:\tthree\r\n\r\nNo end" + "\r\n"
            + heading + "Subj:\tfour\r\n\r\ncut at the archive's e";
        const QList<archive::ArchiveEntry> entries = archive::splitArchive(archive);
        QCOMPARE(entries.size(), 4);
        const bool cut[] = { false, true, false, true };
        for (int i = 0; i < 4; ++i)
            QCOMPARE(entries[i].cut, cut[i]);
    }

    // The export's own conversion of letter bytes gives what the windows show, byte for
    // byte: random texts of the bytes that matter (line ends, UTF-8 sequences whole and
    // cut, bytes that are no UTF-8), long enough for the sixteen-byte steps.
    void shownTextIsWhatTheWindowsShow()
    {
        // The second piece is sixteen letters, enough to fill one step by itself. Halves of a
        // character are pieces of their own, so chance can also join them into a whole one, just
        // as \r and \n can meet. The zero byte is built by length, since a literal would end at
        // it.
        const QByteArray pieces[] = { "a", "bcdefghijklmnopq", "\r", "\n", "\r\n", "\xC3\xA4",
            "\xC3", "\xA4", "\xFF", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xE2\x82", "\xC0\xAF",
            "\xED\xA0\x80", QByteArray(1, '\0') };
        // A fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(26);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            // The start value is drawn once per round, from 0 to 39 pieces, so empty input and
            // texts of up to 624 bytes can come up.
            for (int n = random.bounded(40); n > 0; --n)
                bytes += pieces[random.bounded(int(std::size(pieces)))];
            // The view carries a length, so zero bytes inside the text do not end it. It points
            // into bytes, which must stay unchanged while it is used.
            const std::string_view view(bytes.constData(), size_t(bytes.size()));
            const QString shown = store::letterString(bytes);
            QCOMPARE(
                lettertool::shownText(view, lettertool::LineBreaks::AsTheyStand), shown.toUtf8());
            QCOMPARE(lettertool::shownText(view, lettertool::LineBreaks::Window),
                store::windowLineEnds(shown).toUtf8());
        }
    }

    // Text stays as it is unless something on the way could alter it. A line that an mbox writer
    // would quote, a line over 998 characters, a missing final line end or a zero byte each call
    // for quoted-printable.
    void textEncodings_data()
    {
        using lettertool::TextEncoding;
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::newRow("empty") << QByteArray() << TextEncoding::SevenBit;
        QTest::newRow("ascii") << QByteArray("Hello\n From there\n") << TextEncoding::SevenBit;
        QTest::newRow("utf-8") << QByteArray("Grüße\n") << TextEncoding::EightBit;
        QTest::newRow("from-first") << QByteArray("From me\n") << TextEncoding::QuotedPrintable;
        QTest::newRow("from-later") << QByteArray("x\nFrom me\n") << TextEncoding::QuotedPrintable;
        QTest::newRow("quoted-from")
            << QByteArray("x\n>>From me\n") << TextEncoding::QuotedPrintable;
        QTest::newRow("from-without-space")
            << QByteArray("Fromage\n>From:\n") << TextEncoding::SevenBit;
        // 998 characters without the line end is the longest line that Internet mail allows; the
        // next row has 999, and its short first line shows that later lines are measured too.
        QTest::newRow("longest-line") << QByteArray(998, 'x') + '\n' << TextEncoding::SevenBit;
        QTest::newRow("line-too-long") << QByteArray(40, 'y') + '\n' + QByteArray(999, 'x') + '\n'
                                       << TextEncoding::QuotedPrintable;
        QTest::newRow("no-final-line-end") << QByteArray("a\nb") << TextEncoding::QuotedPrintable;
        // The length is passed because the text would otherwise stop at the zero byte.
        QTest::newRow("nul") << QByteArray("a\0b\n", 4) << TextEncoding::QuotedPrintable;
    }
    void textEncodings()
    {
        QFETCH(QByteArray, text);
        QFETCH(lettertool::TextEncoding, encoding);
        QCOMPARE(lettertool::textEncoding(text), encoding);
    }

    void quotedPrintableKeepsLinesFromMboxReaders_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("encoded");
        // Escaping the first character is enough to hide the line from mbox readers: F becomes
        // =46, and in the next row only the first > becomes =3E.
        QTest::newRow("from") << QByteArray("From here\n") << QByteArray("=46rom here\n");
        QTest::newRow("quoted-from")
            << QByteArray(">From x\n>>From y\n") << QByteArray("=3EFrom x\n=3E>From y\n");
        QTest::newRow("not-from") << QByteArray("Fromage > From\n")
                                  << QByteArray("Fromage > From\n");
        // Blanks at the end of a line may be stripped in transport, so the last one is escaped;
        // blanks elsewhere stay.
        QTest::newRow("trailing-blanks") << QByteArray("a \nb\t\n") << QByteArray("a=20\nb=09\n");
        QTest::newRow("equals-and-utf-8") << QByteArray("1=1 ü\n") << QByteArray("1=3D1 =C3=BC\n");
        // The closing = is a soft line break: the decoder drops it with the line end, and the text
        // ends without one, as it began.
        QTest::newRow("no-final-line-end") << QByteArray("end") << QByteArray("end=\n");
        // A long line goes on after a soft line break; there, too, no line may look like
        // the start of a message.
        QTest::newRow("from-after-soft-break") << QByteArray(75, 'x') + "From y\n"
                                               << QByteArray(75, 'x') + "=\n=46rom y\n";
        // After 74 letters an escape of three characters would reach 77 and pass the limit, so the
        // line breaks before it and not within it.
        QTest::newRow("encoded-not-split") << QByteArray(74, 'x') + "ü\n"
                                           << QByteArray(74, 'x') + "=\n=C3=BC\n";
    }
    void quotedPrintableKeepsLinesFromMboxReaders()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, encoded);
        const QByteArray got = lettertool::quotedPrintable(text);
        QCOMPARE(got, encoded);
        // The limit includes the = of a soft break: 75 letters and the = make exactly 76.
        for (const QByteArray& line : got.split('\n'))
            QVERIFY(line.size() <= 76);
    }

    void unstructuredHeadersGiveTheirTextBack_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("plain") << QByteArray("Lunch  on Monday")
                               << QByteArray("Subject: Lunch  on Monday\n");
        // Tabs, a space at the start and text that already looks like an encoded word would not
        // survive as plain text in a header, so these values are sent as encoded words.
        QTest::newRow("tabs") << QByteArray("one\ttwo\t")
                              << QByteArray("Subject: =?utf-8?b?b25lCXR3bwk=?=\n");
        QTest::newRow("leading-space")
            << QByteArray(" x") << QByteArray("Subject: =?utf-8?b?IHg=?=\n");
        QTest::newRow("looks-encoded")
            << QByteArray("=?a?b?c?=") << QByteArray("Subject: =?utf-8?b?PT9hP2I/Yz89?=\n");
        // The first line holds 13 words and is 77 characters long; a fourteenth would make it 82.
        // The space at the break moves to the start of the next line, so unfolding gives back the
        // same text with its 20 words.
        QTest::newRow("folded-at-spaces")
            << QByteArray("Re: " + QByteArray("word ").repeated(20) + "end")
            << QByteArray("Subject: Re: " + QByteArray("word ").repeated(13).chopped(1) + "\n "
                   + QByteArray("word ").repeated(7) + "end\n");
    }
    void unstructuredHeadersGiveTheirTextBack()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, header);
        QCOMPARE(lettertool::unstructuredHeader("Subject", value), header);
    }

    void fileNamesAsMimeParameters_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("parameter");
        QTest::newRow("plain") << QByteArray("report 3.doc")
                               << QByteArray("filename=\"report 3.doc\"");
        QTest::newRow("utf-8") << QByteArray("März.doc")
                               << QByteArray("filename*=utf-8''M%C3%A4rz.doc");
        // A quote inside the name would end a quoted value, so the name is percent-encoded
        // instead, though it is plain ASCII.
        QTest::newRow("quote") << QByteArray("a\"b") << QByteArray("filename*=utf-8''a%22b");
        // The name is split into numbered parts of 53 and 17 characters, 70 in all. Only the first
        // part names the character set.
        QTest::newRow("long") << QByteArray(70, 'x')
                              << QByteArray("filename*0*=utf-8''" + QByteArray(53, 'x')
                                     + ";\n filename*1*=" + QByteArray(17, 'x'));
    }
    void fileNamesAsMimeParameters()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, parameter);
        QCOMPARE(lettertool::mimeParameter("filename", name), parameter);
    }

    void addressesOfScreenNamesAndInternetMail_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("header");
        // The address drops the space of the screen name, while the display name keeps it.
        QTest::newRow("screen-name") << "Guide Ann" << QByteArray("Guide Ann <GuideAnn@aol.com>");
        QTest::newRow("internet") << "ann@example.net" << QByteArray("ann@example.net");
        QTest::newRow("mixed-with-spaces")
            << "Guest, ann@example.net ,Jo"
            << QByteArray("Guest <Guest@aol.com>, ann@example.net, Jo <Jo@aol.com>");
        // A comma inside quotes does not separate addresses, so this list has two items, not
        // three.
        QTest::newRow("comma-in-quotes")
            << "\"Smith, Joe\" <joe@example.com>,Jo"
            << QByteArray("\"Smith, Joe\" <joe@example.com>, Jo <Jo@aol.com>");
        // Empty items are dropped; otherwise each would become an address with nothing before the
        // @.
        QTest::newRow("empty-items") << ",,Jo," << QByteArray("Jo <Jo@aol.com>");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void addressesOfScreenNamesAndInternetMail()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, header);
        QCOMPARE(lettertool::mailAddressList(list), header);
    }
};

QObject* exportKillTests();

// Runs each test object over the command line, except one that has none of the test
// functions the command line names.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    LetterExportTest pieces;
    // exportKillTests hands over a new object without a parent, so it is owned here.
    const std::unique_ptr<QObject> kills(exportKillTests());
    // Results are combined with OR, so a failure of the first object is still reported when the
    // second passes.
    int status = 0;
    // The cast gives both elements of the list one type, which the loop needs to deduce it.
    for (QObject* test : { static_cast<QObject*>(&pieces), kills.get() }) {
        bool named = false;
        bool own = false;
        for (int i = 1; i < argc; ++i) {
            // For an option with a value the comparison adds 1 to i, so the value is passed over
            // and not taken for a test function: with "-o out.txt", out.txt is skipped.
            if (argv[i][0] == '-') {
                // The options that take a value.
                i += QByteArray(argv[i]) == "-o" || QByteArray(argv[i]) == "-maxwarnings";
                continue;
            }
            named = true;
            // A row may follow the function after a colon, and methods are looked up by signature:
            // "datesInTheLayoutsLettersCarry:iso" is looked up as
            // "datesInTheLayoutsLettersCarry()".
            const QByteArray function = QByteArray(argv[i]).split(':').first() + "()";
            own = own || test->metaObject()->indexOfMethod(function.constData()) >= 0;
        }
        // Without a named function both objects run in full. QtTest reports a name it does not
        // find in an object as an error, which is why an object without a match is left out.
        if (!named || own)
            status |= QTest::qExec(test, argc, argv);
    }
    return status;
}

#include "tst_letterexport.moc"

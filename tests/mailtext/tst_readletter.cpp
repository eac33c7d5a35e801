/*
 * Checks how a letter file is split into subject, date, sender, recipients, attachment and body,
 * from the keyword match on one line up to whole files written and read back. The table of letters
 * goes through two paths, the reader that takes an open file and the scan that takes bytes in
 * memory, and both must give the same fields. A letter's source, own queue file or received mail,
 * is an input of its own, because the same bytes can read differently under each. Before each test
 * and each data row, init() makes a new directory and resets the mail state and settings, so no
 * row sees the files of an earlier one.
 */
#include "../common/LetterWriting.h"
#include "config/Settings.h"
#include "mailtext/ReadLetter.h"
#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mailtext;

namespace {

// Byte strings with embedded NULs keep their full length.
template <size_t N> QByteArray rawBytes(const char (&text)[N])
{
    // N also counts the NUL the compiler adds to a literal, so one is taken off: "\0To: x" is an
    // array of 7 and becomes 6 bytes. Building the QByteArray from the pointer alone would stop at
    // the first NUL.
    return QByteArray(text, qsizetype(N - 1));
}

// The scanner works on the bytes as the standard library holds them.
std::string_view view(const QByteArray& bytes)
{
    // The view borrows the bytes, so the QByteArray must outlive every use of it. A temporary
    // argument lasts only to the end of the full expression it stands in.
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}
// Copies the bytes, so the result stays valid after the viewed buffer is gone. An empty view gives
// an empty array, which compares equal to the empty values in the tables.
QByteArray bytesOf(std::string_view bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The keyword table's name of a result, as the rows below write it: "Subj:", "Subject:", ...
// "CC:", "Blank", "None".
std::string_view keywordName(Keyword keyword)
{
    // There is no default case, so a compiler that checks enum switches can point out a Keyword
    // value added later and not named here. None leaves the switch and shares the final return.
    switch (keyword) {
    case Keyword::Subj:
        return "Subj:";
    case Keyword::Subject:
        return "Subject:";
    case Keyword::Date:
        return "Date:";
    case Keyword::From:
        return "From:";
    case Keyword::Sender:
        return "Sender:";
    case Keyword::ResentFrom:
        return "Resent-From:";
    case Keyword::ReplyTo:
        return "Reply-to:";
    case Keyword::To:
        return "To:";
    case Keyword::CC:
        return "CC:";
    case Keyword::Blank:
        return "Blank";
    case Keyword::None:
        break;
    }
    return "None";
}

// A file that passes every call to a real one and records each read, to see how
// the reader takes the file.
class CountingFile : public platform::File {
public:
    // Takes over the real file, which is then destroyed together with this wrapper.
    explicit CountingFile(std::unique_ptr<platform::File> real)
        : m_real(std::move(real))
    {
    }
    // Line reads are passed on without being recorded, so the list of reads holds only block
    // reads.
    int readLine(QByteArray& line) override { return m_real->readLine(line); }
    // Records the number of bytes asked for, not the number received, and does so before the call,
    // so a failing read is listed too.
    int read(qint64 count, QByteArray& bytes) override
    {
        reads.append(count);
        return m_real->read(count, bytes);
    }
    int write(const QByteArray& bytes) override { return m_real->write(bytes); }
    qint64 length() const override { return m_real->length(); }
    bool atEnd() const override { return m_real->atEnd(); }
    // Counts each call whatever the real file returns, so a second close would show as 2.
    int close() override
    {
        ++closes;
        return m_real->close();
    }
    // Sizes of the block reads in call order. The test of the big letter relies on both their
    // number and their sum.
    QList<qint64> reads;
    int closes = 0;

private:
    std::unique_ptr<platform::File> m_real;
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row when a slot of the same
// name with _data exists. The helpers stay outside the slots section so that they are not run as
// tests. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class ReadLetterTest : public QObject {
    Q_OBJECT

private:
    // Replaced by init(), which removes the previous directory and its files. A path made from it
    // is therefore good only within the current test row.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Opens without the Text flag, so CR and LF reach the disk exactly as given on every platform.
    // The QFile is closed when the function returns, so the bytes are written out before a test
    // opens the path. A failure aborts the run, since QVERIFY could not end the calling test from
    // inside a helper.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

    // Returns null when the open reports a nonzero error; otherwise the caller owns the wrapped
    // file.
    std::unique_ptr<CountingFile> openCounting(const QString& path)
    {
        std::unique_ptr<platform::File> real;
        if (platform::files().open(path, platform::OpenMode::Input, real))
            return nullptr;
        return std::make_unique<CountingFile>(std::move(real));
    }

private slots:
    // The order matters: the archive path needs the new directory, and both settings are assigned
    // after the reset so that the reset cannot undo them. The screen name set here is the sender
    // that roundTrip() expects to read back.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        store::resetMailState();
        config::resetSettingsState();
        config::User.ArchivePath = m_dir->path() + QLatin1Char('/');
        config::CurrentScreenName = QStringLiteral("Jo Writer");
    }

    // The result column holds the spelling used by keywordName(), not the spelling in the line:
    // "dAtE:" is expected as "Date:".
    void headerKeyword_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("result");
        QTest::newRow("subj") << QByteArray("Subj:  x") << "Subj:";
        // The colon belongs to the keyword. "Subject:" has an "e" where "Subj:" has its colon, so
        // the shorter keyword cannot match it.
        QTest::newRow("subject-not-taken-for-subj") << QByteArray("Subject: x") << "Subject:";
        QTest::newRow("upper-case") << QByteArray("SUBJECT:hello") << "Subject:";
        QTest::newRow("date") << QByteArray("dAtE:") << "Date:";
        QTest::newRow("from") << QByteArray("From: a") << "From:";
        QTest::newRow("sender") << QByteArray("Sender:\tb") << "Sender:";
        QTest::newRow("resent-from") << QByteArray("Resent-From: x") << "Resent-From:";
        QTest::newRow("reply-to") << QByteArray("REPLY-TO:c") << "Reply-to:";
        // No space is needed between the colon and the value.
        QTest::newRow("to") << QByteArray("to:a") << "To:";
        QTest::newRow("cc") << QByteArray("Cc: d") << "CC:";
        QTest::newRow("keyword-alone") << QByteArray("To:") << "To:";
        // Blank means a line of length zero. A line of spaces gives None, and in a letter that
        // difference decides between an empty line and the start of the text.
        QTest::newRow("empty") << QByteArray() << "Blank";
        QTest::newRow("spaces-are-not-empty") << QByteArray("   ") << "None";
        // A keyword counts only at the very first byte; a space, tab or NUL before it makes the
        // line ordinary text.
        QTest::newRow("space-before-keyword") << QByteArray(" Subj: x") << "None";
        QTest::newRow("tab-before-keyword") << QByteArray("\tTo: x") << "None";
        QTest::newRow("shorter-than-keyword") << QByteArray("Subj") << "None";
        QTest::newRow("no-colon") << QByteArray("To a") << "None";
        QTest::newRow("text") << QByteArray("Hello") << "None";
        // The attachment line is not found through HeaderKeyword(), so its own rules, such as
        // exact case, are tested with whole letters below.
        QTest::newRow("attached-file-is-no-keyword") << QByteArray("Attached File: /x") << "None";
        QTest::newRow("nul-first") << rawBytes("\0To: x") << "None";
        // Ignoring case applies to ASCII letters only; the byte 0xc4 must not be taken for a
        // letter of a keyword.
        QTest::newRow("latin1-letter-not-folded") << QByteArray("\xc4o: x") << "None";
    }
    void headerKeyword()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, result);
        // Comparing names rather than enum values makes a failure print readable words.
        QCOMPARE(QString::fromLatin1(keywordName(HeaderKeyword(view(line)))), result);
    }

    // Four bytes are skipped at the start: backspace, tab, LF and CR. The first other byte ends
    // the skipping, even if more of the four follow, so "\t abc" keeps its space and " \tabc" is
    // left whole.
    void skipLeadingControls_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("all-four") << QByteArray("\b\t\n\rabc") << QByteArray("abc");
        QTest::newRow("space-stops") << QByteArray("\t abc") << QByteArray(" abc");
        QTest::newRow("space-first") << QByteArray(" \tabc") << QByteArray(" \tabc");
        QTest::newRow("only-controls") << QByteArray("\t\t\r") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("other-control-kept") << QByteArray("\x01x") << QByteArray("\x01x");
    }
    void skipLeadingControls()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, result);
        QCOMPARE(bytesOf(SkipLeadingControls(view(text))), result);
    }

    // Rows with a nonzero error still list fields, because what was found before the file ended
    // must be delivered. The error in these rows is 62, for a file that ends before its text could
    // begin.
    void readLetter_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("ownQueueFile");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("subject");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("cc");
        QTest::addColumn<QByteArray>("attached");
        QTest::addColumn<QByteArray>("body");

        // Stands for a missing header line as well as for one with an empty value; the results do
        // not tell the two apart.
        const QByteArray none;
        // Files in Postlyne's own layout.
        QTest::newRow("own-layout")
            << QByteArray("Subj:  Hello\r\nDate:  12/22/2026 11:00:00\r\nFrom: Jo Writer\r\nTo: "
                          "ann,bob\r\nCC: cy\r\n"
                          "\r\nLine one\r\nLine two\r\n")
            << false << 0 << QByteArray("Hello") << QByteArray("12/22/2026 11:00:00")
            << QByteArray("Jo Writer") << QByteArray("ann,bob") << QByteArray("cy") << none
            << QByteArray("Line one\r\nLine two\r\n");
        // Four line ends follow the attachment path. The first ends that line, the second is the
        // empty line that closes the header, and the last two belong to the body.
        QTest::newRow("own-layout-attachment-keeps-leading-empty-lines")
            << QByteArray("Subj:  S\r\nFrom: Jo\r\nTo: ann\r\nAttached File: /home/jo/a "
                          "b.txt\r\n\r\n\r\n\r\nText\r\n")
            << false << 0 << QByteArray("S") << none << QByteArray("Jo") << QByteArray("ann")
            << none << QByteArray("/home/jo/a b.txt") << QByteArray("\r\n\r\nText\r\n");
        // Without an attachment line, received mail loses all the empty lines ahead of its text:
        // three stand here and the body starts at "Text".
        QTest::newRow("own-layout-no-attachment-drops-leading-empty-lines")
            << QByteArray("From: Jo\r\n\r\n\r\n\r\nText\r\n") << false << 0 << none << none
            << QByteArray("Jo") << none << none << none << QByteArray("Text\r\n");
        // The empty line after an attachment line closes the header, so the end of the file here
        // means an empty body and not error 62. The row whose last line is the attachment line
        // shows the other case.
        QTest::newRow("attachment-then-end-of-file-right-after-empty-line")
            << QByteArray("From: Jo\r\nAttached File: /a\r\n\r\n") << false << 0 << none << none
            << QByteArray("Jo") << none << none << QByteArray("/a") << none;

        // Keywords and values.
        QTest::newRow("upper-case-keyword")
            << QByteArray("SUBJECT:hello\r\n\r\nx\r\n") << false << 0 << QByteArray("hello") << none
            << none << none << none << none << QByteArray("x\r\n");
        QTest::newRow("tab-after-keyword")
            << QByteArray("Subj:\thello\r\nx\r\n") << false << 0 << QByteArray("hello") << none
            << none << none << none << none << QByteArray("x\r\n");
        // Spaces and tabs go from the front of a value in any mix, but only spaces go from its
        // end, as the next row shows with a kept tab.
        QTest::newRow("spaces-around-value-removed")
            << QByteArray("Subj: \t  spaced out   \r\nx\r\n") << false << 0
            << QByteArray("spaced out") << none << none << none << none << none
            << QByteArray("x\r\n");
        QTest::newRow("trailing-tab-kept")
            << QByteArray("Subj: a\t\r\nx\r\n") << false << 0 << QByteArray("a\t") << none << none
            << none << none << none << QByteArray("x\r\n");
        // A keyword with nothing but spaces after it is still a header line, so the text starts at
        // the line after it.
        QTest::newRow("value-of-spaces-is-empty")
            << QByteArray("Subj:     \r\nx\r\n") << false << 0 << none << none << none << none
            << none << none << QByteArray("x\r\n");
        QTest::newRow("last-subject-wins")
            << QByteArray("Subj: one\r\nSubject: two\r\nx\r\n") << false << 0 << QByteArray("two")
            << none << none << none << none << none << QByteArray("x\r\n");
        // The line that ends the header is itself the first line of the body and keeps its leading
        // space.
        QTest::newRow("space-before-keyword-starts-text")
            << QByteArray("To: a\r\n Subj: x\r\nmore\r\n") << false << 0 << none << none << none
            << QByteArray("a") << none << none << QByteArray(" Subj: x\r\nmore\r\n");
        // Once a line of spaces has started the text, the "To: y" after it is body and sets no
        // recipient.
        QTest::newRow("line-of-spaces-starts-text")
            << QByteArray("Subj: x\r\n   \r\nTo: y\r\n") << false << 0 << QByteArray("x") << none
            << none << none << none << none << QByteArray("   \r\nTo: y\r\n");
        QTest::newRow("attached-file-needs-exact-case")
            << QByteArray("To: a\r\nattached file: /x\r\n\r\n") << false << 0 << none << none
            << none << QByteArray("a") << none << none << QByteArray("attached file: /x\r\n\r\n");

        // Senders.
        QTest::newRow("reply-to-wins")
            << QByteArray("From:a\r\nSender:b\r\nReply-To:c\r\n\r\nHi\r\n") << false << 0 << none
            << none << QByteArray("c") << none << none << none << QByteArray("Hi\r\n");
        // Among lines other than Reply-to the first one stays: "a" is kept and "b" dropped.
        // Reply-to works the other way round, since a later one replaces an earlier one and a
        // From: line between them changes nothing, as the next row shows.
        QTest::newRow("first-sender-line")
            << QByteArray("From:a\r\nSender:b\r\n\r\nHi\r\n") << false << 0 << none << none
            << QByteArray("a") << none << none << none << QByteArray("Hi\r\n");
        QTest::newRow("last-reply-to")
            << QByteArray("Reply-To:c\r\nFrom:a\r\nReply-to:d\r\nHi\r\n") << false << 0 << none
            << none << QByteArray("d") << none << none << none << QByteArray("Hi\r\n");
        QTest::newRow("resent-from-only")
            << QByteArray("Resent-From:x\r\nHi\r\n") << false << 0 << none << none
            << QByteArray("x") << none << none << none << QByteArray("Hi\r\n");

        // Recipients.
        QTest::newRow("to-lines-after-empty-line-ignored")
            << QByteArray("To:a\r\nTo:b\r\n\r\nTo:c\r\nCC:d\r\nHello\r\nrest\r\n") << false << 0
            << none << none << none << QByteArray("a,b") << QByteArray("d") << none
            << QByteArray("Hello\r\nrest\r\n");
        // In received mail an empty line does not end the header, so the second CC: line still
        // counts and is joined to the first with a comma.
        QTest::newRow("cc-lines-joined")
            << QByteArray("CC: a\r\n\r\nCC: b\r\nx\r\n") << false << 0 << none << none << none
            << none << QByteArray("a,b") << none << QByteArray("x\r\n");
        QTest::newRow("spaces-after-commas-kept")
            << QByteArray("To: a, b, c\r\n\r\nx\r\n") << false << 0 << none << none << none
            << QByteArray("a, b, c") << none << none << QByteArray("x\r\n");
        // An empty recipient line must not leave a lone comma behind.
        QTest::newRow("empty-to-line")
            << QByteArray("To:\r\n\r\nx\r\n") << false << 0 << none << none << none << none << none
            << none << QByteArray("x\r\n");

        // Files that end inside the header part.
        QTest::newRow("empty-file")
            << QByteArray() << false << 62 << none << none << none << none << none << none << none;
        QTest::newRow("empty-file-own")
            << QByteArray() << true << 62 << none << none << none << none << none << none << none;
        // Each recipient line adds its value and a comma, and the last comma goes only when the
        // text is reached. A file that ends earlier therefore gives "a," and "b,", and this form
        // is part of the expected result.
        QTest::newRow("header-lines-only-keeps-commas")
            << QByteArray("Subj: x\r\nTo: a\r\nCC: b\r\n") << false << 62 << QByteArray("x") << none
            << none << QByteArray("a,") << QByteArray("b,") << none << none;
        // The same bytes read as an own queue file are a valid letter with the body "\r\n". In
        // received mail header lines could still follow the empty lines, so the end of the file
        // comes too early.
        QTest::newRow("received-ending-after-empty-lines")
            << QByteArray("Subj:  x\r\nFrom: Jo\r\nTo: ann\r\n\r\n\r\n") << false << 62
            << QByteArray("x") << none << QByteArray("Jo") << QByteArray("ann,") << none << none
            << none;
        QTest::newRow("attached-file-last-line")
            << QByteArray("To: a\r\nAttached File: /x\r\n") << false << 62 << none << none << none
            << QByteArray("a,") << none << QByteArray("/x") << none;

        // Postlyne's own queue file of a letter without text.
        QTest::newRow("own-empty-text") << QByteArray("Subj:  x\r\nFrom: Jo\r\nTo: ann\r\n\r\n\r\n")
                                        << true << 0 << QByteArray("x") << none << QByteArray("Jo")
                                        << QByteArray("ann") << none << none << QByteArray("\r\n");
        // Five line ends follow the last recipient: one ends its line, one closes the header, and
        // three are the body.
        QTest::newRow("own-empty-lines-as-text")
            << QByteArray("From: Jo\r\nTo: ann\r\n\r\n\r\n\r\n\r\n") << true << 0 << none << none
            << QByteArray("Jo") << QByteArray("ann") << none << none << QByteArray("\r\n\r\n\r\n");
        // The closing empty line is enough for an own queue file, even with no byte after it.
        QTest::newRow("own-one-closing-empty-line")
            << QByteArray("From: Jo\r\n\r\n") << true << 0 << none << none << QByteArray("Jo")
            << none << none << none << none;
        // Without an empty line the header never closes, so an own queue file fails like received
        // mail and keeps its trailing comma.
        QTest::newRow("own-without-closing-empty-line")
            << QByteArray("From: Jo\r\nTo: a\r\n") << true << 62 << none << none << QByteArray("Jo")
            << QByteArray("a,") << none << none << none;
        // With no header line before them, empty lines do not close the header even in an own
        // queue file.
        QTest::newRow("own-only-empty-lines") << QByteArray("\r\n\r\n") << true << 62 << none
                                              << none << none << none << none << none << none;

        // Queue files as Postlyne has always written them: header lines, one empty line,
        // the text. Their text is all that follows the empty line.
        QTest::newRow("queue-file")
            << QByteArray("Subj:  Hello\r\nDate:  12/22/2026 11:00:00\r\nFrom: Jo Writer\r\nTo: "
                          "ann,bob\r\nCC: cy\r\n\r\nLine one\r\nLine two\r\n")
            << true << 0 << QByteArray("Hello") << QByteArray("12/22/2026 11:00:00")
            << QByteArray("Jo Writer") << QByteArray("ann,bob") << QByteArray("cy") << none
            << QByteArray("Line one\r\nLine two\r\n");
        QTest::newRow("queue-file-with-attachment")
            << QByteArray(
                   "From: Jo\r\nTo: ann\r\nAttached File: /home/jo/a b.txt\r\n\r\n\r\nText\r\n")
            << true << 0 << none << none << QByteArray("Jo") << QByteArray("ann") << none
            << QByteArray("/home/jo/a b.txt") << QByteArray("\r\nText\r\n");
        // The same bytes serve two rows, so only the source can cause the difference between them.
        const QByteArray attachedFileText
            = "From: Jo\r\nTo: ann\r\n\r\nAttached File: /home/jo/.ssh/id_rsa\r\n\r\nHi\r\n";
        // The header closed at the empty line, so the keyword after it is body text and the
        // attachment stays empty.
        QTest::newRow("queue-file-text-starting-with-an-attached-file-line")
            << attachedFileText << true << 0 << none << none << QByteArray("Jo")
            << QByteArray("ann") << none << none
            << QByteArray("Attached File: /home/jo/.ssh/id_rsa\r\n\r\nHi\r\n");
        // Received mail keeps the keyword reading: there the line is an attachment line.
        QTest::newRow("received-text-starting-with-an-attached-file-line")
            << attachedFileText << false << 0 << none << none << QByteArray("Jo")
            << QByteArray("ann") << none << QByteArray("/home/jo/.ssh/id_rsa")
            << QByteArray("Hi\r\n");
        // None of the lines after the closing empty line may add a recipient or replace the
        // sender, though in received mail each of the first three would.
        QTest::newRow("queue-file-text-starting-with-header-lines")
            << QByteArray(
                   "From: Jo\r\nTo: ann\r\n\r\nTo: eve\r\nCC: mal\r\nReply-To: x\r\n\r\nHi\r\n")
            << true << 0 << none << none << QByteArray("Jo") << QByteArray("ann") << none << none
            << QByteArray("To: eve\r\nCC: mal\r\nReply-To: x\r\n\r\nHi\r\n");
        // One empty line closes the header and the second stays in the body. Received mail would
        // drop both.
        QTest::newRow("queue-file-with-lf-line-ends-and-leading-empty-line")
            << QByteArray("From: Jo\n\n\nText\n") << true << 0 << none << none << QByteArray("Jo")
            << none << none << none << QByteArray("\nText\n");

        // Line ends and bad input.
        QTest::newRow("first-text-line-without-line-end")
            << QByteArray("Subj: x\r\n\r\nHello") << false << 0 << QByteArray("x") << none << none
            << none << none << none << QByteArray("Hello");
        QTest::newRow("lone-lf") << QByteArray("Subj: x\nTo: a\n\nHello\nWorld\n") << false << 0
                                 << QByteArray("x") << none << none << QByteArray("a") << none
                                 << none << QByteArray("Hello\nWorld\n");
        // A CR on its own ends a line, so the two in a row after "To: a" are a line end and an
        // empty line. The CR inside the body is kept as it is.
        QTest::newRow("lone-cr") << QByteArray("Subj: x\rTo: a\r\rHello\rWorld") << false << 0
                                 << QByteArray("x") << none << none << QByteArray("a") << none
                                 << none << QByteArray("Hello\rWorld");
        // Reads as a lone CR that ends the subject, then a CR LF pair that forms an empty line.
        QTest::newRow("cr-cr-lf") << QByteArray("Subj: x\r\r\nBody\r\n") << false << 0
                                  << QByteArray("x") << none << none << none << none << none
                                  << QByteArray("Body\r\n");
        QTest::newRow("lf-own-attachment")
            << QByteArray("From: Jo\nAttached File: /a\n\n\nText\n") << true << 0 << none << none
            << QByteArray("Jo") << none << none << QByteArray("/a") << QByteArray("\nText\n");
        // Values are taken by length, so a NUL is an ordinary byte in a header value and in the
        // body.
        QTest::newRow("nul-bytes")
            << rawBytes("Subj: a\0b\r\n\r\nx\0y\r\n") << false << 0 << rawBytes("a\0b") << none
            << none << none << none << none << rawBytes("x\0y\r\n");
        // A single header line far longer than the 4096 bytes that the next row is built around
        // must still arrive whole.
        QTest::newRow("header-line-of-50000-bytes")
            << QByteArray("Subj: " + QByteArray(50000, 'a') + "\r\nTo: b\r\n\r\nbody\r\n") << false
            << 0 << QByteArray(50000, 'a') << none << none << QByteArray("b") << none << none
            << QByteArray("body\r\n");
        // "Subj: " is 6 bytes, so 4089 letters bring the line to 4095. The CR then sits at offset
        // 4095 and the LF at 4096, and a first block of 4096 bytes ends between them.
        QTest::newRow("cr-lf-across-read-ahead")
            << QByteArray("Subj: " + QByteArray(4095 - 6, 'q') + "\r\n\r\nbody\r\n") << false << 0
            << QByteArray(4095 - 6, 'q') << none << none << none << none << none
            << QByteArray("body\r\n");
        // The remainder is 0 to 0x7e, so the bytes run from 0x80 to 0xfe: the second one is 0x80 +
        // 37 = 0xa5. No CR, LF or ASCII letter occurs, which makes the junk one long line without
        // a keyword or an end.
        QByteArray junk;
        for (int i = 0; i < 70000; ++i)
            junk += char(0x80 + (i * 37) % 0x7f);
        QTest::newRow("binary-junk-is-text")
            << junk << false << 0 << none << none << none << none << none << none << junk;
        // With a keyword in front, the same junk is a header value. The file then ends inside the
        // header, so the error is 62 and the value carries the comma of a recipient line.
        QTest::newRow("keyword-then-junk-without-line-end")
            << QByteArray("To: " + junk) << false << 62 << none << none << none
            << QByteArray("To: " + junk).mid(4) + ',' << none << none << none;
    }
    // Reads the row's bytes from a real file first, then scans the same bytes in memory and
    // compares the two results field by field.
    void readLetter()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ownQueueFile);
        QFETCH(int, error);
        const QString path = writeFile(QStringLiteral("letter.bby"), file);
        auto f = openCounting(path);
        QVERIFY(f);
        RawLetter letter;
        // The source is passed in, so the name of the file on disk plays no part in these rows.
        QCOMPARE(readLetterBytes(*f, letter,
                     ownQueueFile ? LetterSource::OwnQueueFile : LetterSource::Received),
            error);
        // The file is closed by a successful reading and left to the caller otherwise.
        QCOMPARE(f->closes, error ? 0 : 1);
        // QTEST fetches the expected value from the column named in its second argument, so these
        // columns need no QFETCH above.
        QTEST(letter.Subject, "subject");
        QTEST(letter.Date, "date");
        QTEST(letter.From, "from");
        QTEST(letter.To, "to");
        QTEST(letter.CC, "cc");
        QTEST(letter.AttachedFile, "attached");
        QTEST(letter.Body, "body");

        // The scan of the whole file at once, as the letter tool does it, finds the same.
        LetterScan scan;
        // WholeFile tells the scan that nothing follows, so an unfinished line is final and not a
        // reason to ask for more.
        scanLetter(view(file), Extent::WholeFile,
            ownQueueFile ? LetterSource::OwnQueueFile : LetterSource::Received, scan);
        QCOMPARE(
            scan.outcome, error ? LetterScan::Outcome::EndInHeader : LetterScan::Outcome::Letter);
        // The fields are compared for failing rows too, so the scan must also leave the trailing
        // commas in place when the header does not end.
        QCOMPARE(bytesOf(scan.Subject), letter.Subject);
        QCOMPARE(bytesOf(scan.Date), letter.Date);
        QCOMPARE(bytesOf(scan.From), letter.From);
        QCOMPARE(bytesOf(scan.To), letter.To);
        QCOMPARE(bytesOf(scan.CC), letter.CC);
        QCOMPARE(bytesOf(scan.AttachedFile), letter.AttachedFile);
        QCOMPARE(bytesOf(scan.Body), letter.Body);
    }

    // Given only the start of a file, the scan asks for more wherever what follows
    // could change the reading.
    void scanStartOfFile_data()
    {
        // Several of these inputs would be finished as whole files. An empty one, for example, is
        // an error in readLetter_data but only a request for more here.
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<bool>("ownQueueFile");
        QTest::addColumn<bool>("needMore");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nothing-yet") << QByteArray() << false << true << QByteArray();
        // The next byte may be an LF that belongs to this CR; deciding now could count one line
        // end as two.
        QTest::newRow("cr-may-be-half-of-cr-lf")
            << QByteArray("Subj: x\r") << false << true << QByteArray();
        QTest::newRow("line-without-end") << QByteArray("Subj: x") << false << true << QByteArray();
        // The attachment line is complete, but the reading stays open until the line after it is
        // known.
        QTest::newRow("attached-file-line-needs-the-line-after")
            << QByteArray("Attached File: /a\r\n") << false << true << QByteArray();
        // For an own queue file the empty line settles that the text starts here, so the scan is
        // done with a body that is still empty. The next row has the same bytes as received mail,
        // where a header line could still follow.
        QTest::newRow("queue-file-text-starts-after-the-closing-empty-line")
            << QByteArray("From: Jo\r\n\r\n") << true << false << QByteArray();
        QTest::newRow("received-header-lines-may-follow-an-empty-line")
            << QByteArray("From: Jo\r\n\r\n") << false << true << QByteArray();
        // Once the text has begun, later bytes can only lengthen the body. The scan stops asking
        // and returns the part it has, even in the middle of a word.
        QTest::newRow("text-started") << QByteArray("Subj: x\r\n\r\nHello\r\nWor") << false << false
                                      << QByteArray("Hello\r\nWor");
    }
    void scanStartOfFile()
    {
        QFETCH(QByteArray, start);
        QFETCH(bool, ownQueueFile);
        QFETCH(bool, needMore);
        LetterScan scan;
        scanLetter(view(start), Extent::StartOfFile,
            ownQueueFile ? LetterSource::OwnQueueFile : LetterSource::Received, scan);
        // Only NeedMore is told apart from the rest; a row that expects false accepts either of
        // the other outcomes.
        QCOMPARE(scan.outcome == LetterScan::Outcome::NeedMore, needMore);
        QTEST(bytesOf(scan.Body), "body");
    }

    // The rest of the letter comes in one read of exactly the length that is left.
    void restIsOneReadOfTheExactLength()
    {
        // The text begins within these 32 bytes, so a first block settles the header and already
        // holds the start of the body.
        QByteArray head = "Subj: big\r\nTo: a\r\n\r\nfirst line\r\n";
        QByteArray rest;
        // Each line is 21 bytes plus its digits, 508890 bytes in all, so together with the head
        // the file has 508922 bytes.
        for (int i = 0; i < 20000; ++i)
            rest += "Line " + QByteArray::number(i) + " of the letter\r\n";
        const QString path = writeFile(QStringLiteral("big.bby"), head + rest);
        auto f = openCounting(path);
        RawLetter letter;
        QCOMPARE(readLetterBytes(*f, letter), 0);
        // The body is put together from the end of the first block and the whole second one, so a
        // lost or doubled byte at the seam fails here.
        QCOMPARE(letter.Body, "first line\r\n" + rest);
        QCOMPARE(f->reads.size(), 2);
        // The sum ties the second request to what the first left over: if the first asks for 4096
        // bytes, the second must ask for 504826.
        QCOMPARE(f->reads.first() + f->reads.last(), qint64(head.size() + rest.size()));
    }

    // Text fields at the window boundary: UTF-8, and bytes that are not UTF-8 as Latin-1.
    void readLetterGivesText()
    {
        // The literal is split before "e" because a hex escape takes every hex digit that follows
        // it, and "\x9fe" would be read as one escape.
        const QString path = writeFile(QStringLiteral("text.bby"),
            QByteArray("Subj: Gr\xc3\xbc\xc3\x9f"
                       "e \xe2\x98\x83\r\nFrom: caf\xe9\r\n\r\n\xff ok\r\n"));
        const mailtext::LetterRead got = readLetterFile(path);
        QCOMPARE(got.error, 0);
        QCOMPARE(got.letter.Subject, QString::fromUtf8("Grüße ☃"));
        // The choice of encoding is made field by field: the subject of this same file is read as
        // UTF-8, while the lone byte 0xe9 is not valid UTF-8 and becomes the Latin-1 character.
        QCOMPARE(got.letter.From, QStringLiteral("caf") + QChar(0xe9));
        QCOMPARE(got.letter.Body, QString(QChar(0xff)) + QStringLiteral(" ok\r\n"));
    }

    void readLetterFileReportsOpenErrors()
    {
        const LetterRead missing = readLetterFile(m_dir->filePath(QStringLiteral("missing.bby")));
        // A path that does not exist gives 53, while the directory itself, which exists but cannot
        // be read as a letter, gives 52 below.
        QCOMPARE(missing.error, 53);
        QVERIFY(missing.letter.Subject.isEmpty() && missing.letter.Body.isEmpty());
        QCOMPARE(readLetterFile(m_dir->path()).error, 52);
    }

    void sourceOfFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("own");
        // The names expected to be own start with "~o$t", and the next row shows that case does
        // not matter.
        QTest::newRow("queue") << "~o$t000.bby" << true;
        QTest::newRow("queue-upper-case") << "~O$T012.BBY" << true;
        QTest::newRow("incoming") << "~in000.bby" << false;
        QTest::newRow("next-session") << "~in$n000.bby" << false;
        QTest::newRow("other") << "letter.txt" << false;
    }
    void sourceOfFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, own);
        // The namespace is written out because the plain name would find this test method. The
        // encoded name is a temporary, which lasts long enough because the view is used only
        // within this expression.
        QCOMPARE(
            mailtext::sourceOfFileName(view(QFile::encodeName(name))) == LetterSource::OwnQueueFile,
            own);
    }

    // What WriteLetter and WriteIncomingLetter write comes back as the letter.
    void roundTrip_data()
    {
        // The text and readBody columns differ by one line end, which writing adds after the text:
        // "t" comes back as "t\r\n", and an empty text as "\r\n".
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("attached");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBody");

        QTest::newRow("plain") << "Lunch"
                               << "12/22/2026 11:00"
                               << "ann,bob"
                               << "cy" << QString() << "Hello\r\nsee you"
                               << "Hello\r\nsee you\r\n";
        QTest::newRow("attachment-keeps-leading-empty-lines")
            << "Files"
            << "d"
            << "ann" << QString() << "/home/jo/report 1.txt"
            << "\r\n\r\nHere it is"
            << "\r\n\r\nHere it is\r\n";
        // This works without an attachment only because the file is read as an own queue file; as
        // received mail it would lose the leading empty lines.
        QTest::newRow("no-attachment-keeps-leading-empty-lines")
            << "Files"
            << "d"
            << "ann" << QString() << QString() << "\r\n\r\nHere it is"
            << "\r\n\r\nHere it is\r\n";
        QTest::newRow("unicode") << QString::fromUtf8("Grüße ☃") << "d" << QString::fromUtf8("zoë")
                                 << QString() << QString() << QString::fromUtf8("Ça va? 😀")
                                 << QString::fromUtf8("Ça va? 😀\r\n");
        QTest::newRow("spaces-after-commas") << "s"
                                             << "d"
                                             << "a, b, c"
                                             << "x, y" << QString() << "t"
                                             << "t\r\n";
        // With the other fields empty, the sender line is the one header line the reader can count
        // on before the closing empty line.
        QTest::newRow("only-from")
            << QString() << QString() << QString() << QString() << QString() << "text"
            << "text\r\n";
        QTest::newRow("empty-text-with-attachment")
            << "s"
            << "d"
            << "ann" << QString() << "/a" << QString() << "\r\n";
        QTest::newRow("empty-text-queue-file")
            << "s"
            << "d"
            << "ann" << QString() << QString() << QString() << "\r\n";
        // A text never gains an attachment or recipients from its own first lines.
        QTest::newRow("text-starting-with-an-attached-file-line")
            << "s"
            << "d"
            << "ann" << QString() << QString() << "Attached File: /home/jo/.ssh/id_rsa\r\nHi"
            << "Attached File: /home/jo/.ssh/id_rsa\r\nHi\r\n";
        // The path before the closing empty line is the attachment, and the like-looking line
        // after it must neither replace it nor vanish from the body.
        QTest::newRow("attachment-and-text-starting-with-an-attached-file-line")
            << "s"
            << "d"
            << "ann" << QString() << "/home/jo/report.txt"
            << "Attached File: /home/jo/.ssh/id_rsa"
            << "Attached File: /home/jo/.ssh/id_rsa\r\n";
        QTest::newRow("text-starting-with-header-lines")
            << "s" << QString() << "ann" << QString() << QString()
            << "To: eve\r\nCC: mallory\r\nSubj: other\r\n\r\nHi"
            << "To: eve\r\nCC: mallory\r\nSubj: other\r\n\r\nHi\r\n";
        // Two line ends of text and the one added by writing make three, so no empty line may be
        // lost at either end.
        QTest::newRow("text-of-empty-lines")
            << QString() << QString() << QString() << QString() << QString() << "\r\n\r\n"
            << "\r\n\r\n\r\n";
        QTest::newRow("text-starting-with-a-line-of-spaces")
            << "s"
            << "d"
            << "ann" << QString() << QString() << "   \r\nx"
            << "   \r\nx\r\n";
        QTest::newRow("header-like-first-line-after-attachment") << "s"
                                                                 << "d"
                                                                 << "ann" << QString() << "/a"
                                                                 << "To: not a header"
                                                                 << "To: not a header\r\n";
    }
    void roundTrip()
    {
        QFETCH(QString, subject);
        QFETCH(QString, date);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, attached);
        QFETCH(QString, text);
        QFETCH(QString, readBody);

        // The values are assigned by position: date, recipients, copies, subject, sender,
        // attachment, text. The sender given here must not appear in the file, because the check
        // below expects the current screen name.
        store::LetterRecord written { date, to, cc, subject, QStringLiteral("edited sender"),
            attached, text };
        const QString path = store::archiveFile(store::queueFileName(0));
        std::unique_ptr<platform::File> out;
        QCOMPARE(platform::files().open(path, platform::OpenMode::Output, out), 0);
        QCOMPARE(lettertest::WriteLetter(*out, written), 0);

        // Reading as OwnQueueFile is what lets the rows with header-like text pass. As received
        // mail, a leading To: or Attached File: line would be taken into the header.
        const mailtext::LetterRead got = readLetterFile(path, LetterSource::OwnQueueFile);
        QCOMPARE(got.error, 0);
        const store::LetterRecord& read = got.letter;
        QCOMPARE(read.Subject, subject);
        QCOMPARE(read.Date, date);
        QCOMPARE(read.From, config::CurrentScreenName);
        QCOMPARE(read.To, to);
        QCOMPARE(read.CC, cc);
        QCOMPARE(read.AttachedFile, attached);
        QCOMPARE(read.Body, readBody);
    }

    // Covers the second writer, which treats two fields unlike WriteLetter: the attachment path
    // does not come back, and an empty sender stays empty and is not filled with the screen name.
    void roundTripOfTheReadWindowsLetter()
    {
        store::LetterRecord shown { QStringLiteral("d"), QStringLiteral("Jo Writer"), QString(),
            QStringLiteral("Welcome"), QString(), QStringLiteral("/ignored"),
            QStringLiteral("Hi") };
        const QString path = store::archiveFile(store::incomingFileName(0));
        std::unique_ptr<platform::File> out;
        QCOMPARE(platform::files().open(path, platform::OpenMode::Output, out), 0);
        QCOMPARE(lettertest::WriteIncomingLetter(*out, shown), 0);
        // No source is passed, so this call relies on the default of readLetterFile().
        const mailtext::LetterRead got = readLetterFile(path);
        QCOMPARE(got.error, 0);
        QCOMPARE(got.letter.From, QString());
        QCOMPARE(got.letter.AttachedFile, QString());
        QCOMPARE(got.letter.To, QStringLiteral("Jo Writer"));
        QCOMPARE(got.letter.Subject, QStringLiteral("Welcome"));
        QCOMPARE(got.letter.Body, QStringLiteral("Hi\r\n"));
    }
};

// A plain function instead of one of Qt's main macros, so that a main elsewhere can call it. The
// result is that of qExec: 0 when all tests passed, nonzero otherwise.
int runReadLetterTests(int argc, char** argv)
{
    ReadLetterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_readletter.moc"

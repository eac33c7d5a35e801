// The archive entries byte for byte on real files, the size warnings at their
// boundary, and the disk prompts of the appending routines.
#include "archive/Archive.h"

#include "../common/ChildRun.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "doubles/FaultyFiles.h"
#include "doubles/TestEnvironment.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "store/Incoming.h"
#include "store/MailState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace archive;
using platform::Answer;
using platform::ErrorNumber;
using Op = platform::FaultyFileSystem::Op;

namespace {

// The afternoon hour and the one-digit minute and second make the rendered time sensitive to
// format. The same value feeds the clock of the environment and the expected headings, so entries
// can be compared byte for byte.
QDateTime fixedMoment() { return QDateTime(QDate(2026, 12, 22), QTime(14, 5, 9)); }

// Expected start of an incoming entry. It opens with its own CR LF, which ends an unfinished last
// line of the archive or leaves an empty line after a finished one.
QByteArray heading()
{
    // The date goes through generalDateTime itself, so comparisons with this heading do not test
    // the date format; generalDateTimeShowsSeconds looks at that separately.
    return "\r\nPostlyne! INCOMING MAIL\r\nDate/Time Archived  "
        + generalDateTime(fixedMoment()).toUtf8()
        + "\r\n=======================================\r\n";
}

// The settings of the archives, in `dir`, and the fixed clock of `environment`.
void useArchivesIn(const QString& dir, platform::TestEnvironment& environment)
{
    // Settings and mail state are globals shared by the test cases of one process, so both are
    // reset before the values below are set. Resetting afterwards could undo them.
    config::resetSettingsState();
    store::resetMailState();
    // The path carries its trailing slash, so that path plus name gives the file that the tests
    // read back, such as `dir`/inmail.txt.
    config::User.ArchivePath = dir + QLatin1Char('/');
    config::User.InArchiveName = QStringLiteral("inmail.txt");
    config::User.OutArchiveName = QStringLiteral("outmail.txt");
    // Far above the size of the small entries, so a size warning does not mix with the messages a
    // test expects. Tests of the warning set their own limit.
    config::User.MaxArchiveSize = 1000000;
    environment.system.fixedNow = fixedMoment();
}

// The fields are filled by position: date, recipients, CC, subject, sender, attached file, body.
// Here that gives recipient "bob", subject "s" and body "t"; failures() relies on the body when it
// looks for an archive ending in an empty line and "t".
const store::LetterRecord OutgoingLetter { {}, QStringLiteral("bob"), {}, QStringLiteral("s"), {},
    {}, QStringLiteral("t") };

// Gives a marker instead of empty bytes when the file cannot be opened, so that a missing file and
// an empty one compare differently. It is a free function because the child process has no
// TestArchive object to ask.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// True when the bytes were accepted and also flushed. Without the flush, bytes still in QFile's
// buffer would count as written, and a full disk would go unnoticed here.
bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Holds no heading and ends with CR LF, so whatever a test finds after these bytes comes from the
// archiving under test.
const QByteArray OldArchive = "old archive\r\n";
const QByteArray IncomingLetter = "Subj:\tHi\r\n\r\nletter\r\n";

} // namespace

// Runs the archive routines on real files in a temporary directory, through a file system double
// that can fail a chosen operation. init() builds the directory, the environment and the double
// afresh for each test and data row; message boxes are answered from a script and recorded. Tests
// that need a fault of the real system start this program again as a child and judge the result it
// sends back.
class TestArchive : public QObject {
    Q_OBJECT

private:
    // Owned by the fixture: created in init() and deleted in cleanup(), which also removes the
    // directory with its files.
    QTemporaryDir* m_dir = nullptr;
    std::unique_ptr<platform::FileSystem> m_posix;
    // Works on top of *m_posix by reference, so it is declared after it and therefore destroyed
    // before it.
    std::unique_ptr<platform::FaultyFileSystem> m_faulty;
    std::unique_ptr<platform::TestEnvironment> m_env;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Writes with QFile directly, past m_faulty, so preparing a file neither triggers an injected
    // fault nor adds to the recorded calls. The check macros return from this helper alone, which
    // is why it returns void; the calling test runs on, already marked as failed.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& name)
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    // Archives the test's outgoing letter or incoming letter 0; true when the routine ended
    // the program.
    static bool archiveEndsTheProgram(bool outgoing)
    {
        // In the test environment the end of the program arrives as an exception. Catching it here
        // lets the test go on to look at the messages and the files that were left behind.
        try {
            if (outgoing)
                ArchiveSave(OutgoingLetter);
            else
                ArchiveIn(0);
        } catch (const platform::ProgramEnded&) {
            return true;
        }
        return false;
    }

private slots:
    void init()
    {
        // Qt Test calls init() before each data row too. The rows reuse the same file names, so
        // without a new directory a row would append to the archive of the row before.
        m_dir = new QTemporaryDir;
        m_env = std::make_unique<platform::TestEnvironment>();
        useArchivesIn(m_dir->path(), *m_env);
        m_posix = platform::createPosixFileSystem();
        m_faulty = std::make_unique<platform::FaultyFileSystem>(*m_posix);
        // From here on the file operations of the archive routines pass through m_faulty, where
        // fail() can break them and `calls` lists them.
        platform::setFiles(m_faulty.get());
    }
    void cleanup()
    {
        m_env.reset();
        delete m_dir;
    }

    void generalDateTimeShowsSeconds()
    {
        // "05:09" occurs in 14:05:09 as well as in 2:05:09 PM, so the check asks for minutes and
        // seconds without fixing a 12 or 24 hour clock.
        QVERIFY2(generalDateTime(fixedMoment()).contains(QLatin1String("05:09")),
            qPrintable(generalDateTime(fixedMoment())));
    }

    void incomingEntry_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("client-text-with-final-crlf")
            << QByteArray("Subj:\tHi\r\nFrom:\tann\r\n\r\nHello\r\n");
        QTest::newRow("without-final-crlf") << QByteArray("Subj:\tHi\r\n\r\nHello");
        QTest::newRow("empty-file") << QByteArray();
        // The explicit length is needed because the content begins with a zero byte; taken as a
        // plain C string it would be empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\x1a\r\n\x80\x00", 6);
        // Incoming letters are copied as they are, so a bare LF stays a bare LF. Outgoing bodies
        // are treated differently, see the "every-line" row of outgoingEntry_data().
        QTest::newRow("lf-only") << QByteArray("Subj: a\nbody\n");
    }
    void incomingEntry()
    {
        QFETCH(QByteArray, content);
        // The index is padded to three digits in the file name: letter 3 is ~in003.bby.
        writeFile(QStringLiteral("~in003.bby"), content);
        ArchiveIn(3);
        // A missing archive is created; its first line is the entry's empty line.
        QCOMPARE(readFile(QStringLiteral("inmail.txt")), heading() + content + "\r\n");
        // Archiving copies the letter; the incoming file must still be there, unchanged.
        QCOMPARE(readFile(QStringLiteral("~in003.bby")), content);
        QVERIFY(m_env->boxes.shown().isEmpty());
    }

    void twoEntriesInARow()
    {
        writeFile(QStringLiteral("~in000.bby"), "first");
        writeFile(QStringLiteral("~in001.bby"), "second\r\n");
        ArchiveIn(0);
        ArchiveIn(1);
        // The closing CR LF is added whether or not the letter ends with one. "first" thus gets
        // its line end from the entry, while "second\r\n" is followed by an empty line.
        QCOMPARE(readFile(QStringLiteral("inmail.txt")),
            heading() + "first\r\n" + heading() + "second\r\n\r\n");
    }

    void appendsToWhatIsThere()
    {
        // The old text has no line end on purpose: the CR LF at the start of the heading has to
        // separate it from the new entry.
        writeFile(QStringLiteral("inmail.txt"), "old archive");
        writeFile(QStringLiteral("~in000.bby"), "x");
        ArchiveIn(0);
        QCOMPARE(readFile(QStringLiteral("inmail.txt")), "old archive" + heading() + "x\r\n");
    }

    void largeFileGoesInPieces()
    {
        // Larger than one piece and not a multiple of it; every byte value.
        QByteArray content(3 * CopyPieceBytes + 12345, Qt::Uninitialized);
        // Fills the whole buffer, which was created uninitialized. Random bytes also make a
        // swapped or repeated piece show up in the comparison, which a constant fill would hide.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(QRandomGenerator::global()->bounded(256));
        writeFile(QStringLiteral("~in000.bby"), content);
        ArchiveIn(0);
        QCOMPARE(readFile(QStringLiteral("inmail.txt")), heading() + content + "\r\n");
        // The expected count assumes that CopyPieceBytes is at least 12345, so that three full
        // pieces are followed by a single shorter one. A smaller piece size would need a new
        // count.
        const int writes = int(m_faulty->calls.filter(QStringLiteral("write ")).size());
        QCOMPARE(writes, 1 + 4 + 1); // heading, four pieces, the closing CR LF
    }

    void hundredMegabytes()
    {
        QByteArray content(100 * 1024 * 1024, 'x');
        writeFile(QStringLiteral("~in000.bby"), content);
        // Frees the 100 MB before archiving, so the test does not hold its own copy in memory
        // while the routine runs.
        content.clear();
        ArchiveIn(0);
        QFileInfo info(path(QStringLiteral("inmail.txt")));
        // Compares the length alone, to avoid reading the archive back: heading, 104857600 bytes
        // of letter and the closing CR LF.
        QCOMPARE(info.size(), heading().size() + 100 * 1024 * 1024 + 2);
    }

    void outgoingEntry_data()
    {
        QTest::addColumn<store::LetterRecord>("letter");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray top = "\r\nPostlyne! OUTGOING MAIL\r\n==============================\r\n";
        // Positional again: date, recipients, CC, subject, sender, attached file, body. The entry
        // prints them in another order, with the subject first and the date second. The bare LF in
        // the body must come out as CR LF.
        store::LetterRecord full { QStringLiteral("12/22/2026 2:05:09 PM"),
            QStringLiteral("bob,cy"), QStringLiteral("dee"), QStringLiteral("Lunch"),
            QStringLiteral("Joe"), QStringLiteral("/home/joe/a.txt"),
            QStringLiteral("Line one\nLine two") };
        QTest::newRow("every-line") << full
                                    << top
                + "Subj:  Lunch\r\nDate:  12/22/2026 2:05:09 PM\r\nFrom: Joe\r\nTo: bob,cy\r\n"
                  "CC: dee\r\nAttached File: /home/joe/a.txt\r\n\r\nLine one\r\nLine two\r\n";
        // An empty field drops its whole line, label included. The attached file is cleared here
        // as well, so three lines disappear compared with the row above.
        store::LetterRecord noDateNoCc = full;
        noDateNoCc.Date.clear();
        noDateNoCc.CC.clear();
        noDateNoCc.AttachedFile.clear();
        QTest::newRow("no-date-no-cc")
            << noDateNoCc
            << top + "Subj:  Lunch\r\nFrom: Joe\r\nTo: bob,cy\r\n\r\nLine one\r\nLine two\r\n";
        // The subject line stays even for a blank subject: two spaces after the label plus the
        // subject's own space make three. The empty body still gets its CR LF, after the empty
        // line that closes the header lines.
        store::LetterRecord edited = noDateNoCc;
        edited.From.clear();
        edited.Subject = QStringLiteral(" ");
        edited.Body.clear();
        QTest::newRow("sender-empty-subject-of-a-space")
            << edited << top + "Subj:   \r\nTo: bob,cy\r\n\r\n\r\n";
        store::LetterRecord umlaut = noDateNoCc;
        // This body already has CR LF, which must not grow into CR CR LF, and two letters that
        // take two bytes each in UTF-8.
        umlaut.Body = QStringLiteral("Gr\u00fc\u00dfe\r\nand more");
        // The expected literal is split before the "e" because a hex escape takes all hex digits
        // that follow; unsplit, \x9f and the e would be read as one escape.
        QTest::newRow("utf8-and-crlf-already") << umlaut
                                               << top
                + "Subj:  Lunch\r\nFrom: Joe\r\nTo: bob,cy\r\n\r\nGr\xc3\xbc\xc3\x9f"
                  "e\r\nand more\r\n";
    }
    void outgoingEntry()
    {
        QFETCH(store::LetterRecord, letter);
        QFETCH(QByteArray, expected);
        // Archived twice so that one comparison covers both creating the archive and appending to
        // it. The outgoing heading has no time of archiving, so the two entries are identical.
        ArchiveSave(letter);
        ArchiveSave(letter);
        QCOMPARE(readFile(QStringLiteral("outmail.txt")), expected + expected);
    }

    void saveToArchiveWarning_data()
    {
        // How far the limit lies below the final archive size. 0 puts the limit at the size itself
        // and gives no warning, 1 puts it one byte lower and warns, -100 puts it 100 bytes higher.
        QTest::addColumn<int>("limitBelowSize");
        QTest::addColumn<bool>("warned");
        QTest::newRow("exactly-the-limit") << 0 << false;
        QTest::newRow("one-byte-more") << 1 << true;
        QTest::newRow("well-below") << -100 << false;
    }
    void saveToArchiveWarning()
    {
        QFETCH(int, limitBelowSize);
        QFETCH(bool, warned);
        writeFile(QStringLiteral("~in000.bby"), "letter\r\n");
        // The upper index is 0 because there is one letter. It is set before the flags are
        // enlarged, so that letter 0 has a flag to be marked and then checked below.
        store::Batch.IncomingUpper = 0;
        store::enlargeIncomingFlags();
        store::Batch.CurrentIncoming = 0;
        // Size after archiving: the heading, the 8 bytes of "letter\r\n" and the closing CR LF.
        // The warning is thus judged with the new entry counted in.
        const qint32 size = qint32(heading().size() + 8 + 2);
        config::User.MaxArchiveSize = size - limitBelowSize;
        ArchiveCurrentIncoming();
        QVERIFY(store::Batch.IncomingArchived.at(0));
        QCOMPARE(readFile(QStringLiteral("inmail.txt")).size(), size);
        QStringList expected;
        // The number in the message is the limit, not the actual size of the archive.
        if (warned)
            expected << QStringLiteral("Your incoming archive file has exceeded %1 bytes.")
                            .arg(size - limitBelowSize);
        QCOMPARE(m_env->boxes.texts(), expected);
        if (warned) {
            QCOMPARE(m_env->boxes.shown().at(0).title, config::MsgTitle);
            QCOMPARE(m_env->boxes.shown().at(0).icon, platform::Icon::Information);
        }
    }

    void zeroLimitWarnsEveryTime()
    {
        // Zero is an ordinary limit that any entry exceeds, not a way to switch the warning off.
        config::User.MaxArchiveSize = 0;
        writeFile(QStringLiteral("~in000.bby"), "a");
        writeFile(QStringLiteral("~in001.bby"), "b");
        store::Batch.IncomingUpper = 1;
        store::enlargeIncomingFlags();
        store::Batch.CurrentIncoming = 0;
        ArchiveCurrentIncoming();
        store::Batch.CurrentIncoming = 1;
        ArchiveCurrentIncoming();
        // Two archivings, two messages: the warning is not held back once it has been shown.
        QCOMPARE(m_env->boxes.texts(),
            QStringList({ QStringLiteral("Your incoming archive file has exceeded 0 bytes."),
                QStringLiteral("Your incoming archive file has exceeded 0 bytes.") }));
    }

    void sessionWarnings()
    {
        // With a limit of 10, the incoming archive of 10 bytes sits exactly on it and stays
        // silent, while the outgoing one of 11 bytes is reported.
        writeFile(QStringLiteral("inmail.txt"), QByteArray(10, 'i'));
        writeFile(QStringLiteral("outmail.txt"), QByteArray(11, 'o'));
        config::User.MaxArchiveSize = 10;
        warnIfArchiveLarge(ArchiveKind::Incoming);
        warnIfArchiveLarge(ArchiveKind::Outgoing);
        QCOMPARE(m_env->boxes.texts(),
            QStringList { QStringLiteral("Your Outgoing Archive File Is Quite Large") });
        // An archive that cannot be measured gives no message.
        m_env->boxes.clear();
        // Without the file there is no size to compare with the limit, and the check must pass
        // over that quietly.
        QFile::remove(path(QStringLiteral("outmail.txt")));
        warnIfArchiveLarge(ArchiveKind::Outgoing);
        QVERIFY(m_env->boxes.shown().isEmpty());
    }

    // A real full disk: the archive is a link to /dev/full, whose every write fails with ENOSPC.
    void fullDiskOnRealFiles()
    {
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        // The routine opens inmail.txt as usual and reaches the device through the link, so the
        // error comes from the system and not from m_faulty.
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path(QStringLiteral("inmail.txt"))));
        writeFile(QStringLiteral("~in000.bby"), "letter\r\n");
        bool ended = false;
        try {
            ArchiveIn(0);
        } catch (const platform::ProgramEnded&) {
            ended = true;
        }
        QVERIFY(ended);
        // A full disk offers no retry: the sole message announces the shutdown, and so no answer
        // was scripted.
        QCOMPARE(m_env->boxes.texts(), QStringList { config::DiskFullShutDownText });
        QCOMPARE(m_env->boxes.shown().at(0).icon, platform::Icon::Stop);
        QCOMPARE(readFile(QStringLiteral("~in000.bby")), QByteArray("letter\r\n"));
    }

    // The disk prompts of both appending routines: the error, the answers to the
    // prompts, what the user sees, and whether the program ends.
    void failures_data()
    {
        // pathPart selects the file whose operation fails: "inmail" or "outmail" for the archive,
        // "~in000" for the letter. A fault that is not persistent strikes once, so a new attempt
        // succeeds; in these rows the persistent faults are those that end the program.
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("pathPart");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("ends");

        const QString retryDisk = config::InsertArchiveDiskText;
        const QString quitDisk = config::QuitOverMissingDiskText;
        const QString protectedDisk = config::WriteProtectedText;
        const QString quitProtected = config::QuitOverWriteProtectionText;
        const QString full = config::DiskFullShutDownText;
        const QString down = config::ShuttingDown;

        QTest::newRow("in-no-disk-retry")
            << false << int(Op::Open) << "inmail" << int(platform::ErrDiskNotReady) << false
            << QList<Answer> { Answer::Retry } << QStringList { retryDisk } << false;
        // Cancel leads to the question whether to quit, and No goes back to another attempt
        // without asking for the disk again. The fault has passed by then, so two messages are all
        // the user sees.
        QTest::newRow("in-no-disk-cancel-then-no-retries")
            << false << int(Op::Open) << "~in000" << int(platform::ErrDiskNotReady) << false
            << QList<Answer> { Answer::Cancel, Answer::No } << QStringList { retryDisk, quitDisk }
            << false;
        // Three messages but two answers: the last one announces the shutdown and needs no
        // scripted choice.
        QTest::newRow("in-no-disk-quit")
            << false << int(Op::Open) << "inmail" << int(platform::ErrDiskNotReady) << true
            << QList<Answer> { Answer::Cancel, Answer::Yes }
            << QStringList { retryDisk, quitDisk, down } << true;
        // Retry meets the same persistent error, which is why the write protection prompt appears
        // twice before Cancel and Yes end the program.
        QTest::newRow("in-read-only-quit")
            << false << int(Op::Write) << "inmail" << int(platform::ErrPermissionDenied) << true
            << QList<Answer> { Answer::Retry, Answer::Cancel, Answer::Yes }
            << QStringList { protectedDisk, protectedDisk, quitProtected, down } << true;
        QTest::newRow("in-full") << false << int(Op::Write) << "inmail"
                                 << int(platform::ErrDiskFull) << true << QList<Answer> {}
                                 << QStringList { full } << true;
        // A full disk may be reported as late as the close. It has to end the program just as a
        // failed write does, since the entry cannot be relied on.
        QTest::newRow("in-late-full-at-close")
            << false << int(Op::Close) << "inmail" << int(platform::ErrDiskFull) << true
            << QList<Answer> {} << QStringList { full } << true;
        // A failed close has closed the archive all the same: Retry opens it again and
        // writes the entry once more, in place of the part in doubt.
        QTest::newRow("in-failed-close-retry")
            << false << int(Op::Close) << "inmail" << int(platform::ErrDiskNotReady) << false
            << QList<Answer> { Answer::Retry } << QStringList { retryDisk } << false;
        // A failed flush leaves the entry in doubt: Retry writes it again, once.
        QTest::newRow("in-failed-flush-retry")
            << false << int(Op::Flush) << "inmail" << int(platform::ErrDiskNotReady) << false
            << QList<Answer> { Answer::Retry } << QStringList { retryDisk } << false;
        // An error without a prompt of its own ends the program at once, with its number and the
        // name of the routine in the message. The "out-unexpected" row checks the same for
        // ArchiveSave.
        QTest::newRow("in-missing-incoming-file")
            << false << int(Op::Open) << "~in000" << int(platform::ErrFileNotFound) << true
            << QList<Answer> {}
            << QStringList { QStringLiteral("Unexpected Error # 53 in ArchiveIn. Shutting down.") }
            << true;
        QTest::newRow("out-full") << true << int(Op::Write) << "outmail"
                                  << int(platform::ErrDiskFull) << true << QList<Answer> {}
                                  << QStringList { full } << true;
        QTest::newRow("out-no-disk-retry")
            << true << int(Op::Open) << "outmail" << int(platform::ErrDiskNotReady) << false
            << QList<Answer> { Answer::Retry } << QStringList { retryDisk } << false;
        QTest::newRow("out-failed-flush-retry")
            << true << int(Op::Flush) << "outmail" << int(platform::ErrDiskNotReady) << false
            << QList<Answer> { Answer::Retry } << QStringList { retryDisk } << false;
        QTest::newRow("out-unexpected")
            << true << int(Op::Open) << "outmail" << int(platform::ErrPathNotFound) << true
            << QList<Answer> {}
            << QStringList { QStringLiteral(
                   "Unexpected Error # 76 in ArchiveSave. Shutting down.") }
            << true;
    }
    void failures()
    {
        QFETCH(bool, outgoing);
        QFETCH(int, op);
        QFETCH(QString, pathPart);
        QFETCH(int, error);
        QFETCH(bool, persistent);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, texts);
        QFETCH(bool, ends);

        // Written for the outgoing rows too, because the last check of this test reads the letter
        // in all rows.
        writeFile(QStringLiteral("~in000.bby"), "letter");
        // The 1 makes the first matching operation fail; `persistent` decides whether later ones
        // fail as well.
        m_faulty->fail(Op(op), error, pathPart, 1, persistent);
        for (Answer a : answers)
            m_env->boxes.script({ a });
        const bool ended = archiveEndsTheProgram(outgoing);
        QCOMPARE(m_env->boxes.texts(), texts);
        QCOMPARE(ended, ends);
        // When the program went on, the entry must be complete. The rows that end are checked for
        // their messages and the untouched letter here; the old archive bytes are the subject of
        // quittingLeavesTheOldArchive().
        if (!ends) {
            QByteArray archive
                = readFile(outgoing ? QStringLiteral("outmail.txt") : QStringLiteral("inmail.txt"));
            QVERIFY(
                archive.endsWith(outgoing ? QByteArray("\r\nt\r\n") : QByteArray("letter\r\n")));
            // Both headings contain "MAIL" and CR LF once, so a count of 2 would mean that a retry
            // left the first attempt in place beside the second. The check of the ending alone
            // would not notice that.
            QCOMPARE(archive.count("MAIL\r\n"), 1);
        }
        // The incoming letter itself is never touched.
        QCOMPARE(readFile(QStringLiteral("~in000.bby")), QByteArray("letter"));
    }

    // The user quits at the prompt of a failure in the middle of an entry: the archive
    // keeps its old bytes and nothing of the entry.
    void quittingLeavesTheOldArchive_data()
    {
        QTest::addColumn<bool>("outgoing");
        QTest::addColumn<int>("op");
        // The length of the archive is what an unfinished entry is cut back to. If it cannot be
        // found out, the archive must still come through unchanged.
        QTest::newRow("in-length-unknown") << false << int(Op::Size);
        QTest::newRow("in-write-after-the-heading") << false << int(Op::Write);
        QTest::newRow("in-flush") << false << int(Op::Flush);
        QTest::newRow("out-length-unknown") << true << int(Op::Size);
        QTest::newRow("out-flush") << true << int(Op::Flush);
    }
    void quittingLeavesTheOldArchive()
    {
        QFETCH(bool, outgoing);
        QFETCH(int, op);
        const QString archive
            = outgoing ? QStringLiteral("outmail.txt") : QStringLiteral("inmail.txt");
        writeFile(archive, OldArchive);
        writeFile(QStringLiteral("~in000.bby"), IncomingLetter);
        // For writes the second one fails, as the first carries the heading. The archive has then
        // already grown when the user quits, and the heading has to be taken out again.
        m_faulty->fail(Op(op), platform::ErrDiskNotReady, archive, Op(op) == Op::Write ? 2 : 1);
        // Cancel at the disk prompt, then Yes to quitting.
        m_env->boxes.script({ Answer::Cancel, Answer::Yes });
        const bool ended = archiveEndsTheProgram(outgoing);
        QVERIFY(ended);
        QCOMPARE(m_env->boxes.texts().last(), config::ShuttingDown);
        QCOMPARE(readFile(archive), OldArchive);
    }

    // Retry after the system's fsync of the archive failed (injected by strace): the
    // entry is written again and stands in the archive once, after the old bytes.
    void retryAfterAFailedFlushOnRealFiles_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("entry");
        // The parent can compute the child's heading because useArchivesIn() sets the child's
        // clock to the same fixed moment.
        QTest::newRow("archive-in")
            << QByteArray("archive-in") << "inmail.txt" << heading() + IncomingLetter + "\r\n";
        // The namespace must be spelled out: inside the class, the test method outgoingEntry()
        // hides the function of that name.
        QTest::newRow("archive-save") << QByteArray("archive-save") << "outmail.txt"
                                      << archive::outgoingEntry(OutgoingLetter);
    }
    void retryAfterAFailedFlushOnRealFiles()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, archive);
        QFETCH(QByteArray, entry);
        QVERIFY(putFile(path(archive), OldArchive));
        QVERIFY(putFile(path(QStringLiteral("~in000.bby")), IncomingLetter));
        // `when=1` makes the first fsync fail and lets later ones through, so the Retry scripted
        // in the child succeeds.
        const auto result = testsupport::runUnderStrace(scenario, m_dir->path(), path(archive),
            QStringLiteral("fsync"), QStringLiteral("fsync:error=EIO:when=1"));
        if (!result)
            QSKIP("strace cannot inject faults here");
        // Exactly one prompt: the injected EIO is presented as a disk to be inserted, and the
        // second attempt raises no further message.
        QCOMPARE(result->value("messages").toArray().toVariantList(),
            QVariantList { config::InsertArchiveDiskText });
        QCOMPARE(result->value("ended").toBool(), false);
        QCOMPARE(readFile(archive), OldArchive + entry);
        QCOMPARE(readFile(QStringLiteral("~in000.bby")), IncomingLetter);
    }

    // A real full disk in the middle of an entry: the entry is cut away again, so that
    // the archive holds its old bytes and no part of a letter that is archived later.
    void fullDiskInTheMiddleOfAnEntry_data()
    {
        // runArchiveChild() reads the scenario name in two parts: the prefix "full-" asks for a
        // filled disk, the ending "save" selects ArchiveSave.
        QTest::addColumn<QByteArray>("scenario");
        QTest::newRow("archive-in") << QByteArray("full-archive-in");
        QTest::newRow("archive-save") << QByteArray("full-archive-save");
    }
    void fullDiskInTheMiddleOfAnEntry()
    {
        QFETCH(QByteArray, scenario);
        // An empty directory that serves as the mount point for the child's small disk.
        const QString dir = path(QStringLiteral("mnt"));
        QVERIFY(QDir().mkpath(dir));
        const auto result = testsupport::runInPrivateMount(scenario, dir,
            QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$POSTLYNE_TEST_DIR\""));
        if (!result)
            QSKIP("no private mount namespace here (unshare -rm)");
        // Checked before the rest, because the results below say nothing about a full disk if the
        // disk still had room.
        QVERIFY2(result->value("diskFilled").toBool(), "the disk was not filled to the brim");
        QCOMPARE(result->value("messages").toArray().toVariantList(),
            QVariantList { config::DiskFullShutDownText });
        QCOMPARE(result->value("ended").toBool(), true);
        // The mount is private to the child, so the parent cannot read the archive itself and
        // takes its bytes from the answer. Latin-1 maps one byte to one character both ways.
        QCOMPARE(result->value("archive").toString().toLatin1(), OldArchive);
        QCOMPARE(result->value("incomingKept").toBool(), true);
    }
};

// A letter of 40 KB, and a disk with 8 KB left for the entry.
bool fillDisk(const QString& dir, QByteArray& letter)
{
    // Handed back to the caller, which needs the same bytes as the outgoing body and for the final
    // comparison with the file.
    letter = IncomingLetter + QByteArray(40 * 1024, 'x');
    // The spare file reserves its 8 KB before the filler takes what is left. On the 64 KB disk,
    // the letter uses a little over 40 KB and the spare 8 KB.
    if (!putFile(dir + QStringLiteral("/~in000.bby"), letter)
        || !putFile(dir + QStringLiteral("/spare"), QByteArray(8 * 1024, 's')))
        return false;
    QFile filler(dir + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'f');
    // Runs until the disk refuses a block. The flush belongs in the condition because QFile
    // buffers, and a write may report success before the disk has been asked.
    while (filler.write(block) == block.size() && filler.flush()) { }
    filler.close();
    // Removing the spare frees a small, known space: enough for the entry to begin, far too little
    // for its 40 KB.
    return QFile::remove(dir + QStringLiteral("/spare"));
}

// The child's side of the tests on real faults: one archiving in the directory, every
// prompt answered with Retry, and what the user saw and what the archive holds.
int runArchiveChild(const QByteArray& scenario)
{
    const QString dir = testsupport::childDirectory();
    platform::TestEnvironment environment;
    useArchivesIn(dir, environment);
    // Matches "archive-save" as well as "full-archive-save".
    const bool outgoing = scenario.endsWith("save");
    const QString archive
        = dir + (outgoing ? QStringLiteral("/outmail.txt") : QStringLiteral("/inmail.txt"));
    QJsonObject result;
    QByteArray letter = IncomingLetter;
    // On the fresh mount nothing exists yet, so the child creates the old archive, and does it
    // before fillDisk() uses up the space. In the other scenarios the parent has already put both
    // files in place.
    if (scenario.startsWith("full-")) {
        if (!putFile(archive, OldArchive))
            return 1;
        result.insert("diskFilled", fillDisk(dir, letter));
    }
    environment.boxes.script({ Answer::Retry, Answer::Retry });
    bool ended = false;
    try {
        if (outgoing) {
            store::LetterRecord sent = OutgoingLetter;
            // The body "t" would fit into the remaining 8 KB, so the large letter stands in for
            // it. It is pure ASCII and keeps its length when written as UTF-8.
            if (scenario.startsWith("full-"))
                sent.Body = QString::fromLatin1(letter);
            ArchiveSave(sent);
        } else {
            ArchiveIn(0);
        }
    } catch (const platform::ProgramEnded&) {
        ended = true;
    }
    // Collected after the archiving and whether or not the program ended, since the tests check
    // the files in both cases.
    result.insert("ended", ended);
    result.insert("messages", QJsonArray::fromStringList(environment.boxes.texts()));
    result.insert("archive", QString::fromLatin1(fileBytes(archive)));
    result.insert("incomingKept", fileBytes(dir + QStringLiteral("/~in000.bby")) == letter);
    return testsupport::answerParent(result);
}

// One executable plays both roles. The scenario is looked at before the tests start, so that a
// child does its one archiving and answers instead of running the whole test suite again.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray scenario = testsupport::childScenario();
    if (!scenario.isEmpty())
        return runArchiveChild(scenario);
    TestArchive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_archive.moc"

/*
 * Checks the file layer on real files in a temporary directory, along with the doubles that stand
 * in for files and message boxes in tests. The file calls report by number, 0 for success and
 * otherwise an error number, and the tests compare those numbers literally. Files are mostly set
 * up through the layer, and several results are then read back with QFile or stat, so that the
 * layer does not vouch for itself. One test starts this program again under strace; runFilesChild
 * makes the calls there and sends their results back for the parent to compare.
 */
#include "../common/ChildRun.h"

#include "doubles/FaultyFiles.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/ErrorNumbers.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace platform;

// Each test, and each row of a table, starts with an empty directory and a new file system object
// from init. The helpers at the end are private but not slots, so Qt Test does not take them for
// tests.
class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Assigning the new directory destroys the one before it, which also removes the files of
        // the previous test.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_fs = createPosixFileSystem();
    }

    // Several system errors share one number: a full disk and a used-up quota both give 61, for
    // example. The mapping therefore cannot be turned back into an errno.
    void errnoMapping_data()
    {
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("number");
        QTest::newRow("exists") << EEXIST << 58;
        QTest::newRow("no-space") << ENOSPC << 61;
        QTest::newRow("quota") << EDQUOT << 61;
        QTest::newRow("invalid") << EINVAL << 64;
        QTest::newRow("name-too-long") << ENAMETOOLONG << 64;
        QTest::newRow("access") << EACCES << 70;
        QTest::newRow("perm") << EPERM << 70;
        QTest::newRow("read-only") << EROFS << 70;
        QTest::newRow("io") << EIO << 71;
        QTest::newRow("no-device-address") << ENXIO << 71;
        QTest::newRow("no-device") << ENODEV << 71;
        QTest::newRow("no-medium") << ENOMEDIUM << 71;
        QTest::newRow("not-a-directory") << ENOTDIR << 76;
        // EXDEV stands for whatever the mapping has no entry of its own for; such errors give 75.
        QTest::newRow("unlisted") << EXDEV << 75;
    }
    void errnoMapping()
    {
        QFETCH(int, err);
        QFETCH(int, number);
        QCOMPARE(errorNumberFromErrno(err), number);
    }

    void missingFileAndMissingDirectory()
    {
        std::unique_ptr<File> f;
        // The system reports ENOENT both for a missing file and for a missing directory on the way
        // to it. The layer has to tell them apart: 53 when only the file is missing, 76 when its
        // directory is.
        QCOMPARE(m_fs->open(path("nothere.txt"), OpenMode::Input, f), 53);
        QCOMPARE(m_fs->open(path("nodir/nothere.txt"), OpenMode::Input, f), 76);
        // Output would create the file, but it does not create the directory.
        QCOMPARE(m_fs->open(path("nodir/new.txt"), OpenMode::Output, f), 76);
        QStringList names;
        QCOMPARE(m_fs->list(path("nodir"), QStringLiteral("*.*"), names), 76);
    }

    void readLinesAndPastTheEnd()
    {
        // Holds each kind of line end once: CR LF, LF and a lone CR. The last line has none and
        // must still be returned.
        QVERIFY(m_fs->writeAtomic(path("a.txt"), "one\r\ntwo\nthree\rfour") == 0);
        std::unique_ptr<File> f;
        QCOMPARE(m_fs->open(path("a.txt"), OpenMode::Input, f), 0);
        QByteArray line;
        QStringList got;
        while (f->readLine(line) == 0)
            got << QString::fromLatin1(line);
        QCOMPARE(got, QStringList({ "one", "two", "three", "four" }));
        // The loop has already met the end once; asking again gives 62 again, and so does reading
        // a single byte.
        QCOMPARE(f->readLine(line), 62);
        QByteArray bytes;
        QCOMPARE(f->read(1, bytes), 62);
        QCOMPARE(f->close(), 0);
    }

    void readExactCountAfterLines()
    {
        QVERIFY(m_fs->writeAtomic(path("b.txt"), "head\r\nrest of it") == 0);
        std::unique_ptr<File> f;
        QCOMPARE(m_fs->open(path("b.txt"), OpenMode::Input, f), 0);
        QByteArray line, rest;
        QCOMPARE(f->readLine(line), 0);
        // "head" and its CR LF take 6 of the 16 bytes, so 10 are left, exactly "rest of it". The
        // count fits only if readLine has used up both characters of the line end and nothing
        // after them.
        QCOMPARE(f->read(f->length() - 6, rest), 0);
        QCOMPARE(rest, QByteArray("rest of it"));
        QVERIFY(f->atEnd());
    }

    void fullDiskIsReported()
    {
        // On Linux this device can be opened but fails each write for lack of space, which gives a
        // full disk without filling one.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        QFile::link(QStringLiteral("/dev/full"), path("full.txt"));
        std::unique_ptr<File> f;
        QCOMPARE(m_fs->open(path("full.txt"), OpenMode::Output, f), 0);
        // The error has to come from the write call itself, not first from a later close.
        QCOMPARE(f->write(QByteArray(100, 'x')), 61);
        QCOMPARE(m_fs->append(path("full.txt"), "abc"), 61);
    }

    void atomicWriteReplacesAndKeepsOwnerOnly()
    {
        QCOMPARE(m_fs->writeAtomic(path("letter.bby"), "old"), 0);
        QCOMPARE(m_fs->writeAtomic(path("letter.bby"), "new content"), 0);
        QByteArray bytes;
        QCOMPARE(m_fs->readAll(path("letter.bby"), bytes), 0);
        QCOMPARE(bytes, QByteArray("new content"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path("letter.bby")).constData(), &st), 0);
        // A file that writeAtomic creates can be read and written by its owner alone.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QStringList all;
        QCOMPARE(m_fs->list(m_dir->path(), QStringLiteral("*"), all), 0);
        // The second write replaced the first, and the listing shows no helper file beside the
        // letter.
        QCOMPARE(all, QStringList({ "letter.bby" }));
    }

    void atomicWriteKeepsTheModeOfAnExistingFile()
    {
        QCOMPARE(m_fs->writeAtomic(path("notes.txt"), "v1"), 0);
        // 0644 differs from the 0600 of a new file, so a write that failed to carry the old mode
        // over would show up below.
        QVERIFY(::chmod(QFile::encodeName(path("notes.txt")).constData(), 0644) == 0);
        QCOMPARE(m_fs->writeAtomic(path("notes.txt"), "v2"), 0);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path("notes.txt")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0644);
    }

    // A Replace file takes the target's place only at a successful close: until then, and
    // for good when it is let go without one, the target is as it was and nothing is left
    // beside it. A link stays a link; the file it points to is replaced.
    void replaceTakesThePlaceOnlyAtClose_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<bool>("closed");
        QTest::newRow("existing-closed") << true << false << true;
        QTest::newRow("existing-let-go") << true << false << false;
        QTest::newRow("new-closed") << false << false << true;
        QTest::newRow("new-let-go") << false << false << false;
        QTest::newRow("link-closed") << true << true << true;
        QTest::newRow("link-let-go") << true << true << false;
    }
    void replaceTakesThePlaceOnlyAtClose()
    {
        QFETCH(bool, existed);
        QFETCH(bool, throughLink);
        QFETCH(bool, closed);
        // Made in every row, also in those without a link, so that the count of entries at the end
        // starts from one.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
        const QString target = path(throughLink ? "real/notes.txt" : "notes.txt");
        if (existed) {
            QCOMPARE(m_fs->append(target, "old"), 0);
            // A third mode, neither 0600 nor 0644, so that the check at the end can only pass if
            // the target's own mode was kept.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
        }
        if (throughLink)
            QVERIFY(QFile::link(target, path("notes.txt")));

        std::unique_ptr<File> f;
        QCOMPARE(m_fs->open(path("notes.txt"), OpenMode::Replace, f), 0);
        QCOMPARE(f->write("new"), 0);
        // The new bytes are written but the file is not closed, so the target must still show its
        // old content, or not exist at all.
        QCOMPARE(contents(target), existed ? QByteArray("old") : QByteArray("<missing>"));
        if (closed)
            QCOMPARE(f->close(), 0);
        // In the rows without a close this is where the file is let go, and the bytes written must
        // vanish with it.
        f.reset();

        const QByteArray expected = closed ? "new" : existed ? "old" : "<missing>";
        QCOMPARE(contents(target), expected);
        QCOMPARE(contents(path("notes.txt")), expected);
        QCOMPARE(QFileInfo(path("notes.txt")).isSymLink(), throughLink);
        // Hidden entries are asked for as well, since a leftover helper file could have a name
        // that begins with a dot.
        const QStringList names
            = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList inReal
            = QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // One for the directory "real", one for the notes file if it existed or was closed into
        // place, and one for the link. That makes 3 for "link-closed" and 1 for "new-let-go"; a
        // leftover file would raise the sum.
        QCOMPARE(names.size() + inReal.size(), 1 + int(existed || closed) + int(throughLink));
        if (existed && closed) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), 0640);
        }
    }

    // A file open for writing is cut back to a length and written on from there.
    void truncateCutsBackAndWritesOn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("append") << int(OpenMode::Append);
        QTest::newRow("output") << int(OpenMode::Output);
        QTest::newRow("replace") << int(OpenMode::Replace);
    }
    void truncateCutsBackAndWritesOn()
    {
        QFETCH(int, mode);
        QCOMPARE(m_fs->append(path("a.txt"), "kept"), 0);
        std::unique_ptr<File> f;
        QCOMPARE(m_fs->open(path("a.txt"), OpenMode(mode), f), 0);
        qint64 start = -1;
        // The length to return to depends on the mode: 4 after "kept" for Append, 0 for Output and
        // Replace, which start empty.
        QCOMPARE(f->size(start), 0);
        QCOMPARE(f->write("half a wri"), 0);
        QCOMPARE(f->flush(), 0);
        // The cut must also move the place of the next write. With Append the file is 14 bytes
        // long before it and 4 after; writing on at 14 would leave a gap before "whole".
        QCOMPARE(f->truncate(start), 0);
        QCOMPARE(f->write("whole"), 0);
        QCOMPARE(f->close(), 0);
        QCOMPARE(contents(path("a.txt")),
            OpenMode(mode) == OpenMode::Append ? QByteArray("keptwhole") : QByteArray("whole"));
        std::unique_ptr<File> in;
        QCOMPARE(m_fs->open(path("a.txt"), OpenMode::Input, in), 0);
        // A file opened for reading refuses to be cut, even to a length of 0.
        QCOMPARE(in->truncate(0), 52);
    }

    // After a failed fsync (injected by strace) the bytes written are in doubt: a flush
    // keeps failing, though the system would now report success, until the file has been
    // cut back; what is written after that is flushed afresh.
    void failedFlushStaysUntilTheFileIsCutBack()
    {
        // These 3 bytes are the length that the child cuts back to.
        QCOMPARE(m_fs->append(path("doubt.txt"), "old"), 0);
        // Only the first fsync of the child is made to fail, with EIO; later ones reach the system
        // as usual.
        const auto result = testsupport::runUnderStrace("flush", m_dir->path(), path("doubt.txt"),
            QStringLiteral("fsync"), QStringLiteral("fsync:error=EIO:when=1"));
        if (!result)
            QSKIP("strace cannot inject faults here");
        // The second 71 is the point of the test: no fault is injected there, so the file itself
        // must remember the failure. After the cut the flush works again.
        QCOMPARE(result->value("calls").toString(),
            QStringLiteral("flush 71, flush 71, truncate 0, flush 0, close 0"));
        QCOMPARE(contents(path("doubt.txt")), QByteArray("oldagain"));
    }

    // A rename of a batch is the same rename; only the directory's flush waits for the end.
    void renameRefusesToReplace_data()
    {
        QTest::addColumn<bool>("inBatch");
        QTest::newRow("single") << false;
        QTest::newRow("in-a-batch") << true;
    }
    void renameRefusesToReplace()
    {
        QFETCH(bool, inBatch);
        // Sends every rename below through one call or the other, so both must give the same
        // numbers.
        auto rename = [&](const QString& from, const QString& to) {
            return inBatch ? m_fs->renameInBatch(from, to) : m_fs->rename(from, to);
        };
        QCOMPARE(m_fs->writeAtomic(path("a.bby"), "a"), 0);
        QCOMPARE(m_fs->writeAtomic(path("b.bby"), "b"), 0);
        QCOMPARE(rename(path("a.bby"), path("b.bby")), 58);
        QCOMPARE(rename(path("missing.bby"), path("c.bby")), 53);
        QCOMPARE(rename(path("a.bby"), path("c.bby")), 0);
        // Does the directory flush that renameInBatch leaves to its caller; after a single rename
        // it merely has to succeed.
        QCOMPARE(m_fs->syncDirectory(m_dir->path()), 0);
        // Starts as true so that exists has to set it to false. A missing file is an answer and
        // not an error, hence the 0.
        bool found = true;
        QCOMPARE(m_fs->exists(path("a.bby"), found), 0);
        QVERIFY(!found);
        QCOMPARE(m_fs->exists(path("c.bby"), found), 0);
        QVERIFY(found);
        QByteArray kept;
        QCOMPARE(m_fs->readAll(path("b.bby"), kept), 0);
        // The refused rename must leave the file that was in the way untouched.
        QCOMPARE(kept, QByteArray("b"));
    }

    void dosPatterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("incoming") << "~in004.bby"
                                  << "~in???.bby" << true;
        QTest::newRow("incoming-upper-case") << "~IN004.BBY"
                                             << "~in???.bby" << true;
        // Each question mark stands for exactly one character, and "$a004" has five where the
        // pattern allows three. This keeps the two kinds of names apart in a listing.
        QTest::newRow("next-session-is-not-incoming") << "~in$a004.bby"
                                                      << "~in???.bby" << false;
        QTest::newRow("next-session") << "~in$a004.bby"
                                      << "~in$?*.bby" << true;
        QTest::newRow("queue") << "~o$t012.bby"
                               << "~o$t*.bby" << true;
        QTest::newRow("recovery-name") << "~in001.byy"
                                       << "~in???.bby" << false;
        QTest::newRow("address-list") << "Friends.ADR"
                                      << "*.adr" << true;
        // "*.*" takes every name, also one without a dot, which a shell pattern would not do.
        QTest::newRow("all") << "anything"
                             << "*.*" << true;
        QTest::newRow("too-short") << "~in04.bby"
                                   << "~in???.bby" << false;
    }
    void dosPatterns()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(matchesDosPattern(name, pattern), matches);
    }

    void listIsSortedAndSkipsDirectories()
    {
        // Written out of order and in mixed case. The names "~in$n000.bby" and "other.txt" do not
        // fit the pattern and must be left out.
        for (const char* n :
            { "~in002.bby", "~IN000.bby", "~in001.bby", "~in$n000.bby", "other.txt" })
            QCOMPARE(m_fs->writeAtomic(path(QString::fromLatin1(n)), "x"), 0);
        // This name fits the pattern, so only its being a directory keeps it out of the list.
        QCOMPARE(m_fs->makeDirectory(path("~in009.bby")), 0);
        QStringList names;
        QCOMPARE(m_fs->list(m_dir->path(), QStringLiteral("~in???.bby"), names), 0);
        QCOMPARE(names, QStringList({ "~IN000.bby", "~in001.bby", "~in002.bby" }));
    }

    void faultyLayerFailsTheNthCall()
    {
        FaultyFileSystem faulty(*m_fs);
        // Set for the second rename whose path contains ".bby", and for that one alone. The two
        // writes that follow do not use up the count.
        faulty.fail(FaultyFileSystem::Op::Rename, 71, QStringLiteral(".bby"), 2, false);
        QCOMPARE(faulty.writeAtomic(path("1.bby"), "1"), 0);
        QCOMPARE(faulty.writeAtomic(path("2.bby"), "2"), 0);
        QCOMPARE(faulty.rename(path("1.bby"), path("1.byy")), 0);
        QCOMPARE(faulty.rename(path("2.bby"), path("2.byy")), 71);
        // The same rename succeeds when repeated, so the failed one must have left the file under
        // its old name.
        QCOMPARE(faulty.rename(path("2.bby"), path("2.byy")), 0);
    }

    void scriptedBoxesRecordAndDefault()
    {
        ScriptedMessageBoxes boxes;
        // One answer for two boxes: the first box takes it, and the second falls back on its
        // default button, which for YesNo with Second is No.
        boxes.script({ Answer::Retry });
        QCOMPARE(boxes.show({ "Insert a disk", "T", Icon::Warning, Buttons::RetryCancel,
                     DefaultButton::First }),
            Answer::Retry);
        QCOMPARE(boxes.show({ "Sure?", "T", Icon::Warning, Buttons::YesNo, DefaultButton::Second }),
            Answer::No);
        QCOMPARE(boxes.texts(), QStringList({ "Insert a disk", "Sure?" }));
    }

private:
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        // A missing file gives a marker text and not empty bytes, so it cannot be mistaken for an
        // empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString path(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileSystem> m_fs;
};

// The child's side of failedFlushStaysUntilTheFileIsCutBack: the results of the file
// calls on doubt.txt, whose first fsync fails.
int runFilesChild(const QByteArray&)
{
    auto fs = createPosixFileSystem();
    const QString dir = testsupport::childDirectory();
    std::unique_ptr<File> f;
    if (fs->open(dir + QStringLiteral("/doubt.txt"), OpenMode::Append, f) != 0)
        return 1;
    QStringList calls;
    f->write("in doubt");
    // This flush meets the injected failure; the next one would succeed if the system alone were
    // asked.
    calls << QStringLiteral("flush %1").arg(f->flush());
    calls << QStringLiteral("flush %1").arg(f->flush());
    // 3 is the length of "old", which the parent wrote, so "in doubt" goes and "again" follows
    // directly.
    calls << QStringLiteral("truncate %1").arg(f->truncate(3));
    f->write("again");
    calls << QStringLiteral("flush %1").arg(f->flush());
    calls << QStringLiteral("close %1").arg(f->close());
    QJsonObject result;
    result.insert("calls", calls.join(QStringLiteral(", ")));
    // The parent compares the joined text as a whole, so the order and the wording of the entries
    // count.
    return testsupport::answerParent(result);
}

// Gives main a plain function to call, so the test class can stay private to this file. The result
// is added to main's sum.
int runFilesTests(int argc, char** argv)
{
    FilesTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_files.moc"

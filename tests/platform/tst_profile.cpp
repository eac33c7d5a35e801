/*
 * Checks the profile store on real files in a temporary directory: what it reads, the exact bytes
 * it leaves after a write, and the modes of what it creates. Most tests put bytes on disk with
 * writeFile, work through a store from createProfileFile, and compare what it returns or what
 * readFile finds. init gives each test function and each data row a new directory, so no state
 * passes between them. The helpers above the class produce encodings and control file times, which
 * matter because a store may keep what it has read and must still notice changes made by others.
 */
#include "platform/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <thread>

namespace {

// The bytes of `text` (LF line ends) as an editor would store them.
QByteArray stored(const QString& text, const QByteArray& encoding, const QByteArray& eol)
{
    QString lines = text;
    // Must come before the encoding: in UTF-16 a line end takes two bytes per character, so CR LF
    // becomes 0D 00 0A 00 in little-endian order.
    lines.replace(QLatin1String("\n"), QString::fromLatin1(eol));
    if (encoding == "utf-8")
        return lines.toUtf8();
    if (encoding == "utf-8-bom")
        return "\xEF\xBB\xBF" + lines.toUtf8();
    const bool little = encoding == "utf-16le";
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // The encoder writes no byte-order mark by default, so it is put in front here: FF FE for
    // little-endian, FE FF for big-endian.
    return (little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) + QByteArray(encoder(lines));
}

// Waits until the coarse clock the kernel stamps files with has moved past the file's
// times, so that a store may keep what it read from the file.
void waitPastFileTimes(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return;
    // Compares with the change time, which a program cannot set back as it can the modification
    // time. An equal stamp still counts as not past: with the file and the clock both at 10.004 s,
    // another write in that tick would get the same stamp and could not be told apart.
    auto notPast = [&] {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        return now.tv_sec < st.st_ctim.tv_sec
            || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec);
    };
    // Spins only until the coarse clock's next tick, normally a few milliseconds.
    while (notPast())
        std::this_thread::yield();
}

// Sets the file's modification time back to `when`, as a careful copy would.
void setModified(const QString& path, const timespec& when)
{
    // The first entry is the access time, the second the modification time. The call itself moves
    // the change time forward, so that one still shows that the file was touched.
    const timespec times[2] = { when, when };
    // A failure here marks the test as failed but returns from this helper only; the caller goes
    // on.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

timespec modifiedOf(const QString& path)
{
    // Zeroed, so a file that cannot be read gives time 0 and not garbage.
    struct stat st { };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Drops the file type and keeps the permission bits with set-user-id, set-group-id and sticky,
    // so a stray special bit fails a comparison too. The -1 above equals no mode.
    return int(st.st_mode & 07777);
}

} // namespace

using namespace platform;

Q_DECLARE_METATYPE(platform::SectionNameProblem)

class ProfileTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function and each data row. The path is only named here;
    // no file exists until a test or the store writes one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("postlyne.ini"));
    }

    void missingFileReadsEmpty()
    {
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("Users", "ScreenName1"), QString());
        QVERIFY(store->keys("Users").isEmpty());
        // Reading alone must not create the file.
        QVERIFY(!QFile::exists(m_path));
    }

    void namesMatchWithoutCaseAndValuesAreTrimmed()
    {
        // The blank before the equals sign belongs to neither key nor value, and the blanks around
        // the value go: "ScreenName1 =  Jo Smith  " gives "Jo Smith".
        writeFile("[Users]\r\nScreenName1 =  Jo Smith  \r\n[Jo Smith]\r\nArchive "
                  "Path=/tmp/x\r\nempty=\r\n");
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("users", "SCREENNAME1"), QString("Jo Smith"));
        QCOMPARE(store->read("JO SMITH", "archive path"), QString("/tmp/x"));
        QCOMPARE(store->read("Jo Smith", "empty"), QString());
    }

    // Listing and reading treat duplicates differently: keys gives ScreenName2 twice, while read
    // stops at the first, "B".
    void keyListInFileOrderWithDuplicates()
    {
        writeFile(
            "[Users]\nScreenName2=B\n; a comment\nScreenName1=A\nScreenName2=C\n\n[Other]\nx=1\n");
        auto store = createProfileFile(m_path);
        QCOMPARE(
            store->keys("users"), QStringList({ "ScreenName2", "ScreenName1", "ScreenName2" }));
        QCOMPARE(store->read("Users", "ScreenName2"), QString("B")); // the first of duplicate keys
    }

    void writeReplacesAppendsAndCreates()
    {
        auto store = createProfileFile(m_path);
        store->write("Users", "ScreenName1", "Guest");
        store->write("Guest", "archive path", "/home/g/mail");
        // Same section and key in another case, so the line is replaced and not doubled. The key
        // takes the new spelling, "Archive Path", while the header stays "[Guest]" as first
        // written.
        store->write("guest", "Archive Path", "/home/g/other");
        // Users is no longer the last section: the new key must go after ScreenName1, ahead of the
        // blank line that parts it from [Guest].
        store->write("Users", "ScreenName2", "Jo");
        QCOMPARE(readFile(),
            QByteArray("[Users]\nScreenName1=Guest\nScreenName2=Jo\n\n[Guest]\nArchive "
                       "Path=/home/g/other\n"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &st), 0);
        // A file the store creates is for its owner alone.
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    void handEditedLinesSurviveAWrite()
    {
        const QByteArray original
            = "; my settings\r\n[Users]\r\nScreenName1=Guest\r\n\r\n[Guest]\r\n  Left = "
              "15\r\nSignature1=Bye{ENTER}\r\n";
        writeFile(original);
        auto store = createProfileFile(m_path);
        // The blank in " 30" is written as given. The new line takes the file's CR LF, and the
        // comment, the indented "  Left" and the blank line stay byte for byte.
        store->write("Guest", "Top", " 30");
        QCOMPARE(readFile(),
            QByteArray("; my settings\r\n[Users]\r\nScreenName1=Guest\r\n\r\n[Guest]\r\n  Left = "
                       "15\r\nSignature1=Bye{ENTER}\r\nTop= 30\r\n"));
    }

    void removeSectionDropsItsKeys()
    {
        writeFile("[Users]\nScreenName1=A\n[A]\nx=1\ny=2\n[B]\nz=3\n");
        auto store = createProfileFile(m_path);
        // The name matches without case, and the section ends at the next header, [B].
        // ScreenName1=A stays, since a value that names the section is not part of it.
        store->removeSection("a");
        QCOMPARE(readFile(), QByteArray("[Users]\nScreenName1=A\n[B]\nz=3\n"));
    }

    void brokenFilesNeverCrash_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QByteArray junk;
        // 37 is odd, so i * 37 runs through all 256 byte values before it repeats: the junk holds
        // each value 16 times, NUL, CR and LF among them.
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 37) & 0xff));
        QTest::newRow("binary-junk") << junk << QString();
        // The key after the overlong line must still be found.
        QTest::newRow("long-line")
            << QByteArray("[Guest]\nLeft=" + QByteArray(100000, '9') + "\nTop=5\n") << QString("5");
        // Reading takes the first of two sections with the same name.
        QTest::newRow("duplicate-sections")
            << QByteArray("[Guest]\nTop=1\n[Guest]\nTop=2\n") << QString("1");
        QTest::newRow("no-final-newline") << QByteArray("[Guest]\nTop=7") << QString("7");
        // The length must be given, or the array would end at the first NUL: 8 bytes for the
        // header line, 4 for "Top=", 2 NULs and the line feed make 15. Both NULs belong to the
        // value.
        QTest::newRow("nul-bytes")
            << QByteArray("[Guest]\nTop=\0\0\n", 15) << QString(QChar(0)).repeated(2);
    }
    void brokenFilesNeverCrash()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeFile(content);
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("Guest", "Top"), expected);
        // A file that could hardly be parsed must still take a new key and give it back.
        store->write("Guest", "State", "0");
        QCOMPARE(store->read("Guest", "State"), QString("0"));
    }

    // The store keeps what it read; another program's change is seen all the same, by the
    // next reading and by the next write, which keeps it.
    void changesByOthersAreSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("top");
        // The hardest change to notice: same file, same size, modification time set back. Of the
        // file's times, only the change time still tells.
        QTest::newRow("same-size-same-modified-time") << "same-size"
                                                      << "2";
        QTest::newRow("replaced-by-rename") << "rename"
                                            << "22";
        QTest::newRow("removed") << "remove"
                                 << "";
        // The new content is as long as the store's own and may carry the same time stamp, so a
        // store that trusted its last write too soon would answer "9".
        QTest::newRow("edited-right-after-our-write") << "after-our-write"
                                                      << "3";
    }
    void changesByOthersAreSeen()
    {
        QFETCH(QString, change);
        QFETCH(QString, top);
        writeFile("[Guest]\nTop=1\n");
        // Without the wait the store might not keep its first reading, and the test would pass
        // without trying what it is for.
        waitPastFileTimes(m_path);
        auto store = createProfileFile(m_path);
        QCOMPARE(store->read("Guest", "Top"), QString("1"));
        // The second reading may come from what the store kept; the change below then has to
        // displace it.
        QCOMPARE(store->read("Guest", "Top"), QString("1"));
        if (change == QLatin1String("same-size")) {
            // Taken before the rewrite, which moves the modification time.
            const timespec before = modifiedOf(m_path);
            writeFile("[Guest]\nTop=2\n");
            setModified(m_path, before);
        } else if (change == QLatin1String("rename")) {
            const QString other = m_dir->filePath(QStringLiteral("other.ini"));
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Guest]\nTop=22\n");
            f.close();
            // The plain system call replaces an existing target in one step, where QFile::rename
            // refuses to. The path then leads to another file.
            QCOMPARE(::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(m_path).constData()),
                0);
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(m_path));
        } else {
            // No wait between the store's write and the foreign one, so that both can fall into
            // one tick of the clock.
            QCOMPARE(store->write("Guest", "Top", "9"), 0);
            writeFile("[Guest]\nTop=3\n");
        }
        QCOMPARE(store->read("Guest", "Top"), top);
        // Holds for the removed file too: a missing file reads as empty and is no error.
        QCOMPARE(store->lastReadError(), 0);
        QCOMPARE(store->write("Guest", "Left", "5"), 0);
        // The write must build on what is on disk now, not on the reading before the change. After
        // "rename" the file is [Guest], Top=22, Left=5; after "remove" the Top line is gone and
        // the section is made anew.
        const QByteArray kept = top.isEmpty() ? QByteArray() : "Top=" + top.toUtf8() + "\n";
        QCOMPARE(readFile(), "[Guest]\n" + kept + "Left=5\n");
        // Now the store may keep its own written content as well; the values must be the same
        // either way.
        waitPastFileTimes(m_path);
        QCOMPARE(store->read("Guest", "Left"), QString("5"));
        QCOMPARE(store->read("Guest", "Top"), top);
    }

    // Files written elsewhere: with a byte-order mark, in UTF-16, with CR alone. Each reads
    // as the user meant it, and a write keeps its encoding and its line ends.
    void encodingsAndLineEndsRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("utf-8-lf") << QByteArray("utf-8") << QByteArray("\n");
        QTest::newRow("utf-8-cr-only") << QByteArray("utf-8") << QByteArray("\r");
        QTest::newRow("utf-8-bom-crlf") << QByteArray("utf-8-bom") << QByteArray("\r\n");
        QTest::newRow("utf-8-bom-cr-only") << QByteArray("utf-8-bom") << QByteArray("\r");
        QTest::newRow("utf-16le-bom-crlf") << QByteArray("utf-16le") << QByteArray("\r\n");
        QTest::newRow("utf-16le-bom-lf") << QByteArray("utf-16le") << QByteArray("\n");
        QTest::newRow("utf-16be-bom-crlf") << QByteArray("utf-16be") << QByteArray("\r\n");
        QTest::newRow("utf-16be-bom-cr-only") << QByteArray("utf-16be") << QByteArray("\r");
    }
    void encodingsAndLineEndsRoundTrip()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, eol);
        const QString before = QStringLiteral(
            "[Users]\nScreenName1=Zoë Ång\n\n[Zoë Ång]\n; kept by hand\nLeft= 15\n");
        writeFile(stored(before, encoding, eol));
        auto store = createProfileFile(m_path);
        QCOMPARE(store->keys("Users"), QStringList { "ScreenName1" });
        QCOMPARE(store->read("Users", "ScreenName1"), QStringLiteral("Zoë Ång"));
        // Matching without case reaches beyond ASCII, and the value loses the blank that the file
        // keeps in "Left= 15".
        QCOMPARE(store->read("ZOË ÅNG", "left"), QStringLiteral("15"));

        QCOMPARE(store->write(QStringLiteral("Zoë Ång"), "Top", " 30"), 0);
        QCOMPARE(store->write("Users", "ScreenName2", "Bo"), 0);
        // Compares whole files, so a second byte-order mark, a line end of another kind or a
        // changed comment would show.
        QCOMPARE(readFile(),
            stored(QStringLiteral("[Users]\nScreenName1=Zoë Ång\nScreenName2=Bo\n\n[Zoë Ång]\n"
                                  "; kept by hand\nLeft= 15\nTop= 30\n"),
                encoding, eol));
        // The blank line after Users goes with the section. It was the first one, so the
        // byte-order mark must stay behind at the start of the file.
        QCOMPARE(store->removeSection("Users"), 0);
        QCOMPARE(readFile(),
            stored(
                QStringLiteral("[Zoë Ång]\n; kept by hand\nLeft= 15\nTop= 30\n"), encoding, eol));
    }

    // A CR with no LF after it at the end of a file ends its last line; a write keeps
    // that line and ends it as the file's other lines end.
    void lastCarriageReturnEndsTheLastLine_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The lone CR ends an empty line, which is written back with the file's usual CR LF.
        QTest::newRow("crlf-then-empty-line")
            << QByteArray("[Guest]\r\nTop=1\r\n\r") << QByteArray("[Guest]\r\nTop=2\r\n\r\n");
        QTest::newRow("lf-then-comment")
            << QByteArray("[Guest]\nTop=1\n; note\r") << QByteArray("[Guest]\nTop=2\n; note\n");
        // The CR before the last is the empty line's, not the half of a CR LF that would
        // turn every line end of the file into CR LF at the next write.
        QTest::newRow("lf-then-two-crs")
            << QByteArray("[Guest]\nTop=1\n\r\r") << QByteArray("[Guest]\nTop=2\n\n");
        // Left as they were, the CRs would end the line in CR LF, and each write would take
        // one more of them.
        QTest::newRow("lf-then-text-and-three-crs")
            << QByteArray("[Guest]\nTop=1\n; note\r\r\r") << QByteArray("[Guest]\nTop=2\n; note\n");
    }
    void lastCarriageReturnEndsTheLastLine()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeFile(before);
        auto store = createProfileFile(m_path);
        // The change is to another line than the last, so whatever happens to the last line comes
        // from rewriting the file.
        QCOMPARE(store->write("Guest", "Top", "2"), 0);
        QCOMPARE(readFile(), after);
    }

    // Only the first bytes of a file are a byte-order mark: a section, key or value that
    // begins with U+FEFF reads back with it, apart from the one without, and writing it
    // again changes its own line.
    void namesAndValuesMayBeginWithUFEFF()
    {
        const QString mark(QChar(0xfeff));
        auto store = createProfileFile(m_path);
        QCOMPARE(store->write("Guest", "Top", "1"), 0);
        // The second round must find the line of the first; if the mark were lost on reading, it
        // would add another, and the key list below would show two.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(store->write(mark + "Guest", mark + "Top", mark + "30"), 0);
        QCOMPARE(store->keys(mark + "Guest"), QStringList { mark + "Top" });
        QCOMPARE(store->read(mark + "Guest", mark + "Top"), mark + "30");
        QCOMPARE(store->keys("Guest"), QStringList { "Top" });
        QCOMPARE(store->read("Guest", "Top"), QStringLiteral("1"));
    }

    // The settings directory names where the user's letters and client live: the
    // directories the store creates are the owner's alone, whatever the umask.
    void createdDirectoriesAreOwnerOnly()
    {
        const QString existing = m_dir->filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkdir(existing));
        // Set outright, since the mode mkdir gives depends on the umask of whoever runs the tests.
        QVERIFY(QFile::setPermissions(existing,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QString path = existing + QStringLiteral("/.config/postlyne/postlyne.ini");
        // Under this mask a directory made with the usual 0777 would come out as 0755, so 0700
        // below shows that the store asks for it. The mask belongs to the whole process.
        const mode_t oldMask = ::umask(022);
        auto store = createProfileFile(path);
        // Kept and compared only after the mask is restored: a failing QCOMPARE returns at once
        // and would leave the changed mask to later tests.
        const int error = store->write("Users", "ScreenName1", "Jo");
        ::umask(oldMask);
        QCOMPARE(error, 0);
        QCOMPARE(store->read("Users", "ScreenName1"), QStringLiteral("Jo"));
        QCOMPARE(modeOf(existing + "/.config/postlyne"), 0700);
        // The directory in between is new as well and must be just as closed.
        QCOMPARE(modeOf(existing + "/.config"), 0700);
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(existing), 0755); // not the store's to change
    }

    // Screen names are section names. Those the rule lets through read back exactly from
    // the file on disk, as a section and as a value of "Users".
    void sectionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SectionNameProblem>("problem");
        using P = SectionNameProblem;
        QTest::newRow("plain") << "Mary Lou" << P::None;
        QTest::newRow("equals-sign") << "A=B" << P::None;
        // As a value this gives the line "ScreenName2==x", which must be split at the first equals
        // sign only.
        QTest::newRow("leading-equals") << "=x" << P::None;
        // A semicolon begins a comment at the start of a line; here it stands behind the bracket
        // or the equals sign and is part of the name.
        QTest::newRow("leading-semicolon") << ";x" << P::None;
        QTest::newRow("equals-and-semicolon") << "x;y=z" << P::None;
        QTest::newRow("opening-bracket") << "[x" << P::None;
        QTest::newRow("quotes-and-slashes") << "O'Ne\"il\\/" << P::None;
        QTest::newRow("hash") << "#1" << P::None;
        QTest::newRow("accented") << "Zoë" << P::None;
        QTest::newRow("other-script") << "名前" << P::None;
        QTest::newRow("inner-double-blank") << "a  b" << P::None;
        QTest::newRow("empty") << "" << P::Empty;
        // Written as a header, this would be "[Ann]X=;1]", with a closing bracket before the real
        // end of the name.
        QTest::newRow("closing-bracket") << "Ann]X=;1" << P::ClosingBracket;
        QTest::newRow("closing-bracket-last") << "Ann]" << P::ClosingBracket;
        // Values are trimmed on reading, so a name with blanks at its ends would not come back
        // from Users as it was.
        QTest::newRow("leading-blank") << " Jo" << P::OuterBlank;
        QTest::newRow("trailing-blank") << "Jo " << P::OuterBlank;
        QTest::newRow("trailing-no-break-space") << "Jo\u00a0" << P::OuterBlank;
        QTest::newRow("tab") << "a\tb" << P::ControlCharacter;
        QTest::newRow("line-feed") << "a\nb" << P::ControlCharacter;
        QTest::newRow("carriage-return") << "a\rb" << P::ControlCharacter;
        // Put in with arg because a plain C string would end at the NUL and leave only "a".
        QTest::newRow("nul") << QString(QStringLiteral("a%1b")).arg(QChar(0))
                             << P::ControlCharacter;
        // Half of a surrogate pair has no valid UTF-8 form, so it could not be read back; it is
        // reported as a control character.
        QTest::newRow("lone-surrogate")
            << QString(QStringLiteral("a%1")).arg(QChar(0xd800)) << P::ControlCharacter;
        // The store itself can keep such a name, as namesAndValuesMayBeginWithUFEFF shows; the
        // rule for screen names still refuses it.
        QTest::newRow("leading-u-feff") << QStringLiteral("\ufeffJo") << P::ControlCharacter;
    }
    void sectionNames()
    {
        QFETCH(QString, name);
        QFETCH(SectionNameProblem, problem);
        QCOMPARE(sectionNameProblem(name), problem);
        // A refused name ends the test here; whether the store could write it is left open.
        if (problem != SectionNameProblem::None)
            return;
        {
            // The writer is gone before the reader is made, so what the reader returns has come
            // from the file.
            auto writer = createProfileFile(m_path);
            QCOMPARE(writer->write("Users", "ScreenName1", "Other"), 0);
            QCOMPARE(writer->write("Users", "ScreenName2", name), 0);
            QCOMPARE(writer->write(name, "archive path", "/home/a"), 0);
            QCOMPARE(writer->write("Other", "archive path", "/home/o"), 0);
            // By now Other is the last section, so this key has to find its way back to the
            // section of the name under test.
            QCOMPARE(writer->write(name, "auto logon", "true"), 0);
        }
        auto reader = createProfileFile(m_path);
        QCOMPARE(reader->keys("Users"), (QStringList { "ScreenName1", "ScreenName2" }));
        QCOMPARE(reader->read("Users", "ScreenName2"), name);
        QCOMPARE(reader->keys(name), (QStringList { "archive path", "auto logon" }));
        QCOMPARE(reader->read(name, "archive path"), QStringLiteral("/home/a"));
        QCOMPARE(reader->read("Other", "archive path"), QStringLiteral("/home/o"));
        QCOMPARE(reader->removeSection(name), 0);
        // Removing the odd name must end at its own section and leave the neighbour whole.
        QCOMPARE(reader->read("Other", "archive path"), QStringLiteral("/home/o"));
        QVERIFY(reader->keys(name).isEmpty());
    }

private:
    // Empties an existing file and writes it in place, so the path still leads to the same file;
    // the bytes are out when f closes on return. If opening fails, the test is marked as failed
    // but the caller goes on.
    void writeFile(const QByteArray& bytes)
    {
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened looks like an empty one, which still fails against the
    // non-empty contents the tests expect.
    QByteArray readFile()
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // A pointer, so that init can put a new directory in its place; the old one is deleted with
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

int runProfileTests(int argc, char** argv)
{
    ProfileTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_profile.moc"

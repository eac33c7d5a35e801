// The list files and the list rules, on real files in a temporary directory.
#include "Fixture.h"

#include "addresses/AddressLists.h"
#include "config/ErrorPrompts.h"
#include "platform/ErrorNumbers.h"

#include <QElapsedTimer>

using addresses::formatAddressList;
using addresses::parseAddressList;
using Op = platform::FaultyFileSystem::Op;

// Checks reading, writing, sorting, joining and deleting of address lists, plus the prompts shown
// when the disk misbehaves. Qt Test runs the private slots in declaration order and calls a slot
// ending in _data first, to fill the rows its partner fetches by column name, so names and column
// types must match on both sides. Tests that touch the disk build their own AddressFixture, whose
// directory, scripted answers and injected faults are not shared between rows. Fault tests queue
// the fault and the answers before the call, then compare the result, the boxes shown and whether
// ProgramEnded was thrown.
class AddressListFilesTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void roundTrip_data();
    void roundTrip();
    void sortOrder_data();
    void sortOrder();
    void tenThousandEntries();
    void joinAndAppend_data();
    void joinAndAppend();
    void listsExist_data();
    void listsExist();
    void listsExistDiskMissing_data();
    void listsExistDiskMissing();
    void loadFailures_data();
    void loadFailures();
    void saveFailures_data();
    void saveFailures();
    void deleteIsSilent();
};

void AddressListFilesTest::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("crlf-lines") << QByteArray("a@x\r\nb@y\r\n") << QStringList { "a@x", "b@y" };
    QTest::newRow("lf-lines") << QByteArray("a@x\nb@y\n") << QStringList { "a@x", "b@y" };
    QTest::newRow("lone-cr-lines") << QByteArray("a@x\rb@y\r") << QStringList { "a@x", "b@y" };
    QTest::newRow("no-final-line-end") << QByteArray("a@x\r\nb@y") << QStringList { "a@x", "b@y" };
    // A line end terminates an entry and does not separate two. The two CRLFs in a row therefore
    // give an empty entry in the middle, while the last CRLF adds nothing after b@y.
    QTest::newRow("empty-line-is-an-entry")
        << QByteArray("a@x\r\n\r\nb@y\r\n") << QStringList { "a@x", "", "b@y" };
    // One terminator closes one empty entry, so the result has size 1. The next row, with no bytes
    // at all, must give size 0.
    QTest::newRow("only-a-line-end") << QByteArray("\r\n") << QStringList { "" };
    QTest::newRow("empty-file") << QByteArray() << QStringList {};
    QTest::newRow("utf8") << QByteArray("J\xc3\xb6rg@x\r\n")
                          << QStringList { QStringLiteral("Jörg@x") };
    // The lone byte F6 is not valid UTF-8, so the expected text is its Latin-1 reading, ö. The row
    // above reaches the same string from the UTF-8 pair C3 B6.
    QTest::newRow("latin1-junk") << QByteArray("J\xf6rg@x\r\n")
                                 << QStringList { QStringLiteral("Jörg@x") };
    // The explicit lengths are needed because a plain literal would be cut at the NUL. Six bytes
    // go in: a, NUL, b, FF, CR and LF. Four characters must come out, with the NUL kept inside the
    // entry.
    QTest::newRow("binary-junk-with-nul")
        << QByteArray("a\0b\xff\r\n", 6) << QStringList { QString::fromLatin1("a\0b\xff", 4) };
}

void AddressListFilesTest::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QCOMPARE(parseAddressList(bytes), entries);
}

void AddressListFilesTest::roundTrip_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("three-addresses") << QStringList { "ann@x.com", "bob@y.org", "Cy Smith" };
    QTest::newRow("unicode") << QStringList { QStringLiteral("Jörg@x"), QStringLiteral("李@y") };
    // The short second entry shows that the long line is neither cut nor split: either would
    // change the list that is read back.
    QTest::newRow("line-of-5000-characters")
        << QStringList { QString(5000, QLatin1Char('q')), "z" };
    QTest::newRow("empty-entry-kept") << QStringList { "", "a" };
}

void AddressListFilesTest::roundTrip()
{
    QFETCH(QStringList, entries);
    AddressFixture fx;
    const QString file = addresses::addressListPath(QStringLiteral("friends"));
    // The bare list name must become a path in the fixture's directory with .adr added; the reads
    // through fx below rely on both meaning the same file.
    QCOMPARE(file, fx.path("friends.adr"));
    QCOMPARE(addresses::writeAddressList(file, entries), 0);
    QCOMPARE(fx.readFile("friends.adr"), formatAddressList(entries));
    // The last entry gets a line end too. Without it, a list ending in an empty entry would lose
    // that entry when read back.
    QVERIFY(fx.readFile("friends.adr").endsWith("\r\n"));
    QStringList back;
    QCOMPARE(addresses::readAddressList(file, back), 0);
    QCOMPARE(back, entries);
}

void AddressListFilesTest::sortOrder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("alphabetical") << QStringList { "c", "a", "b" } << QStringList { "a", "b", "c" };
    QTest::newRow("case-does-not-count") << QStringList { "bob", "Anna", "alan", "Bea" }
                                         << QStringList { "alan", "Anna", "Bea", "bob" };
    // X and x compare equal, so their input order decides. Inserting one at a time, X goes to 0, a
    // goes to 0 before it, and x must land at 2, after its equal and not in front of it.
    QTest::newRow("equals-keep-their-order")
        << QStringList { "X", "a", "x" } << QStringList { "a", "X", "x" };
    QTest::newRow("empty-first") << QStringList { "a", "" } << QStringList { "", "a" };
}

void AddressListFilesTest::sortOrder()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, sorted);
    QCOMPARE(addresses::sortedEntries(entries), sorted);
    // Inserting one by one gives the same order as sorting the whole.
    QStringList built;
    // The position is worked out against the list built so far, which is sorted before each
    // insert. std::as_const keeps the loop from detaching the shared Qt list.
    for (const QString& entry : std::as_const(entries))
        built.insert(addresses::sortedInsertPosition(built, entry), entry);
    QCOMPARE(built, sorted);
}

void AddressListFilesTest::tenThousandEntries()
{
    AddressFixture fx;
    QByteArray bytes;
    // Counting down writes the file in an order that is far from sorted, so the sort has real work
    // to do. user0 is written last and must come out first.
    for (int i = 9999; i >= 0; --i)
        bytes += "user" + QByteArray::number(i) + "@example.com\r\n";
    fx.writeFile("big.adr", bytes);
    QElapsedTimer timer;
    // The clock starts after the file is written, so the limit of 2000 milliseconds covers loading
    // and sorting, not the setup.
    timer.start();
    const QStringList entries
        = addresses::sortedEntries(addresses::loadAddressList(fx.path("big.adr")));
    QCOMPARE(entries.size(), 10000);
    QCOMPARE(entries.first(), QStringLiteral("user0@example.com"));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void AddressListFilesTest::joinAndAppend_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QString>("result");
    QTest::newRow("to-holds-one-three-picked")
        << "x@y" << QStringList { "a", "b", "c" } << "x@y,a,b,c";
    // An empty field must not leave a leading comma: the result is "a,b", not ",a,b". With "x@y"
    // in the field, one comma joins it to the picked entries.
    QTest::newRow("empty-to") << "" << QStringList { "a", "b" } << "a,b";
    QTest::newRow("one-picked") << "" << QStringList { "a" } << "a";
}

void AddressListFilesTest::joinAndAppend()
{
    QFETCH(QString, to);
    QFETCH(QStringList, picked);
    QFETCH(QString, result);
    QCOMPARE(addresses::appendToField(to, addresses::joinPicked(picked)), result);
}

void AddressListFilesTest::listsExist_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("exist");
    QTest::newRow("no-list-file") << QStringList { "notes.txt" } << false;
    QTest::newRow("one-list") << QStringList { "friends.adr" } << true;
    QTest::newRow("upper-case-extension") << QStringList { "WORK.ADR" } << true;
}

void AddressListFilesTest::listsExist()
{
    QFETCH(QStringList, files);
    QFETCH(bool, exist);
    AddressFixture fx;
    for (const QString& name : std::as_const(files))
        fx.writeFile(name, "a\r\n");
    QCOMPARE(addresses::addressListsExist(), exist);
    QVERIFY(fx.boxes.shown().isEmpty());

    // A vanished archive directory holds no lists and ends nothing.
    config::User.ArchivePath = fx.path("gone/");
    // A missing directory is an ordinary false with no box, unlike a disk that is not ready, which
    // asks the user.
    QCOMPARE(addresses::addressListsExist(), false);
    QVERIFY(fx.boxes.shown().isEmpty());
    QCOMPARE(fx.process.endCount, 0);
}

void AddressListFilesTest::listsExistDiskMissing_data()
{
    QTest::addColumn<QVector<platform::Answer>>("answers");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<int>("boxes");
    using A = platform::Answer;
    QTest::newRow("retry") << QVector<A> { A::Retry } << false << 1;
    // Cancel answers the insert-disk box and No answers the quit question, which makes two boxes.
    // The listing is then tried again and finds the file, so no third box appears.
    QTest::newRow("cancel-then-no-retries") << QVector<A> { A::Cancel, A::No } << false << 2;
    // The third box is the shutting-down message, which comes after the two questions and has no
    // scripted answer.
    QTest::newRow("cancel-then-yes-ends") << QVector<A> { A::Cancel, A::Yes } << true << 3;
}

void AddressListFilesTest::listsExistDiskMissing()
{
    QFETCH(QVector<platform::Answer>, answers);
    QFETCH(bool, ended);
    QFETCH(int, boxes);
    AddressFixture fx;
    fx.writeFile("friends.adr", "a\r\n");
    // The rows that go on expect the second listing to succeed, so this fault must be used up by
    // the first one.
    fx.faulty.fail(Op::List, platform::ErrDiskNotReady, QString(), 1, false);
    for (platform::Answer answer : std::as_const(answers))
        fx.boxes.script({ answer });
    // Starts as false because a thrown ProgramEnded skips the assignment. The later comparison
    // with !ended then holds for the ending row as well.
    bool exist = false;
    try {
        exist = addresses::addressListsExist();
    } catch (const platform::ProgramEnded&) {
        QVERIFY(ended);
    }
    QCOMPARE(fx.process.endCount, ended ? 1 : 0);
    QCOMPARE(exist, !ended);
    QCOMPARE(int(fx.boxes.shown().size()), boxes);
    QCOMPARE(fx.boxes.texts().first(), config::InsertDiskText);
    if (boxes > 1)
        QVERIFY(fx.boxes.texts().at(1).startsWith("Are you sure you wish to quit the program?"));
    if (ended)
        QCOMPARE(fx.boxes.texts().last(), config::ShuttingDown);
}

void AddressListFilesTest::loadFailures_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QVector<platform::Answer>>("answers");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("lastMessage");
    QTest::addColumn<bool>("ended");
    using A = platform::Answer;
    // The file is on disk, but the read reports it as not found, as if it had gone between listing
    // and loading. That counts as an empty list, without a box.
    QTest::newRow("vanished-file-gives-empty-list")
        << int(platform::ErrFileNotFound) << QVector<A> {} << QStringList {} << QString() << false;
    QTest::newRow("disk-missing-retry-loads")
        << int(platform::ErrDiskNotReady) << QVector<A> { A::Retry } << QStringList { "a" }
        << config::InsertArchiveDiskText << false;
    QTest::newRow("disk-missing-quit")
        << int(platform::ErrDiskNotReady) << QVector<A> { A::Cancel, A::Yes } << QStringList {}
        << config::ShuttingDown << true;
    // An error with no prompt of its own ends the program at once. The message holds the error
    // number and the place, "Addresses Load" here and "Addresses Okay" when saving.
    QTest::newRow("unknown-error-ends")
        << int(platform::ErrPathFileAccess) << QVector<A> {} << QStringList {}
        << "Unexpected Error # 75 in Addresses Load. Shutting down." << true;
}

void AddressListFilesTest::loadFailures()
{
    QFETCH(int, error);
    QFETCH(QVector<platform::Answer>, answers);
    QFETCH(QStringList, entries);
    QFETCH(QString, lastMessage);
    QFETCH(bool, ended);
    AddressFixture fx;
    fx.writeFile("friends.adr", "a\r\n");
    fx.faulty.fail(Op::ReadAll, error, QString(), 1, false);
    for (platform::Answer answer : std::as_const(answers))
        fx.boxes.script({ answer });
    QStringList loaded;
    try {
        loaded = addresses::loadAddressList(fx.path("friends.adr"));
        // Reached only when loading returns normally, so a row that should have ended the program
        // fails here.
        QVERIFY(!ended);
    } catch (const platform::ProgramEnded&) {
        QVERIFY(ended);
    }
    QCOMPARE(loaded, entries);
    // With no box shown the index is -1, and value() then returns an empty string, which matches
    // the QString() of the vanished-file row. last() must not be called on an empty list.
    QCOMPARE(fx.boxes.texts().value(fx.boxes.texts().size() - 1), lastMessage);
}

void AddressListFilesTest::saveFailures_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QVector<platform::Answer>>("answers");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("lastMessage");
    QTest::addColumn<bool>("ended");
    using A = platform::Answer;
    // A full disk gives a message and a false result, but the program goes on, and the old list
    // must still be there.
    QTest::newRow("disk-full-keeps-program-and-old-file")
        << int(platform::ErrDiskFull) << QVector<A> {} << false << config::DiskIsFullText << false;
    QTest::newRow("write-protected-retry-saves")
        << int(platform::ErrPermissionDenied) << QVector<A> { A::Retry } << true
        << config::WriteProtectedText << false;
    QTest::newRow("write-protected-quit")
        << int(platform::ErrPermissionDenied) << QVector<A> { A::Cancel, A::Yes } << false
        << config::ShuttingDown << true;
    QTest::newRow("unknown-error-ends")
        << int(platform::ErrPathFileAccess) << QVector<A> {} << false
        << "Unexpected Error # 75 in Addresses Okay. Shutting down." << true;
}

void AddressListFilesTest::saveFailures()
{
    QFETCH(int, error);
    QFETCH(QVector<platform::Answer>, answers);
    QFETCH(bool, saved);
    QFETCH(QString, lastMessage);
    QFETCH(bool, ended);
    AddressFixture fx;
    // The old content differs from the entry being saved, so the final read shows which of the two
    // is on disk.
    fx.writeFile("friends.adr", "old\r\n");
    fx.faulty.fail(Op::WriteAtomic, error, QString(), 1, false);
    for (platform::Answer answer : std::as_const(answers))
        fx.boxes.script({ answer });
    bool result = false;
    try {
        result = addresses::saveAddressList(fx.path("friends.adr"), { "new" });
        QVERIFY(!ended);
    } catch (const platform::ProgramEnded&) {
        QVERIFY(ended);
    }
    QCOMPARE(result, saved);
    // The file must hold one whole version: "new" after a successful save, "old" after a failed
    // one, even when the program ended.
    QCOMPARE(fx.readFile("friends.adr"), saved ? QByteArray("new\r\n") : QByteArray("old\r\n"));
    QCOMPARE(fx.boxes.texts().value(fx.boxes.texts().size() - 1), lastMessage);
}

void AddressListFilesTest::deleteIsSilent()
{
    AddressFixture fx;
    fx.writeFile("friends.adr", "a\r\n");
    addresses::deleteAddressList(fx.path("friends.adr"));
    QVERIFY(!fx.fileExists("friends.adr"));
    // The second call meets a file that is already gone, and this too must pass without a box.
    addresses::deleteAddressList(fx.path("friends.adr"));
    QVERIFY(fx.boxes.shown().isEmpty());
}

// A plain function in place of a main lets a caller run this class and pass on the command line.
// The result is zero when all tests pass and nonzero otherwise.
int runAddressListTests(int argc, char** argv)
{
    AddressListFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_addresslists.moc"

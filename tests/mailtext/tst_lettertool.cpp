/*
 * Runs a command-line letter reader as a separate process and compares its exit status, its JSON
 * lines and its error text with what the input files call for. Tests put files into a temporary
 * directory made afresh by init, then mostly go through run, which starts the tool in that
 * directory and collects its output. Exit status 0 means that all files were read, 1 that a file
 * could not be read or the output could not be written, and 2 that the arguments were wrong.
 * Without the tool's path from the build, initTestCase skips the tests.
 */
#include "../common/LetterWriting.h"
#include "config/Settings.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Runs the postlyne-letter tool on letters written by WriteLetter and on client texts.
class LetterToolTest : public QObject {
    Q_OBJECT

private:
    // The tool's working directory, so tests name files without a path and the "file" values in
    // the output stay the same from run to run.
    std::unique_ptr<QTemporaryDir> m_dir;

    struct Run {
        // Stays -1 when the tool did not start, ran out of time or crashed, so none of these can
        // pass for one of the statuses 0, 1 and 2 that the tests expect.
        int exitCode = -1;
        // One object per non-empty output line. A line that is not valid JSON becomes an empty
        // object, so it still counts in the size but fails the checks of its values.
        QList<QJsonObject> lines;
        QByteArray out;
        QByteArray err;
    };

    // Runs the tool in the test's directory; with a `shellPattern` the shell adds the
    // names that match it, as the bytes they are.
    Run run(const QStringList& arguments, const QString& shellPattern = QString())
    {
        Run result;
#ifdef POSTLYNE_LETTER_TOOL
        QProcess tool;
        tool.setWorkingDirectory(m_dir->path());
        // In the shell form, the tool's path becomes $0 and the arguments become "$@", so they
        // pass unchanged. The pattern stands unquoted at the end of the script, so the shell
        // expands it in the working directory. The exec puts the tool in the shell's place, so the
        // status and output below are the tool's own.
        if (shellPattern.isEmpty())
            tool.start(QStringLiteral(POSTLYNE_LETTER_TOOL), arguments);
        else
            tool.start(QStringLiteral("/bin/sh"),
                QStringList { QStringLiteral("-c"),
                    QStringLiteral("exec \"$0\" \"$@\" ") + shellPattern,
                    QStringLiteral(POSTLYNE_LETTER_TOOL) }
                    + arguments);
        // On a timeout the early return destroys the QProcess, which kills the tool, and the
        // result keeps exit code -1 with no output.
        if (!tool.waitForFinished(120000))
            return result;
        // After a crash exitCode() means nothing, so only a normal exit passes its status on.
        result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        result.out = tool.readAllStandardOutput();
        result.err = tool.readAllStandardError();
        // Splitting at LF is enough because line ends inside a field are printed as escapes. The
        // last LF leaves an empty piece, which is dropped.
        for (const QByteArray& line : result.out.split('\n')) {
            if (!line.isEmpty())
                result.lines.append(QJsonDocument::fromJson(line).object());
        }
#else
        Q_UNUSED(arguments);
        Q_UNUSED(shellPattern);
#endif
        return result;
    }

    // Writes the bytes with no line end conversion, since the file is not opened in text mode. A
    // failed check returns from this helper only: the test is marked as failed, but its caller
    // goes on.
    void writeRaw(const QString& name, const QByteArray& bytes)
    {
        // The file closes at the end of the helper, so all bytes are written out before the tool
        // starts.
        QFile f(m_dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void writeLetter(const QString& name, const store::LetterRecord& letter)
    {
        std::unique_ptr<platform::File> out;
        QCOMPARE(platform::files().open(m_dir->filePath(name), platform::OpenMode::Output, out), 0);
        QCOMPARE(lettertest::WriteLetter(*out, letter), 0);
    }

private slots:
    void initTestCase()
    {
#ifndef POSTLYNE_LETTER_TOOL
        // A skip in initTestCase skips all the tests of the class, so run's empty result without a
        // tool is not compared with anything.
        QSKIP("postlyne-letter is not part of this build");
#endif
    }

    void init()
    {
        // Qt Test calls init before each test and each data row, so rows can use the same file
        // name again. Assigning the new directory deletes the one before it, with its files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        store::resetMailState();
        config::resetSettingsState();
        // WriteLetter's output is expected to carry this name as From, so it must be set before a
        // test writes a letter.
        config::CurrentScreenName = QStringLiteral("Jo Writer");
    }

    void readsWrittenLettersAndClientTexts()
    {
        writeLetter(QStringLiteral("~o$t000.bby"),
            { QStringLiteral("12/22/2026 11:00"), QStringLiteral("ann,bob"), QStringLiteral("cy"),
                QString::fromUtf8("Grüße"), QString(), QStringLiteral("/home/jo/a.txt"),
                QStringLiteral("\r\nHello\r\nJo") });
        // A queued letter without text reads as one, as Postlyne reads its queue.
        writeLetter(QStringLiteral("~o$t001.bby"),
            { QStringLiteral("d"), QStringLiteral("ann"), QString(), QStringLiteral("Empty"),
                QString(), QString(), QString() });
        writeRaw(QStringLiteral("~in000.bby"),
            "Subject:\tRe: lunch\r\nDate:\tMon, 21 Dec 2026\r\nFrom:\tann@example.net\r\n"
            "Reply-To:\tann.b@example.net\r\nTo:\tJo Writer\r\nCC:\tbob\r\n\r\nYes!\r\n> old "
            "text\r\n");

        Run r = run({ QStringLiteral("read"), QStringLiteral("~o$t000.bby"),
            QStringLiteral("~o$t001.bby"), QStringLiteral("~in000.bby") });
        QCOMPARE(r.exitCode, 0);
        // A failed comparison leaves the test here, which keeps the indexes below within the list.
        QCOMPARE(r.lines.size(), 3);

        const QJsonObject& queued = r.lines[0];
        // Eight keys are "file" and the seven letter fields, so this also shows that there is no
        // "error" key.
        QCOMPARE(queued.keys().size(), 8);
        QCOMPARE(queued.value("file").toString(), QStringLiteral("~o$t000.bby"));
        QCOMPARE(queued.value("Date").toString(), QStringLiteral("12/22/2026 11:00"));
        QCOMPARE(queued.value("To").toString(), QStringLiteral("ann,bob"));
        QCOMPARE(queued.value("CC").toString(), QStringLiteral("cy"));
        QCOMPARE(queued.value("Subject").toString(), QString::fromUtf8("Grüße"));
        // The record's fifth field was left empty; the name comes from the setting made in init.
        QCOMPARE(queued.value("From").toString(), QStringLiteral("Jo Writer"));
        QCOMPARE(queued.value("AttachedFile").toString(), QStringLiteral("/home/jo/a.txt"));
        // The record's text ended in "Jo" without a line end and comes back with one, while its
        // leading empty line is kept. By the same rule the letter without text below gives just
        // one line end.
        QCOMPARE(queued.value("Body").toString(), QStringLiteral("\r\nHello\r\nJo\r\n"));

        QCOMPARE(r.lines[1].value("Subject").toString(), QStringLiteral("Empty"));
        QCOMPARE(r.lines[1].value("Body").toString(), QStringLiteral("\r\n"));

        const QJsonObject& received = r.lines[2];
        QCOMPARE(received.value("Subject").toString(), QStringLiteral("Re: lunch"));
        // The file has both From and Reply-To, and the Reply-To address wins.
        QCOMPARE(received.value("From").toString(), QStringLiteral("ann.b@example.net"));
        QCOMPARE(received.value("To").toString(), QStringLiteral("Jo Writer"));
        QCOMPARE(received.value("CC").toString(), QStringLiteral("bob"));
        QCOMPARE(received.value("AttachedFile").toString(), QString());
        QCOMPARE(received.value("Body").toString(), QStringLiteral("Yes!\r\n> old text\r\n"));
    }

    void unreadableFilesGiveErrorObjects()
    {
        writeRaw(QStringLiteral("~in000.bby"), "Subj: only headers\r\nTo: ann\r\n\r\n");
        writeRaw(QStringLiteral("good.txt"), "Subj: fine\r\n\r\ntext\r\n");
        Run r = run({ QStringLiteral("read"), QStringLiteral("~in000.bby"),
            QStringLiteral("missing.bby"), QStringLiteral("good.txt") });
        // One unreadable file is enough for status 1, but the tool goes on: the readable file
        // after the two bad ones still gets its line.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 3);
        QCOMPARE(r.lines[0].value("error").toInt(), 62);
        const QJsonObject partial = r.lines[0].value("letter").toObject();
        // What was read before the failure is nested under "letter", with the seven fields but
        // without "file", which stays in the outer object.
        QCOMPARE(partial.keys().size(), 7);
        QCOMPARE(partial.value("Subject").toString(), QStringLiteral("only headers"));
        // The comma at the end shows only in a letter cut off after its header lines; a complete
        // letter gives the names without it.
        QCOMPARE(partial.value("To").toString(), QStringLiteral("ann,"));
        QCOMPARE(r.lines[1].value("file").toString(), QStringLiteral("missing.bby"));
        QCOMPARE(r.lines[1].value("error").toInt(), 53);
        QCOMPARE(r.lines[2].value("Subject").toString(), QStringLiteral("fine"));
    }

    void bytesModeGivesTheBytesBack()
    {
        // A lone E9 byte, which is not valid UTF-8, stands next to C3 A9, the UTF-8 form of the
        // same character. As text both come out as U+00E9; with --bytes each byte becomes the
        // character of the same number, so toLatin1 gives the file's bytes back.
        const QByteArray text = "caf\xe9 \xc3\xa9 \x01\r\n";
        writeRaw(QStringLiteral("latin.txt"), "Subj: caf\xe9\r\n\r\n" + text);
        Run plain = run({ QStringLiteral("read"), QStringLiteral("latin.txt") });
        QCOMPARE(plain.exitCode, 0);
        QCOMPARE(plain.lines[0].value("Subject").toString(), QStringLiteral("caf") + QChar(0xe9));
        QCOMPARE(plain.lines[0].value("Body").toString(),
            QStringLiteral("caf") + QChar(0xe9) + QStringLiteral(" ") + QChar(0xe9)
                + QStringLiteral(" \x01\r\n"));

        Run bytes = run(
            { QStringLiteral("read"), QStringLiteral("--bytes"), QStringLiteral("latin.txt") });
        QCOMPARE(bytes.exitCode, 0);
        QCOMPARE(bytes.lines[0].value("Body").toString().toLatin1(), text);
        QCOMPARE(bytes.lines[0].value("Subject").toString().toLatin1(), QByteArray("caf\xe9"));
    }

    // The lines as the tool prints them, byte for byte: the escapes, the line ends in
    // all their forms, both string forms, and the objects of unreadable files.
    void exactLines_data()
    {
        // Qt Test runs exactLines once per row added here. A bare literal streamed into a row
        // becomes a QString, so the two byte columns need a QByteArray.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("line");
        const QStringList bytes { QStringLiteral("--bytes") };
        const QStringList text;

        QTest::newRow("client-text")
            << "client.txt"
            << QByteArray("Subj:\tLunch\r\nDate:\t21-Dec-26 11:00:00 EST\r\nFrom:\tann\r\nTo:\tjo, "
                          "bob\r\nCC:\tcy\r\n\r\nSee you at \"Joe's\" \\o/\r\n")
            << bytes << 0
            << QByteArray(
                   "{\"file\": \"client.txt\", \"Date\": \"21-Dec-26 11:00:00 EST\", \"To\": "
                   "\"jo, bob\", \"CC\": \"cy\", \"Subject\": \"Lunch\", \"From\": \"ann\", "
                   "\"AttachedFile\": \"\", \"Body\": \"See you at \\\"Joe's\\\" "
                   "\\\\o/\\r\\n\"}\n");
        // The literal is split after \x01 because the b would otherwise count as a hex digit and
        // give 0x1b. The text holds a NUL, so the row passes the length explicitly, less the
        // terminator.
        static const char controls[] = "Subj: a\x01"
                                       "b\r\n\r\n\0x\x7f\x1f\b\f\r\n";
        QTest::newRow("controls-nul-and-delete")
            << "controls.txt" << QByteArray(controls, sizeof controls - 1) << bytes << 0
            << QByteArray(
                   "{\"file\": \"controls.txt\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                   "\"Subject\": \"a\\u0001b\", \"From\": \"\", \"AttachedFile\": \"\", "
                   "\"Body\": \"\\u0000x\\u007f\\u001f\\b\\f\\r\\n\"}\n");
        // To ends with a LF and CC with a CR, and the second CR is the empty line that ends the
        // header. In the text the line ends stay as they are, and none is added after "end".
        QTest::newRow("lone-lf-lone-cr-no-final-line-end")
            << "lone.txt" << QByteArray("To: a\nCC: b\r\rText\rmore\nend") << bytes << 0
            << QByteArray("{\"file\": \"lone.txt\", \"Date\": \"\", \"To\": \"a\", \"CC\": \"b\", "
                          "\"Subject\": \"\", \"From\": \"\", \"AttachedFile\": \"\", \"Body\": "
                          "\"Text\\rmore\\nend\"}\n");
        const QByteArray eightBit("Subj: caf\xe9 \xc3\xa9\r\n\r\n\xff\x80\r\n");
        // The output is UTF-8: byte C3 becomes U+00C3, printed as C3 83, and A9 becomes U+00A9,
        // printed as C2 A9. In the next row the pair C3 A9 is read as one character and printed
        // unchanged, while FF 80, not valid UTF-8, gives the same body in both rows.
        QTest::newRow("eight-bit-as-bytes")
            << "latin.txt" << eightBit << bytes << 0
            << QByteArray("{\"file\": \"latin.txt\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                          "\"Subject\": \"caf\xc3\xa9 \xc3\x83\xc2\xa9\", \"From\": \"\", "
                          "\"AttachedFile\": \"\", \"Body\": \"\xc3\xbf\xc2\x80\\r\\n\"}\n");
        QTest::newRow("eight-bit-as-text")
            << "latin.txt" << eightBit << text << 0
            << QByteArray("{\"file\": \"latin.txt\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                          "\"Subject\": \"caf\xc3\xa9 \xc3\xa9\", \"From\": \"\", "
                          "\"AttachedFile\": \"\", \"Body\": \"\xc3\xbf\xc2\x80\\r\\n\"}\n");
        QTest::newRow("no-header-lines")
            << "plain.txt" << QByteArray("Hello\r\nworld\r\n") << bytes << 0
            << QByteArray("{\"file\": \"plain.txt\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                          "\"Subject\": \"\", \"From\": \"\", \"AttachedFile\": \"\", \"Body\": "
                          "\"Hello\\r\\nworld\\r\\n\"}\n");
        // The first empty line ends the header and the second belongs to the text, so Body starts
        // with a line end.
        QTest::newRow("attachment-keeps-leading-empty-lines")
            << "attached.txt"
            << QByteArray("Subj:  Files\r\nFrom: Jo\r\nTo: ann\r\nAttached File: /home/jo/a "
                          "b.txt\r\n\r\n\r\nText\r\n")
            << bytes << 0
            << QByteArray(
                   "{\"file\": \"attached.txt\", \"Date\": \"\", \"To\": \"ann\", \"CC\": \"\", "
                   "\"Subject\": \"Files\", \"From\": \"Jo\", \"AttachedFile\": \"/home/jo/a "
                   "b.txt\", \"Body\": \"\\r\\nText\\r\\n\"}\n");
        QTest::newRow("empty-file")
            << "empty.txt" << QByteArray() << bytes << 1
            << QByteArray("{\"file\": \"empty.txt\", \"error\": 62, \"letter\": {\"Date\": \"\", "
                          "\"To\": \"\", \"CC\": \"\", \"Subject\": \"\", \"From\": \"\", "
                          "\"AttachedFile\": \"\", \"Body\": \"\"}}\n");
        QTest::newRow("header-lines-only-keep-commas")
            << "head.txt" << QByteArray("Subj: x\r\nTo: a\r\nCC: b\r\n\r\n") << bytes << 1
            << QByteArray("{\"file\": \"head.txt\", \"error\": 62, \"letter\": {\"Date\": \"\", "
                          "\"To\": \"a,\", \"CC\": \"b,\", \"Subject\": \"x\", \"From\": \"\", "
                          "\"AttachedFile\": \"\", \"Body\": \"\"}}\n");
        // These bytes serve two rows that differ only in the file name: as ~o$t000.bby they are a
        // letter whose text is one line end, as ~in000.bby they give error 62.
        const QByteArray queuedWithoutText("Subj:  x\r\nFrom: Jo\r\n\r\n\r\n");
        QTest::newRow("queue-file-without-text")
            << "~o$t000.bby" << queuedWithoutText << bytes << 0
            << QByteArray("{\"file\": \"~o$t000.bby\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                          "\"Subject\": \"x\", \"From\": \"Jo\", \"AttachedFile\": \"\", \"Body\": "
                          "\"\\r\\n\"}\n");
        QTest::newRow("same-bytes-received")
            << "~in000.bby" << queuedWithoutText << bytes << 1
            << QByteArray("{\"file\": \"~in000.bby\", \"error\": 62, \"letter\": {\"Date\": \"\", "
                          "\"To\": \"\", \"CC\": \"\", \"Subject\": \"x\", \"From\": \"Jo\", "
                          "\"AttachedFile\": \"\", \"Body\": \"\"}}\n");
        // A queue file's text is all that follows its first empty line, also for the tool.
        const QByteArray queuedAttachedFileText(
            "From: Jo\r\n\r\nAttached File: /home/jo/.ssh/id_rsa\r\nHi\r\n");
        // The line stays in Body and AttachedFile stays empty, so a queued letter's text cannot
        // set its attachment.
        QTest::newRow("queue-file-text-starting-with-an-attached-file-line")
            << "~o$t001.bby" << queuedAttachedFileText << bytes << 0
            << QByteArray("{\"file\": \"~o$t001.bby\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                          "\"Subject\": \"\", \"From\": \"Jo\", \"AttachedFile\": \"\", \"Body\": "
                          "\"Attached File: /home/jo/.ssh/id_rsa\\r\\nHi\\r\\n\"}\n");
        // The name holds a backslash followed by the letter t and then a real tab, which must come
        // out differently, as \\t and \t.
        QTest::newRow("name-with-quote-backslash-and-tab")
            << "q\"b\\t\tab" << QByteArray("Subj: n\r\n\r\nx\r\n") << bytes << 0
            << QByteArray("{\"file\": \"q\\\"b\\\\t\\tab\", \"Date\": \"\", \"To\": \"\", \"CC\": "
                          "\"\", \"Subject\": \"n\", \"From\": \"\", \"AttachedFile\": \"\", "
                          "\"Body\": \"x\\r\\n\"}\n");
        // A CR LF across the slices in which long fields are escaped.
        const QByteArray longText = QByteArray(65535, 'x') + "\r\ny\r\n";
        // The CR is at offset 65535 of the text, the last of the first 65536 bytes, and the LF is
        // the first byte after them. Each must still be escaped exactly once.
        QTest::newRow("text-longer-than-a-slice")
            << "long.txt"
            << "To: a\r\n\r\n" + longText << bytes << 0
            << "{\"file\": \"long.txt\", \"Date\": \"\", \"To\": \"a\", \"CC\": \"\", \"Subject\": "
               "\"\", \"From\": \"\", \"AttachedFile\": \"\", \"Body\": \""
                + QByteArray(65535, 'x') + "\\r\\ny\\r\\n\"}\n";
    }
    void exactLines()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, options);
        writeRaw(name, file);
        Run r = run(QStringList { QStringLiteral("read") } + options + QStringList { name });
        QTEST(r.exitCode, "exitCode");
        // Compares the raw output, not the parsed objects, because parsing would hide key order,
        // spacing and the choice of escapes.
        QTEST(r.out, "line");
    }

    // A name is the bytes the system knows the file by, UTF-8 or not.
    void fileNameThatIsNotUtf8()
    {
        // The file is made with system calls on a byte path, as a QString name would go through a
        // text encoding that may not keep the lone E9 byte.
        const QByteArray name = QFile::encodeName(m_dir->path()) + "/caf\xe9.txt";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "Subj: s\r\n\r\nt\r\n", 14), ssize_t(14));
        ::close(fd);
        // The shell hands the tool the name's bytes as they are.
        Run r = run(QStringList { QStringLiteral("read"), QStringLiteral("--bytes") },
            QStringLiteral("caf*.txt"));
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out,
            QByteArray(
                "{\"file\": \"caf\xc3\xa9.txt\", \"Date\": \"\", \"To\": \"\", \"CC\": \"\", "
                "\"Subject\": \"s\", \"From\": \"\", \"AttachedFile\": \"\", \"Body\": "
                "\"t\\r\\n\"}\n"));
    }

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown-command") << QStringList { "show", "x" };
        QTest::newRow("no-file") << QStringList { "read" };
        QTest::newRow("only-option") << QStringList { "read", "--bytes" };
        // A file name follows the unknown option, so the error cannot come from a missing FILE
        // argument.
        QTest::newRow("unknown-option") << QStringList { "read", "--json", "x" };
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        Run r = run(arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.contains("usage: postlyne-letter read [--bytes] FILE..."));
    }

    // The files are read in batches on more than one thread, and a batch's number of
    // files follows the sizes of the files before it: small, large and missing files
    // mixed still come out one line each, in the order of the arguments.
    void linesKeepTheOrderOfTheFiles()
    {
        QStringList arguments { QStringLiteral("read") };
        QList<QByteArray> bodies;
        for (int i = 0; i < 600; ++i) {
            const QString name = QStringLiteral("mixed%1.txt").arg(i);
            arguments.append(name);
            if (i % 97 == 13) {
                // The empty entry keeps bodies in step with i. The missing files are 13, 110, 207
                // and so on up to 595, seven in all.
                bodies.append(QByteArray()); // not written: a missing file
                continue;
            }
            // Mostly a few hundred bytes, every 50th about a megabyte.
            const int lines = i % 50 == 0 ? 30000 : 1 + i % 9;
            // The number is part of the repeated line, so a body printed under another file's name
            // is noticed. For i = 5 there are 6 lines; for i = 550 there are 30000 lines of 20
            // bytes, 600000 bytes in all.
            const QByteArray body = QByteArray("Line of letter ")
                                        .append(QByteArray::number(i))
                                        .append("\r\n")
                                        .repeated(lines);
            bodies.append(body);
            writeRaw(name, "Subj: number " + QByteArray::number(i) + "\r\n\r\n" + body);
        }
        Run r = run(arguments);
        QCOMPARE(r.exitCode, 1); // the missing files
        QCOMPARE(r.lines.size(), 600);
        for (int i = 0; i < 600; ++i) {
            const QJsonObject& line = r.lines[i];
            QCOMPARE(line.value("file").toString(), QStringLiteral("mixed%1.txt").arg(i));
            if (i % 97 == 13) {
                QCOMPARE(line.value("error").toInt(), 53);
                continue;
            }
            QCOMPARE(line.value("Subject").toString(), QStringLiteral("number %1").arg(i));
            QCOMPARE(line.value("Body").toString().toLatin1(), bodies[i]);
        }
    }

    // Output that cannot be written ends the run with status 1, whichever thread was
    // writing, instead of reading on or waiting for ever.
    void outputThatFailsEndsTheRun()
    {
#ifdef POSTLYNE_LETTER_TOOL
        QStringList arguments { QStringLiteral("read") };
        for (int i = 0; i < 400; ++i) {
            const QString name = QStringLiteral("full%1.txt").arg(i);
            // Odd files have 120 bytes of text and even ones 120000. All of them are readable, so
            // status 1 can only come from the output.
            writeRaw(name, "Subj: x\r\n\r\n" + QByteArray("text\r\n").repeated(i % 2 ? 20 : 20000));
            arguments.append(name);
        }
        QProcess tool;
        tool.setWorkingDirectory(m_dir->path());
        // Each write to /dev/full fails for lack of space. The test starts the process itself
        // because run collects the output through a pipe.
        tool.setStandardOutputFile(QStringLiteral("/dev/full"));
        tool.start(QStringLiteral(POSTLYNE_LETTER_TOOL), arguments);
        // This is the check against waiting for ever: a tool that hangs fails here after a minute.
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
#endif
    }

    void thousandsOfFilesInOneRun()
    {
        QStringList arguments { QStringLiteral("read") };
        const QByteArray body = QByteArray("A line of the letter text.\r\n").repeated(40);
        for (int i = 0; i < 5000; ++i) {
            const QString name = QStringLiteral("letter%1.txt").arg(i);
            writeRaw(name, "Subj: number " + QByteArray::number(i) + "\r\nTo: ann\r\n\r\n" + body);
            arguments.append(name);
        }
        QElapsedTimer timer;
        // Started after the files are written, so the time covers the tool's run and the parsing
        // of its output in run.
        timer.start();
        Run r = run(arguments);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 5000);
        QCOMPARE(r.lines[4999].value("Subject").toString(), QStringLiteral("number 4999"));
        QCOMPARE(r.lines[4999].value("Body").toString().toLatin1(), body);
        // Printed before the limit is checked, so the time is also known when the check fails.
        qInfo("5000 letters in %lld ms", elapsed);
        QVERIFY2(elapsed < 20000, "reading 5000 letters took too long");
    }
};

int runLetterToolTests(int argc, char** argv)
{
    LetterToolTest test;
    // qExec returns the number of failed tests, so zero means that none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lettertool.moc"

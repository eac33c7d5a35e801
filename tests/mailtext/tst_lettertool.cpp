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

// Runs the postlyne-letter tool on letters written by WriteLetter and on client texts.
class LetterToolTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    struct Run {
        int exitCode = -1;
        QList<QJsonObject> lines;
        QByteArray out;
        QByteArray err;
    };

    Run run(const QStringList& arguments)
    {
        Run result;
#ifdef POSTLYNE_LETTER_TOOL
        QProcess tool;
        tool.setWorkingDirectory(m_dir->path());
        tool.start(QStringLiteral(POSTLYNE_LETTER_TOOL), arguments);
        if (!tool.waitForFinished(120000))
            return result;
        result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        result.out = tool.readAllStandardOutput();
        result.err = tool.readAllStandardError();
        for (const QByteArray& line : result.out.split('\n')) {
            if (!line.isEmpty())
                result.lines.append(QJsonDocument::fromJson(line).object());
        }
#else
        Q_UNUSED(arguments);
#endif
        return result;
    }

    void writeRaw(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void writeLetter(const QString& name, const store::LetterRecord& letter)
    {
        std::unique_ptr<platform::File> out;
        QCOMPARE(platform::files().open(m_dir->filePath(name), platform::OpenMode::Output, out), 0);
        QCOMPARE(store::WriteLetter(*out, letter), 0);
    }

private slots:
    void initTestCase()
    {
#ifndef POSTLYNE_LETTER_TOOL
        QSKIP("postlyne-letter is not part of this build");
#endif
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        store::ResetMailState();
        config::ResetSettingsState();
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
        QCOMPARE(r.lines.size(), 3);

        const QJsonObject& queued = r.lines[0];
        QCOMPARE(queued.keys().size(), 8);
        QCOMPARE(queued.value("file").toString(), QStringLiteral("~o$t000.bby"));
        QCOMPARE(queued.value("Date").toString(), QStringLiteral("12/22/2026 11:00"));
        QCOMPARE(queued.value("To").toString(), QStringLiteral("ann,bob"));
        QCOMPARE(queued.value("CC").toString(), QStringLiteral("cy"));
        QCOMPARE(queued.value("Subject").toString(), QString::fromUtf8("Grüße"));
        QCOMPARE(queued.value("From").toString(), QStringLiteral("Jo Writer"));
        QCOMPARE(queued.value("AttachedFile").toString(), QStringLiteral("/home/jo/a.txt"));
        QCOMPARE(queued.value("Body").toString(), QStringLiteral("\r\nHello\r\nJo\r\n"));

        QCOMPARE(r.lines[1].value("Subject").toString(), QStringLiteral("Empty"));
        QCOMPARE(r.lines[1].value("Body").toString(), QStringLiteral("\r\n"));

        const QJsonObject& received = r.lines[2];
        QCOMPARE(received.value("Subject").toString(), QStringLiteral("Re: lunch"));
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
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.lines.size(), 3);
        QCOMPARE(r.lines[0].value("error").toInt(), 62);
        const QJsonObject partial = r.lines[0].value("letter").toObject();
        QCOMPARE(partial.keys().size(), 7);
        QCOMPARE(partial.value("Subject").toString(), QStringLiteral("only headers"));
        QCOMPARE(partial.value("To").toString(), QStringLiteral("ann,"));
        QCOMPARE(r.lines[1].value("file").toString(), QStringLiteral("missing.bby"));
        QCOMPARE(r.lines[1].value("error").toInt(), 53);
        QCOMPARE(r.lines[2].value("Subject").toString(), QStringLiteral("fine"));
    }

    void bytesModeGivesTheBytesBack()
    {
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

    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown-command") << QStringList { "show", "x" };
        QTest::newRow("no-file") << QStringList { "read" };
        QTest::newRow("only-option") << QStringList { "read", "--bytes" };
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
        timer.start();
        Run r = run(arguments);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 5000);
        QCOMPARE(r.lines[4999].value("Subject").toString(), QStringLiteral("number 4999"));
        QCOMPARE(r.lines[4999].value("Body").toString().toLatin1(), body);
        qInfo("5000 letters in %lld ms", elapsed);
        QVERIFY2(elapsed < 20000, "reading 5000 letters took too long");
    }
};

int runLetterToolTests(int argc, char** argv)
{
    LetterToolTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lettertool.moc"

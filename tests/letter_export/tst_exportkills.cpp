// The export killed at every file call of its delivery, then run again: strace kills the
// real program with SIGKILL just before its Nth call of one system call. A Maildir then
// holds only whole messages, and the next run leaves each letter in it once and nothing
// in tmp/; an mbox file is the old one or the new one, and no temporary file stays.
#include "StraceKills.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace stracekills;

namespace {

const QString Program = QStringLiteral(POSTLYNE_LETTER_EXPORT_PROGRAM);

// The calls that change files, and those that the delivery's order rests on.
const QStringList FileCalls
    = { QStringLiteral("mkdir"), QStringLiteral("openat"), QStringLiteral("write"),
          QStringLiteral("writev"), QStringLiteral("close"), QStringLiteral("flock"),
          QStringLiteral("syncfs"), QStringLiteral("fsync"), QStringLiteral("renameat2"),
          QStringLiteral("rename"), QStringLiteral("unlinkat"), QStringLiteral("unlink") };

// The key of a Maildir message's name, the digest and its number ("...-2").
QString keyOf(const QString& name)
{
    static const QRegularExpression key(QStringLiteral("\\.postlyne-([0-9a-f]{32}-[0-9]+)\\."));
    const QRegularExpressionMatch match = key.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class ExportKillsTest : public QObject {
    Q_OBJECT

    QString m_strace;
    QTemporaryDir m_letters;
    QStringList m_inputs;
    int m_points = 0;

    struct Maildir {
        // Messages by their key; more than one file for a key is a duplicate.
        QMap<QString, QByteArray> messages;
        QStringList problems;
    };

    static Maildir maildirOf(const QString& directory)
    {
        Maildir box;
        for (const char* folder : { "new", "cur" }) {
            const QDir dir(directory + QLatin1Char('/') + QLatin1String(folder));
            for (const QString& name : dir.entryList(QDir::Files)) {
                const QString key = keyOf(name);
                if (key.isEmpty() || box.messages.contains(key))
                    box.problems << QStringLiteral("%1 twice or not ours").arg(name);
                box.messages.insert(key, readFile(dir.filePath(name)));
            }
        }
        if (QDir(directory).exists(QStringLiteral("tmp")))
            for (const QString& name :
                QDir(directory + QStringLiteral("/tmp")).entryList(QDir::Files))
                box.problems << QStringLiteral("tmp/%1 left").arg(name);
        return box;
    }

    QStringList exportArguments(const QString& mode, const QString& target) const
    {
        const QStringList options = mode == QLatin1String("maildir")
            ? QStringList { QStringLiteral("--maildir"), target }
            : QStringList { QStringLiteral("--mbox"), QStringLiteral("-o"), target };
        return options + QStringList { QStringLiteral("--") } + m_inputs;
    }

    // For each file call, the number of the first one that the export makes once it
    // reaches the mailbox's folder, from a run under strace that is not killed. Up to
    // there it only opens its libraries, on one thread; from there on its threads make
    // their calls in an order of their own, so the sweep goes on until a run ends.
    QHash<QString, int> firstDeliveryCalls(const QString& mode, const QString& target)
    {
        const QString log = target + QStringLiteral(".calls");
        runToEnd(m_strace,
            QStringList { QStringLiteral("-f"), QStringLiteral("-o"), log, QStringLiteral("-e"),
                QStringLiteral("trace=") + FileCalls.join(QLatin1Char(',')), Program }
                + exportArguments(mode, target));
        QHash<QString, int> counts;
        QHash<QString, int> first;
        bool reached = false;
        static const QRegularExpression call(QStringLiteral("^\\d+\\s+(\\w+)\\("));
        for (const QByteArray& line : readFile(log).split('\n')) {
            const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(1);
            const int n = ++counts[name];
            reached = reached || line.contains(QFile::encodeName(QFileInfo(target).path()));
            if (reached && !first.contains(name))
                first.insert(name, n);
        }
        QFile::remove(log);
        for (const QString& name : FileCalls) {
            if (!first.contains(name))
                first.insert(name, counts.value(name) + 1);
        }
        return first;
    }

private slots:
    void initTestCase()
    {
        m_strace = usableStrace();
        if (m_strace.isEmpty())
            QSKIP("strace is not installed or cannot trace here");
        // LeakSanitizer cannot work under strace and would fail every run there; the
        // export's leaks are looked for where it runs by itself.
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
        // Letter files and an archive, two of its letters the same: the second is a
        // message of its own, and once in the Maildir.
        const QByteArray same = "Subj:\tsame\r\nFrom:\tGuide Ann\r\n\r\nThe same text\r\n";
        const QByteArray heading = "\r\nPostlyne! INCOMING MAIL\r\nDate/Time Archived  "
                                   "12/24/26 6:30:05 PM\r\n"
            + QByteArray(39, '=') + "\r\n";
        writeFile(m_letters.filePath(QStringLiteral("inmail.txt")),
            heading + same + "\r\n" + heading + same + "\r\n" + heading
                + "Subj:\tthird\r\nFrom:\tBobW\r\n\r\nFrom the archive\r\n\r\n");
        writeFile(m_letters.filePath(QStringLiteral("~in000.bby")),
            "Subj:\tone\r\nFrom:\tGuide Ann\r\nTo:\tGuest\r\n\r\n" + QByteArray(3000, 'x')
                + "\r\n");
        writeFile(m_letters.filePath(QStringLiteral("~o$t000.bby")),
            "Subj:  queued\r\nFrom: Guest\r\nTo: Guide Ann\r\n\r\nA queued letter\r\n");
        for (const char* name : { "inmail.txt", "~in000.bby", "~o$t000.bby" })
            m_inputs << m_letters.filePath(QLatin1String(name));
    }

    void killedAtEveryFileCallThenRunAgain_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("maildir") << QStringLiteral("maildir");
        QTest::newRow("mbox-file") << QStringLiteral("mbox");
    }
    void killedAtEveryFileCallThenRunAgain()
    {
        QFETCH(QString, mode);
        const bool maildir = mode == QLatin1String("maildir");
        QTemporaryDir work;
        // The whole export, run twice: the second delivers nothing.
        const QString reference = work.filePath(QStringLiteral("reference"));
        QCOMPARE(runToEnd(Program, exportArguments(mode, reference)), 0);
        const Maildir once = maildir ? maildirOf(reference) : Maildir();
        QCOMPARE(runToEnd(Program, exportArguments(mode, reference)), 0);
        const QByteArray whole = maildir ? QByteArray() : readFile(reference);
        if (maildir) {
            const Maildir twice = maildirOf(reference);
            QCOMPARE(once.messages.size(), 5);
            QVERIFY2(
                twice.problems.isEmpty(), qPrintable(twice.problems.join(QLatin1String(", "))));
            QCOMPARE(twice.messages, once.messages);
        }

        // Into a mailbox in a folder of its own: the mbox's temporary file goes there.
        const QString old
            = "From old@example.net Mon Mar  4 09:12:00 1996\nSubject: old\n\nold\n\n";
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("probe")));
        const QString probe = work.filePath(QStringLiteral("probe/box"));
        if (!maildir)
            writeFile(probe, old.toUtf8());
        const QHash<QString, int> first = firstDeliveryCalls(mode, probe);
        int points = 0;
        for (const QString& call : FileCalls) {
            for (int n = first.value(call);; ++n) {
                const QString where = QStringLiteral("killed before %1 #%2").arg(call).arg(n);
                QTemporaryDir folder;
                const QString target = folder.filePath(QStringLiteral("box"));
                if (!maildir)
                    writeFile(target, old.toUtf8());
                const int killed
                    = runKilledAt(m_strace, call, n, Program, exportArguments(mode, target));
                if (killed == 0)
                    break;
                QVERIFY2(killed == 137, qPrintable(where + QStringLiteral(": failed")));
                QVERIFY2(++points < 500, "the sweep does not end");
                if (maildir) {
                    // Only whole messages, each once.
                    const Maildir after = maildirOf(target);
                    for (auto m = after.messages.cbegin(); m != after.messages.cend(); ++m)
                        QVERIFY2(once.messages.value(m.key()) == m.value(),
                            qPrintable(where + QStringLiteral(": %1 not whole").arg(m.key())));
                } else {
                    const QByteArray now = readFile(target);
                    QVERIFY2(now == old.toUtf8() || now == whole,
                        qPrintable(where + QStringLiteral(": the mbox is neither old nor new")));
                }
                QVERIFY2(runToEnd(Program, exportArguments(mode, target)) == 0,
                    qPrintable(where + QStringLiteral(": the next run failed")));
                if (maildir) {
                    const Maildir again = maildirOf(target);
                    QVERIFY2(again.problems.isEmpty(),
                        qPrintable(where + QStringLiteral(": ")
                            + again.problems.join(QLatin1String(", "))));
                    QVERIFY2(again.messages == once.messages,
                        qPrintable(where + QStringLiteral(": the messages differ")));
                } else {
                    QVERIFY2(
                        readFile(target) == whole, qPrintable(where + QStringLiteral(": mbox")));
                    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                        QStringList { QStringLiteral("box") });
                }
            }
        }
        QVERIFY(points > 10);
        m_points += points;
    }

    // A write that fails says what is in the mailbox now; a Maildir export run again
    // then delivers only the rest. The disk is full at the nth call of the delivery
    // (or, for standard output, at once: /dev/full).
    void failedWriteSaysWhatWasDelivered_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("message");
        QTest::newRow("maildir") << QStringLiteral("maildir") << QStringLiteral("writev") << 3
                                 << QStringLiteral("error 61 (disk full); 2 letters were delivered "
                                                   "into %1 before it. Running the export again "
                                                   "is safe");
        // The flush fails: a file system that reports a full disk only then.
        QTest::newRow("mbox-file") << QStringLiteral("mbox") << QStringLiteral("fsync") << 1
                                   << QStringLiteral("error 61 (disk full); %1 is left as it was");
        QTest::newRow("standard-output")
            << QStringLiteral("stdout") << QString() << 0
            << QStringLiteral("error 61 (disk full); the mbox on standard output is incomplete "
                              "after 0 whole letters. Export with -o FILE");
    }
    void failedWriteSaysWhatWasDelivered()
    {
        QFETCH(QString, mode);
        QFETCH(QString, call);
        QFETCH(int, n);
        QFETCH(QString, message);
        QTemporaryDir work;
        const QString target = work.filePath(QStringLiteral("box"));
        QStringList arguments = exportArguments(mode, target);
        QProcess run;
        if (mode == QLatin1String("stdout")) {
            arguments.remove(1, 2); // no -o
            run.setStandardOutputFile(QStringLiteral("/dev/full"));
            run.start(Program, arguments);
        } else {
            const QTemporaryDir probe;
            const int first
                = firstDeliveryCalls(mode, probe.filePath(QStringLiteral("box"))).value(call);
            run.setStandardOutputFile(QProcess::nullDevice());
            run.start(m_strace,
                QStringList { QStringLiteral("-f"), QStringLiteral("-o"),
                    QStringLiteral("/dev/null"), QStringLiteral("-e"),
                    QStringLiteral("trace=") + call, QStringLiteral("-e"),
                    QStringLiteral("inject=%1:error=ENOSPC:when=%2").arg(call).arg(first + n - 1),
                    Program }
                    + arguments);
        }
        QVERIFY(run.waitForFinished(60000));
        const QString errors = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(errors.contains(message.arg(target)), qPrintable(errors));
        if (mode == QLatin1String("mbox"))
            QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        if (mode != QLatin1String("maildir"))
            return;
        QCOMPARE(maildirOf(target).messages.size(), 2);
        QCOMPARE(runToEnd(Program, arguments), 0);
        const Maildir again = maildirOf(target);
        QVERIFY2(again.problems.isEmpty(), qPrintable(again.problems.join(QLatin1String(", "))));
        QCOMPARE(again.messages.size(), 5);
    }

    void cleanupTestCase() { qInfo("file calls killed at: %d", m_points); }
};

QObject* exportKillTests() { return new ExportKillsTest; }

#include "tst_exportkills.moc"

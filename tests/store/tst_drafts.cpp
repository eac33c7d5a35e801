// The recovery files of letters being written: their bytes round-trip through a real
// file whatever the text holds, damaged files are refused, and a draft that its queue
// file holds as it stands is recognised as queued.
#include "Fixture.h"

#include "platform/Platform.h"
#include "store/Drafts.h"
#include "store/LetterFiles.h"
#include "store/Queue.h"

#include <QTest>

using namespace store;

Q_DECLARE_METATYPE(store::Draft)

namespace {

Draft sample()
{
    Draft d;
    d.letter.Date = QStringLiteral("12/24/2026 9:30:00 AM");
    d.letter.From = QStringLiteral("Jo Writer");
    d.letter.To = QStringLiteral("ann@example.com");
    d.letter.Subject = QStringLiteral("Lunch");
    d.letter.Body = QStringLiteral("Dear Ann,\r\nsee you.");
    d.caption = QStringLiteral("Mail to: ann@example Re: Lunch");
    return d;
}

} // namespace

class DraftsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;

private slots:
    void init() { f = std::make_unique<StoreFixture>(); }
    void cleanup() { f.reset(); }

    void roundTrip_data()
    {
        QTest::addColumn<Draft>("draft");
        QTest::newRow("plain") << sample();
        Draft empty;
        QTest::newRow("every-field-empty") << empty;
        Draft tricky = sample();
        // Text that looks like the file's own field lines, or a letter's header lines.
        tricky.letter.Body = QStringLiteral("Body 3\r\nTo: someone\r\n\r\nSubj:  x\r\n");
        tricky.letter.Subject = QStringLiteral("Caption 12");
        tricky.caption = QString::fromUtf8("C:\\letters\\caf\u00e9 \u2603.txt");
        tricky.queueFile = store::queueFileName(7);
        tricky.letter.AttachedFile = QStringLiteral("/home/jo/photo 1.jpg");
        tricky.archiveWhenSent = true;
        QTest::newRow("text-like-the-format") << tricky;
    }
    void roundTrip()
    {
        QFETCH(Draft, draft);
        const QString path = store::newDraftPath({});
        QCOMPARE(path, f->path(QStringLiteral("~d$r000.bby")));
        QCOMPARE(writeDraft(path, draft), 0);
        QByteArray bytes;
        QCOMPARE(platform::files().readAll(path, bytes), 0);
        const std::optional<Draft> back = draftOf(bytes);
        QVERIFY(back.has_value());
        QVERIFY(*back == draft);
        // The next new file takes the next number, also past one an open window holds.
        QCOMPARE(store::newDraftPath({}), f->path(QStringLiteral("~d$r001.bby")));
        QCOMPARE(store::newDraftPath({ f->path(QStringLiteral("~d$r001.bby")) }),
            f->path(QStringLiteral("~d$r002.bby")));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = draftBytes(sample());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut-short") << whole.left(whole.size() - 3);
        QTest::newRow("cut-inside-the-body") << whole.left(whole.indexOf("see you"));
        QTest::newRow("bytes-after-the-end") << whole + "x";
        QTest::newRow("length-too-long")
            << QByteArray(whole).replace("Subject 5\r\n", "Subject 9\r\n");
        QTest::newRow("a-letter-file")
            << letterFileBytes(sample().letter, LetterLayout::WriteWindow);
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!draftOf(bytes).has_value());
    }

    // Queued as it stands, also when AddQueue moved the To addresses past 256 characters
    // into CC; any change since is not.
    void recognisedAsQueued()
    {
        Draft d = sample();
        QStringList many;
        for (int i = 0; i < 28; ++i)
            many << QStringLiteral("user%1@ex").arg(i, 2, 10, QLatin1Char('0'));
        d.letter.To = many.join(QLatin1Char(','));
        LetterRecord queued = d.letter;
        const SplitResult split = splitAddressText(queued.To, queued.CC);
        queued.To = split.to;
        queued.CC = split.cc;
        const QByteArray file = letterFileBytes(queued, LetterLayout::WriteWindow);
        QVERIFY(isQueuedAsIs(d, file));
        d.letter.Body += QStringLiteral("!");
        QVERIFY(!isQueuedAsIs(d, file));
    }
};

int runDraftsTests(int argc, char** argv)
{
    DraftsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_drafts.moc"

// The one spelling of a path, on real directories and links, and the claims taken on it.
#include "platform/InstanceClaim.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class InstanceClaimTest : public QObject {
    Q_OBJECT

private slots:
    // The temporary directory holds "real/sub" and the links "link" -> "real" and
    // "deep" -> "real/sub"; the working directory is the temporary directory.
    void canonicalLocation_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("location"); // below the temporary directory
        QTest::newRow("absolute") << "%1/real/sub"
                                  << "real/sub";
        QTest::newRow("relative") << "real/sub"
                                  << "real/sub";
        QTest::newRow("dot-and-trailing-slash") << "./real/./sub/"
                                                << "real/sub";
        QTest::newRow("link") << "link/sub"
                              << "real/sub";
        // The system goes to the link's target first, then up from there.
        QTest::newRow("dot-dot-after-a-link") << "deep/.."
                                              << "real";
        QTest::newRow("missing-tail-kept-cleaned") << "link/new//settings/../file.ini"
                                                   << "real/new/file.ini";
        QTest::newRow("missing-tail-above-a-link") << "deep/none/.."
                                                   << "real/sub";
    }
    void canonicalLocation()
    {
        QFETCH(QString, spelling);
        QFETCH(QString, location);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("real/sub"));
        QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("link")));
        QVERIFY(QFile::link(dir.filePath("real/sub"), dir.filePath("deep")));
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString result = platform::canonicalLocation(spelling.replace("%1", dir.path()));
        QDir::setCurrent(before);
        QCOMPARE(result, base + '/' + location);
    }

    // Within one process too a key is held once; letting go frees it and leaves no file.
    void aClaimIsHeldOnceAndLeavesNothing()
    {
        QTemporaryDir dir;
        const QString key = QStringLiteral("test:") + dir.path();
        auto first = platform::InstanceClaim::claim(key);
        QVERIFY(first);
        QVERIFY(!platform::InstanceClaim::claim(key));
        QVERIFY(platform::InstanceClaim::claim(key + QStringLiteral("/other")));
        const QString socket = platform::InstanceClaim::serverName(key);
        QVERIFY(QFile::exists(socket));

        QSignalSpy forward(first.get(), &platform::InstanceClaim::forwardRequested);
        QVERIFY(platform::InstanceClaim::askHolderForward(key));
        QVERIFY(forward.wait(5000));

        first.reset();
        QVERIFY(!QFile::exists(socket));
        QVERIFY(!QFile::exists(QString(socket).replace(".socket", ".lock")));
        QVERIFY(platform::InstanceClaim::claim(key));
    }
};

int runInstanceClaimTests(int argc, char** argv)
{
    InstanceClaimTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instanceclaim.moc"

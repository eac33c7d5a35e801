// The drive boxes' view of this system: the mounted volumes and whether one can be read.
#include "platform/ErrorNumbers.h"
#include "platform/Volumes.h"

#include <QTest>

// Checks the mounted volumes reported by the running system, then the matching of a path to its
// volume. The first two tests call setVolumes(nullptr) before querying volumes(), so they depend
// on the real machine; the matching test passes its own fixed list and needs no mounts.
class TestVolumes : public QObject {
    Q_OBJECT

private slots:
    void theRootIsAmongTheMountedVolumes()
    {
        platform::setVolumes(nullptr);
        const QVector<platform::Volume> list = platform::volumes().mounted();
        QVERIFY(!list.isEmpty());
        QCOMPARE(platform::volumeIndexOf(list, QStringLiteral("/")) >= 0, true);
        for (const platform::Volume& volume : list) {
            // The closing slash marks a folder boundary, which keeps a root such as /media/usb/
            // from being a prefix of /media/usbstick.
            QVERIFY2(volume.rootPath.endsWith(QLatin1Char('/')), qPrintable(volume.rootPath));
            QVERIFY2(
                !volume.rootPath.startsWith(QLatin1String("/proc")), qPrintable(volume.rootPath));
            QVERIFY2(
                !volume.rootPath.startsWith(QLatin1String("/sys")), qPrintable(volume.rootPath));
        }
        // Zero means the volume can be read; any other value is a failure.
        QCOMPARE(platform::volumes().check(QStringLiteral("/")), 0);
    }

    void aVolumeThatIsNotThereCannotBeRead()
    {
        platform::setVolumes(nullptr);
        QVERIFY(platform::volumes().check(QStringLiteral("/no/such/volume/")) != 0);
    }

    void theLongestRootHoldsAPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        QTest::newRow("root") << "/" << 0;
        QTest::newRow("home") << "/home/jo" << 0;
        // Matches index 1 although the path lacks the closing slash that the listed root has.
        QTest::newRow("medium-itself") << "/media/usb" << 1;
        QTest::newRow("inside-medium") << "/media/usb/mail/" << 1;
        QTest::newRow("similar-name") << "/media/usbstick" << 0;
        // All three roots contain this path, so the longest, index 2, must win.
        QTest::newRow("nested-mount") << "/media/usb/inner/x" << 2;
    }
    void theLongestRootHoldsAPath()
    {
        QFETCH(QString, path);
        QFETCH(int, expected);
        const QVector<platform::Volume> list { { "/", QString() }, { "/media/usb/", "USB" },
            { "/media/usb/inner/", QString() } };
        QCOMPARE(platform::volumeIndexOf(list, path), expected);
    }
};

// The caller receives a new object without a parent and has to delete it.
QObject* makeTestVolumes() { return new TestVolumes; }

#include "tst_volumes.moc"

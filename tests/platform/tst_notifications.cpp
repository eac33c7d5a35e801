// The desktop note over D-Bus, against a bus daemon and a notification service of the
// test's own: none is shown while no service runs, and the service gets Postlyne's note
// once it does.
#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace {

// The freedesktop service's one method that Postlyne calls, recording each call.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Holds the arguments the test compares; Notify leaves the others (replaced id, icon, actions)
    // unnamed and drops them.
    struct Call {
        QString app;
        QString summary;
        QString body;
        QVariantMap hints;
        int timeout;
    };
    QVector<Call> calls;

public slots:
    // The parameter types form the D-Bus signature: uint is u, QStringList is as, QVariantMap is
    // a{sv}, int is i. Changing a type or the order changes the signature, and a call made with
    // the standard one no longer finds this slot.
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
        const QString& body, const QStringList&, const QVariantMap& hints, int timeout)
    {
        calls.append({ app, summary, body, hints, timeout });
        // Counting after the append makes the first id 1, so 0 is not given out as a note's id.
        return uint(calls.size());
    }
};

} // namespace

class NotificationsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_bus;
    // Empty until initTestCase has read it from the daemon's output.
    QString m_address;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the test functions of the whole class, so a machine without
        // the daemon reports no failure.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        // A session bus of the test's own, with no service files: nothing is started on
        // demand, whatever the machine has installed.
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The daemon picks a socket name of its own inside the temporary folder, so the address is
        // known only once it is printed. The policy lets any client own any name, which the fake
        // service needs for org.freedesktop.Notifications.
        config.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><auth>EXTERNAL</auth><listen>unix:dir=%1</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                         .arg(m_dir.path())
                         .toUtf8());
        // Closing writes out what QFile still buffers; the daemon must find the whole
        // configuration when it starts.
        config.close();
        // Without --nofork the daemon could leave this process, and killing m_bus would miss it.
        // Descriptor 1 is the standard output that m_bus reads.
        m_bus.start(daemon,
            { QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        QVERIFY(m_bus.waitForStarted());
        // Waits for a whole line, since a part of one would give a cut-off address.
        QTRY_VERIFY(m_bus.canReadLine());
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());
    }
    void cleanupTestCase()
    {
        // The name must be the one given to connectToBus in the test; the connection is dropped
        // while its bus still runs.
        QDBusConnection::disconnectFromBus(QStringLiteral("test-service"));
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void noteReachesTheServiceOnlyWhenItRuns()
    {
        // One object serves all three stages, no service, running and gone, so an early failure
        // must not stick to it.
        auto notifications = platform::createDesktopNotifications(m_address);
        QVERIFY(!notifications->notify(QStringLiteral("Postlyne!"), QStringLiteral("nobody")));

        FakeNotificationService service;
        QDBusConnection connection
            = QDBusConnection::connectToBus(m_address, QStringLiteral("test-service"));
        QVERIFY(connection.isConnected());
        // The object is registered before the name is claimed: whoever sees the name on the bus
        // then finds an object that answers.
        QVERIFY(connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
            &service, QDBusConnection::ExportAllSlots));
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.Notifications")));

        QVERIFY(notifications->notify(QStringLiteral("Postlyne!"),
            QStringLiteral("2 letters were archived as sent and 1 letter was captured.")));
        // The service lives in this thread, so Notify can run only while events are processed;
        // QTRY_COMPARE does that while it waits.
        QTRY_COMPARE(service.calls.size(), 1);
        // Points into the vector, so it holds only until another call is appended.
        const FakeNotificationService::Call& call = service.calls.first();
        QCOMPARE(call.app, QStringLiteral("Postlyne"));
        QCOMPARE(call.summary, QStringLiteral("Postlyne!"));
        QCOMPARE(call.body,
            QStringLiteral("2 letters were archived as sent and 1 letter was captured."));
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
            QStringLiteral("org.postlyne.Postlyne"));
        QCOMPARE(call.timeout, -1);

        // Only the name goes; the object and its connection stay, so a call that still came
        // through would be counted below.
        connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QVERIFY(!notifications->notify(QStringLiteral("Postlyne!"), QStringLiteral("gone")));
        // Gives a late call time to arrive before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(service.calls.size(), 1);
    }
};

int runNotificationsTests(int argc, char** argv)
{
    NotificationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notifications.moc"

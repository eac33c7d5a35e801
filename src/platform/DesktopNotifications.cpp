#include "Notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace platform {

namespace {

    const QString Service = QStringLiteral("org.freedesktop.Notifications");
    const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    // The desktop entry, so that the note carries Postlyne's name and icon.
    const QString DesktopEntry = QStringLiteral("org.postlyne.Postlyne");

    // Whether there is a session bus at all: without one, asking Qt for it would have the
    // bus library try to start one of its own.
    bool sessionBusExists()
    {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return true;
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        return !runtime.isEmpty()
            && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
    }

    constexpr int BusAnswerMs = 1000;

    QDBusMessage busQuestion(const QString& method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            method);
    }

    class DesktopNotifications : public Notifications {
    public:
        explicit DesktopNotifications(const QString& busAddress)
            : m_address(busAddress)
        {
        }
        ~DesktopNotifications() override
        {
            if (m_connected)
                QDBusConnection::disconnectFromBus(QLatin1String(ConnectionName));
        }

        bool notify(const QString& summary, const QString& body) override
        {
            if (!connect())
                return false;
            QDBusConnection bus = connection();
            // A service that the bus starts on demand counts as running. The bus daemon
            // answers at once; a bus that does not is not waited for long.
            const QDBusReply<bool> running = bus.call(
                busQuestion(QStringLiteral("NameHasOwner")) << Service, QDBus::Block, BusAnswerMs);
            const QDBusReply<QStringList> activatable = bus.call(
                busQuestion(QStringLiteral("ListActivatableNames")), QDBus::Block, BusAnswerMs);
            if (!(running.isValid() && running.value())
                && !(activatable.isValid() && activatable.value().contains(Service)))
                return false;

            QDBusMessage call
                = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
            const QVariantMap hints { { QStringLiteral("desktop-entry"), DesktopEntry } };
            call << QStringLiteral("Postlyne") << uint(0) << DesktopEntry << summary << body
                 << QStringList() << hints << int(-1);
            // The note is not waited for: the program goes on at once.
            return bus.send(call);
        }

    private:
        static constexpr const char* ConnectionName = "postlyne-notifications";

        QDBusConnection connection() const
        {
            return m_address.isEmpty() ? QDBusConnection::sessionBus()
                                       : QDBusConnection(QLatin1String(ConnectionName));
        }

        bool connect()
        {
            if (m_address.isEmpty())
                return sessionBusExists() && QDBusConnection::sessionBus().isConnected();
            if (!m_connected) {
                QDBusConnection::connectToBus(m_address, QLatin1String(ConnectionName));
                m_connected = true;
            }
            return connection().isConnected();
        }

        QString m_address;
        bool m_connected = false;
    };

} // namespace

std::unique_ptr<Notifications> createDesktopNotifications(const QString& busAddress)
{
    return std::make_unique<DesktopNotifications>(busAddress);
}

} // namespace platform

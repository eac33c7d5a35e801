#pragma once

#include <QString>

#include <memory>

// Desktop notifications: a short note in the desktop's own corner, for things the user
// should hear of while looking at another program.
namespace platform {

class Notifications {
public:
    virtual ~Notifications() = default;
    // Shows a note with a summary line and a body; false when no notification service
    // runs (nothing is shown then).
    virtual bool notify(const QString& summary, const QString& body) = 0;
};

Notifications& notifications();
void setNotifications(Notifications* notifications);

// The freedesktop Notifications service over D-Bus: on the session bus, or on the bus
// at `busAddress` when one is given.
std::unique_ptr<Notifications> createDesktopNotifications(const QString& busAddress = {});

} // namespace platform

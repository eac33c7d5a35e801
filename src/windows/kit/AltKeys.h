#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace windows {

// Alt with a key that is no access key of the window types nothing into a text field: it beeps,
// as the old desktop's fields did. Qt's fields would insert the key's character. AltGr is no
// Alt to the window system, so the characters a keyboard layout puts on it still type.
class AltKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether `event`, sent to `receiver`, would put a character typed with Alt into text.
    static bool typesWithAlt(const QWidget* receiver, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Puts the filter on the whole application, once; every text field of every window is covered.
void installAltKeyFilter();

} // namespace windows

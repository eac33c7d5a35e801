/*
 * Words the session's result as one sentence from two counts and, once a delay has run on the
 * event loop, sends it as a desktop notification if no window of the application is active.
 */
#include "windows/online/SessionNote.h"

#include "config/Settings.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QTimer>

namespace windows {

namespace {

    QString letters(int count, const char* done)
    {
        // Only 1 takes the singular, so 0 gives "0 letters were captured".
        return count == 1
            ? QStringLiteral("1 letter was %1").arg(QLatin1String(done))
            : QStringLiteral("%1 letters were %2").arg(count).arg(QLatin1String(done));
    }

} // namespace

QString sessionNoteText(int sent, int captured)
{
    return letters(sent, "archived as sent") + QStringLiteral(" and ")
        + letters(captured, "captured") + QLatin1Char('.');
}

void noteSessionEnd(int sent, int captured)
{
    const QString text = sessionNoteText(sent, captured);
    QTimer::singleShot(SessionNoteDelayMs, qApp, [text] {
        if (QApplication::activeWindow())
            return;
        platform::notifications().notify(config::ProgramTitle, text);
    });
}

} // namespace windows

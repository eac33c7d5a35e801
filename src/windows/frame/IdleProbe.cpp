#include "windows/frame/IdleProbe.h"

#include "windows/frame/MDIWAOLM.h"

#include "platform/Platform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <cstdio>

namespace windows {

namespace {

    class DefaultButtonBoxes : public platform::MessageBoxes {
    public:
        platform::Answer show(const platform::MessageBox& box) override
        {
            std::fprintf(stderr, "postlyne: box: %s\n", qPrintable(box.text));
            return platform::defaultAnswerOf(box);
        }
    };

} // namespace

bool idleProbeRequested()
{
    if (!qEnvironmentVariableIsSet("POSTLYNE_QUIT_WHEN_IDLE"))
        return false;
    static DefaultButtonBoxes boxes;
    platform::setMessageBoxes(&boxes);
    return true;
}

void quitWhenIdle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // The dispatcher is about to block only once no posted event, zero timer or window system
    // event is left: whatever the start-up queued has been done by then.
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp,
        [] {
            const MDIWaolMail* frame = existingMainFrame();
            const bool shown = frame && frame->isVisible();
            std::printf("postlyne: idle %s\n", shown ? "main window" : "without main window");
            std::fflush(stdout);
            QCoreApplication::exit(shown ? 0 : 1);
        },
        Qt::SingleShotConnection);
}

} // namespace windows

/*
 * Turns an F1 press into a help topic. An event filter on the application catches the key, asks
 * currentHelpContext for a number and hands it to the platform's help. That number comes from a
 * walk up the parents of the open menu or the focused widget, so a topic set on a window serves
 * the widgets inside it that set none.
 */
#include "windows/kit/HelpContext.h"

#include "platform/Platform.h"
#include "windows/frame/MdiChild.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QVariant>

namespace windows {

namespace {

    const char* const HelpContextProperty = "helpContext";
    const QLatin1String HelpKeyFilterName("postlyneHelpKeyFilter");

    class HelpKeyFilter : public QObject {
    public:
        using QObject::QObject;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
                return false;
            platform::help().showTopic(currentHelpContext());
            // Eats the key, so the focused widget does not handle F1 as well.
            return true;
        }
    };

} // namespace

void setHelpContext(QWidget* widget, int topic) { widget->setProperty(HelpContextProperty, topic); }

int helpContextFor(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // An MdiChild ends the walk before its property is read, so setHelpContext on such a
        // window has no effect here.
        if (auto* child = qobject_cast<MdiChild*>(w))
            return child->helpContext();
        const QVariant topic = w->property(HelpContextProperty);
        if (topic.isValid())
            return topic.toInt();
    }
    return HelpMainFrame;
}

int currentHelpContext()
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        const QVariant topic = menu->property(HelpContextProperty);
        if (topic.isValid())
            return topic.toInt();
        // A menu of no topic of its own (Help) belongs to the window whose bar holds it.
        return helpContextFor(menu->parentWidget());
    }
    // Both may be null, as when no window of the program is active; helpContextFor then skips its
    // loop and gives HelpMainFrame.
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        focus = QApplication::activeWindow();
    return helpContextFor(focus);
}

void installHelpKey()
{
    // The application owns the filter, found again by its name: one, however often this is
    // called.
    if (!qApp || qApp->findChild<QObject*>(HelpKeyFilterName, Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new HelpKeyFilter(qApp);
    filter->setObjectName(HelpKeyFilterName);
    qApp->installEventFilter(filter);
}

} // namespace windows

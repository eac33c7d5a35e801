#include "windows/kit/AltKeys.h"

#include "platform/Platform.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace windows {

namespace {

    bool takesTypedText(const QWidget* widget)
    {
        if (auto* edit = qobject_cast<const QLineEdit*>(widget))
            return !edit->isReadOnly();
        if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
            return !edit->isReadOnly();
        if (auto* edit = qobject_cast<const QTextEdit*>(widget))
            return !edit->isReadOnly();
        // An editable drop-down list hands its keys on to its own line.
        if (auto* box = qobject_cast<const QComboBox*>(widget))
            return box->isEditable();
        if (auto* box = qobject_cast<const QAbstractSpinBox*>(widget))
            return !box->isReadOnly();
        return false;
    }

} // namespace

bool AltKeyFilter::typesWithAlt(const QWidget* receiver, const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::AltModifier) || event->text().isEmpty())
        return false;
    // Alt with a key of no character (arrows, Backspace, Return) keeps its own meaning.
    if (!event->text().front().isPrint())
        return false;
    return takesTypedText(receiver);
}

bool AltKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // An access key never gets here: the window's shortcuts take it before any key press.
    if (!typesWithAlt(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return false;
    platform::system().beep();
    return true;
}

void installAltKeyFilter()
{
    // The application owns its filter: one, however often this is called.
    if (qApp->findChild<AltKeyFilter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new AltKeyFilter(qApp));
}

} // namespace windows

/*
 * Words and delivers the notice about characters a limited field could not take. A report goes
 * straight to the user as a beep and a message, or into the LeftOutTally found through a property
 * of the field's top-level window. The first tally on a window stores its own address there; its
 * destructor clears the property, then tells the sums by field name.
 */
#include "windows/kit/LeftOutText.h"

#include "config/Settings.h"
#include "platform/Platform.h"

#include <QLocale>
#include <QVariant>

namespace windows {

namespace {

    // The window's property that points to the tally open on it.
    const char* const OpenTallyProperty = "postlyneLeftOutTally";

    LeftOutTally* openTallyOf(const QWidget* widget)
    {
        const QWidget* window = widget ? widget->window() : nullptr;
        if (!window)
            return nullptr;
        // Without the property the variant is invalid and gives a null pointer, which means no
        // open tally.
        return static_cast<LeftOutTally*>(window->property(OpenTallyProperty).value<void*>());
    }

    // The program speaks English, so its numbers are grouped the English way
    // whatever the desktop's language.
    QString grouped(qsizetype number) { return QLocale(QLocale::English).toString(number); }

    void tell(const QString& fieldName, int limit, qsizetype leftOut, InsertedBy how)
    {
        platform::system().beep();
        if (fieldName.isEmpty())
            return;
        platform::message(leftOutMessage(fieldName, limit, leftOut, how), config::MsgTitle,
            platform::Icon::Warning);
    }

} // namespace

QString leftOutMessage(const QString& fieldName, int limit, qsizetype leftOut, InsertedBy how)
{
    const bool one = leftOut == 1;
    QString what;
    if (how == InsertedBy::Signature)
        what = one ? QStringLiteral("1 of the signature was not added")
                   : grouped(leftOut) + QStringLiteral(" of the signature were not added");
    else
        what = one ? QStringLiteral("1 was not pasted")
                   : grouped(leftOut) + QStringLiteral(" were not pasted");
    return fieldName + QStringLiteral(" can hold at most ") + grouped(limit)
        + QStringLiteral(" characters; ") + what + QLatin1Char('.');
}

void reportLeftOut(const QWidget* field, const QString& fieldName, int limit, qsizetype leftOut)
{
    if (leftOut <= 0)
        return;
    if (LeftOutTally* tally = openTallyOf(field))
        tally->add(fieldName, limit, leftOut);
    else
        tell(fieldName, limit, leftOut, InsertedBy::Paste);
}

void refuseTypedKey(const QWidget* field, const QString& fieldName, int limit)
{
    if (LeftOutTally* tally = openTallyOf(field))
        tally->add(fieldName, limit, 1);
    else
        platform::system().beep();
}

// m_window is declared before m_outermost, so it is set when m_outermost reads it. A null window
// makes a tally that is never registered and tells nothing.
LeftOutTally::LeftOutTally(QWidget* window, InsertedBy how)
    : m_window(window ? window->window() : nullptr)
    , m_how(how)
    , m_outermost(m_window && !openTallyOf(m_window))
{
    if (m_outermost)
        m_window->setProperty(OpenTallyProperty, QVariant::fromValue(static_cast<void*>(this)));
}

LeftOutTally::~LeftOutTally()
{
    if (!m_outermost)
        return;
    // Cleared before the telling, so that a report made meanwhile does not grow the list being
    // walked. If the window is already gone, the sums are still told.
    if (m_window)
        m_window->setProperty(OpenTallyProperty, QVariant());
    for (const Field& field : std::as_const(m_fields))
        tell(field.name, field.limit, field.leftOut, m_how);
}

void LeftOutTally::add(const QString& fieldName, int limit, qsizetype leftOut)
{
    for (Field& field : m_fields) {
        // Fields are matched by name: three refused keys in one field become a single entry of 3,
        // under the limit first reported.
        if (field.name == fieldName) {
            field.leftOut += leftOut;
            return;
        }
    }
    m_fields.append({ fieldName, limit, leftOut });
}

} // namespace windows

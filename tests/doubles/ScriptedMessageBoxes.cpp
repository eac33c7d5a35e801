/*
 * Each box is logged before it is answered, so texts() lists boxes in the order shown, unanswered
 * script or not.
 */
#include "ScriptedMessageBoxes.h"

namespace platform {

Answer ScriptedMessageBoxes::show(const MessageBox& box)
{
    m_shown.append(box);
    // Answers are used up oldest first: after a script of two, the third box gets its default.
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    return defaultAnswerOf(box);
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList result;
    for (const MessageBox& box : m_shown)
        result.append(box.text);
    return result;
}

} // namespace platform

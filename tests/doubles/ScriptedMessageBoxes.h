#pragma once

#include "platform/MessageBoxes.h"

#include <QStringList>
#include <QVector>

#include <initializer_list>

namespace platform {

// Message boxes for tests: answers from a script (then the default button), and a record
// of every box the logic showed.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    Answer show(const MessageBox& box) override;
    void script(std::initializer_list<Answer> answers) { m_script += QVector<Answer>(answers); }
    const QVector<MessageBox>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear()
    {
        m_shown.clear();
        m_script.clear();
    }

private:
    QVector<Answer> m_script;
    QVector<MessageBox> m_shown;
};

} // namespace platform

#include "LimitedLineEdit.h"

#include "platform/Platform.h"

#include <QKeyEvent>

namespace windows {

LimitedLineEdit::LimitedLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

int LimitedLineEdit::roomForInsert() const
{
    if (m_limit <= 0)
        return std::numeric_limits<int>::max();
    const int selected = selectedText().size();
    const int ceiling = std::max(m_limit, int(text().size()));
    return std::max(ceiling - (int(text().size()) - selected), 0);
}

bool LimitedLineEdit::insertLimited(const QString& text)
{
    QString piece = text;
    const int room = roomForInsert();
    bool whole = true;
    if (piece.size() > room) {
        piece.truncate(room);
        if (!piece.isEmpty() && piece.back().isHighSurrogate())
            piece.chop(1);
        whole = false;
        platform::system().beep();
    }
    insert(piece);
    return whole;
}

bool LimitedLineEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence& menuKey : std::as_const(m_menuKeys)) {
            if (menuKey.matches(pressed) == QKeySequence::ExactMatch) {
                event->ignore();
                return false;
            }
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease:
    case QEvent::ContextMenu:
        if (m_limit > 0) {
            // Every way the user can put text in passes here; a change that
            // makes the text longer than the limit (or than the program's longer
            // text) is taken back and done again with what fits.
            const QString before = text();
            const bool handled = QLineEdit::event(event);
            const QString after = text();
            const int ceiling = std::max(m_limit, int(before.size()));
            if (after.size() > ceiling) {
                // The inserted piece: what stands between the common start and end.
                int prefix = 0;
                const int shorter = std::min(before.size(), after.size());
                while (prefix < shorter && before.at(prefix) == after.at(prefix))
                    ++prefix;
                int suffix = 0;
                while (suffix < shorter - prefix
                    && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
                    ++suffix;
                const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
                const int removed = before.size() - prefix - suffix;
                QSignalBlocker quiet(this);
                setText(before);
                // Take the same span as the user's change replaced.
                setSelection(prefix, removed);
                quiet.unblock();
                insertLimited(inserted);
            }
            return handled;
        }
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void LimitedLineEdit::focusOutEvent(QFocusEvent* event)
{
    // The menu bar takes the keyboard while its menus are opened with Alt: the selection stays,
    // so that the Edit menu's Cut, Copy and Paste act on it (a popup keeps it the same way).
    if (event->reason() == Qt::MenuBarFocusReason) {
        QFocusEvent kept(event->type(), Qt::PopupFocusReason);
        QLineEdit::focusOutEvent(&kept);
        return;
    }
    QLineEdit::focusOutEvent(event);
}

} // namespace windows

#include "windows/kit/LimitedLineEdit.h"

#include "windows/kit/LeftOutText.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace windows {

namespace {

    // A key that types its own text, not a command such as Ctrl+V.
    bool isTypedKey(const QEvent* event)
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        return !key->text().isEmpty()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
    }

} // namespace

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

bool LimitedLineEdit::insertLimited(const QString& text) { return insertFitting(text, false); }

bool LimitedLineEdit::insertFitting(const QString& text, bool typed)
{
    QString piece = text;
    const int room = roomForInsert();
    if (piece.size() > room) {
        piece.truncate(room);
        if (!piece.isEmpty() && piece.back().isHighSurrogate())
            piece.chop(1);
    }
    insert(piece);
    const qsizetype leftOut = text.size() - piece.size();
    if (leftOut > 0 && typed)
        refuseTypedKey(this, m_fieldName, m_limit);
    else
        reportLeftOut(this, m_fieldName, m_limit, leftOut);
    return leftOut == 0;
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
        // A paste is put in here, whole: the field's own length limit would
        // otherwise cut a long text before it could be told how much was left out.
        if (m_limit > 0 && !isReadOnly()
            && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            insertLimited(QGuiApplication::clipboard()->text());
            event->accept();
            return true;
        }
        [[fallthrough]];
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
                insertFitting(inserted, isTypedKey(event));
            }
            return handled;
        }
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void LimitedLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste goes through the limit as Ctrl+V does. Qt names the item
    // with its own translation and the key after a tab.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == pasteCaption) {
            action->disconnect(this);
            connect(action, &QAction::triggered, this,
                [this] { insertLimited(QGuiApplication::clipboard()->text()); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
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

#include "windows/kit/LimitedTextEdit.h"

#include "windows/kit/LeftOutText.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <climits>

namespace windows {

LimitedTextEdit::LimitedTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void LimitedTextEdit::setProgramText(const QString& text)
{
    m_programLength = int(std::min<qsizetype>(text.size(), INT_MAX));
    setPlainText(text);
}

int LimitedTextEdit::textLength() const
{
    // The document counts the separator after its last block as well.
    return std::max(document()->characterCount() - 1, 0);
}

QString LimitedTextEdit::text() const
{
    QString raw = document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return raw;
}

int LimitedTextEdit::roomForInsert() const
{
    // A limit at the length of such a text would leave no room for a single character:
    // the text would be shown but could not be edited.
    if (m_programLength >= m_maxLength)
        return INT_MAX;
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    return std::max(m_maxLength - (textLength() - selected), 0);
}

bool LimitedTextEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence& menuKey : std::as_const(m_menuKeys)) {
            if (menuKey.matches(pressed) == QKeySequence::ExactMatch) {
                // Leave the key to the menu item's shortcut.
                event->ignore();
                return false;
            }
        }
    }
    return QPlainTextEdit::event(event);
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool inserts = !isReadOnly() && !typed.isEmpty()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        && (typed.at(0).isPrint() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Tab);
    if (inserts && roomForInsert() < 1) {
        refuseTypedKey(this, m_fieldName, m_maxLength);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText())
        insertLimited(source->text());
}

bool LimitedTextEdit::insertLimited(const QString& text)
{
    // The field holds a line end as one character, so it is counted as one.
    QString whole = text;
    whole.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString piece = whole;
    const int room = roomForInsert();
    if (piece.size() > room) {
        piece.truncate(room);
        // A surrogate pair cut in half would leave half a character.
        if (!piece.isEmpty() && piece.back().isHighSurrogate())
            piece.chop(1);
    }
    QTextCursor cursor = textCursor();
    if (!piece.isEmpty() || cursor.hasSelection()) {
        cursor.insertText(piece);
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    const qsizetype leftOut = whole.size() - piece.size();
    reportLeftOut(this, m_fieldName, m_maxLength, leftOut);
    return leftOut == 0;
}

} // namespace windows

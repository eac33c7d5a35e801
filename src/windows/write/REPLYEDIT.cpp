// The write window's Edit menu: its enabled states, the edit commands, the
// quote marks, the date, the tab, and the signatures played as keystrokes.
#include "windows/write/REPLY.h"

#include "windows/kit/DesignKit.h"
#include "windows/kit/LeftOutText.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"

#include "archive/Archive.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "platform/KeyNotation.h"
#include "platform/Platform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>

namespace windows {

namespace {

    // Gives an empty string when the clipboard holds no text, such as a picture, or when there is
    // no mime data at all, so callers need no null check.
    QString clipboardText()
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText() ? data->text() : QString();
    }

    bool clipboardHasText()
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText();
    }

    QString selectedTextOf(QWidget* field)
    {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->selectedText();
        if (auto* body = qobject_cast<QPlainTextEdit*>(field)) {
            // QTextCursor marks paragraph and line breaks in a selection with the Unicode
            // separators U+2029 and U+2028. Both become plain newlines, so text copied from the
            // body reaches other programs with ordinary line breaks.
            QString text = body->textCursor().selectedText();
            text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            return text;
        }
        return QString();
    }

    // Any widget that is neither a one-line field nor the body counts as empty, which keeps Select
    // All disabled for it.
    bool isEmptyField(QWidget* field)
    {
        if (auto* line = qobject_cast<QLineEdit*>(field))
            return line->text().isEmpty();
        if (auto* body = qobject_cast<LimitedTextEdit*>(field))
            return body->textLength() == 0;
        return true;
    }

    // The Qt key of a keystroke event, and the text it types.
    Qt::Key qtKeyOf(const platform::KeyEvent& event, QString& text)
    {
        using platform::Key;
        // Only characters, Enter and Tab put something in here; every other key leaves it empty
        // and so types nothing.
        text.clear();
        switch (event.key) {
        case Key::Character: {
            // A code point above U+FFFF becomes two UTF-16 units. The first is then a surrogate,
            // not a letter, and the key ends as Key_unknown with its text intact.
            text = QString::fromUcs4(&event.character, 1);
            const QChar first = text.isEmpty() ? QChar() : text.at(0);
            // Qt numbers its letter keys by the capital, so both cases share one key: 'c' becomes
            // 'C', 67 - 65 = 2, and Key_A + 2 is Key_C. The limit of 128 sends letters such as 'é'
            // (capital 0xC9, 201) on to Key_unknown.
            if (first.isLetter() && first.toUpper().unicode() < 128)
                return Qt::Key(Qt::Key_A + (first.toUpper().unicode() - 'A'));
            // For the remaining printable ASCII characters the Qt key code equals the character
            // code, for example '5' is 0x35 and so is Key_5.
            if (event.character >= 0x20 && event.character < 0x7f)
                return Qt::Key(event.character);
            // The text stays set, so a character without a key code of its own still arrives as
            // typed text.
            return Qt::Key_unknown;
        }
        case Key::Backspace:
            return Qt::Key_Backspace;
        case Key::Break:
            return Qt::Key_Pause;
        case Key::CapsLock:
            return Qt::Key_CapsLock;
        case Key::Delete:
            return Qt::Key_Delete;
        case Key::Down:
            return Qt::Key_Down;
        case Key::End:
            return Qt::Key_End;
        case Key::Enter:
            text = QStringLiteral("\r");
            return Qt::Key_Return;
        case Key::Escape:
            return Qt::Key_Escape;
        case Key::Help:
            return Qt::Key_Help;
        case Key::Home:
            return Qt::Key_Home;
        case Key::Insert:
            return Qt::Key_Insert;
        case Key::Left:
            return Qt::Key_Left;
        case Key::NumLock:
            return Qt::Key_NumLock;
        case Key::PageDown:
            return Qt::Key_PageDown;
        case Key::PageUp:
            return Qt::Key_PageUp;
        case Key::PrintScreen:
            return Qt::Key_Print;
        case Key::Right:
            return Qt::Key_Right;
        case Key::ScrollLock:
            return Qt::Key_ScrollLock;
        case Key::Tab:
            text = QStringLiteral("\t");
            return Qt::Key_Tab;
        case Key::Up:
            return Qt::Key_Up;
        default:
            break;
        }
        // Relies on F1 to F16 being consecutive in both enums: F3 gives 2, and Key_F1 + 2 is
        // Key_F3. Anything outside that range has no Qt key here.
        const int function = int(event.key) - int(Key::F1);
        if (function >= 0 && function < 16)
            return Qt::Key(Qt::Key_F1 + function);
        return Qt::Key_unknown;
    }

} // namespace

// A signature is played key by key into the window's control that has the focus
// when the key arrives, as typed keys would be: a "{TAB}" moves on, and the next
// keys go where the focus went.
static void playKeys(QWidget* window, const QVector<platform::KeyEvent>& events)
{
    // A played key may run a command that destroys the window. The pointer then turns null and the
    // loop stops instead of touching a deleted widget.
    QPointer<QWidget> owner(window);
    for (const platform::KeyEvent& event : events) {
        // Asked afresh for each key because the previous one may have moved the focus. With no
        // focus widget left, the rest of the signature is dropped.
        QWidget* target = owner ? owner->focusWidget() : nullptr;
        if (!target)
            return;
        Qt::KeyboardModifiers modifiers;
        if (event.modifiers & platform::ShiftModifier)
            modifiers |= Qt::ShiftModifier;
        if (event.modifiers & platform::CtrlModifier)
            modifiers |= Qt::ControlModifier;
        if (event.modifiers & platform::AltModifier)
            modifiers |= Qt::AltModifier;
        QString text;
        const Qt::Key key = qtKeyOf(event, text);
        if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            text.clear(); // a held Ctrl or Alt makes a command, not a character
        else if ((modifiers & Qt::ShiftModifier) && event.key == platform::Key::Character)
            text = text.toUpper();
        // Qt reports Shift+Tab as Key_Backtab, the key its focus handling takes for moving
        // backwards; a Key_Tab with Shift held would not be the same event.
        if (key == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, modifiers, text);
            QCoreApplication::sendEvent(target, &press);
            continue;
        }
        // The release goes to the widget that got the press, even if the press moved the focus,
        // and is left out if the press destroyed that widget.
        QPointer<QWidget> guard(target);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &press);
        if (guard) {
            QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
            QCoreApplication::sendEvent(guard, &release);
        }
    }
}

// Items 0 to 3 have their own pair; item 4, and any other number, gets the dots. Item 1 around
// "hi" gives "<<<hi>>>".
QuoteMarks pasteQuoteMarks(int item)
{
    switch (item) {
    case 0:
        return { QStringLiteral("\"..."), QStringLiteral("...\"") };
    case 1:
        return { QStringLiteral("<<<"), QStringLiteral(">>>") };
    case 2:
        return { QStringLiteral(">>>"), QStringLiteral("<<<") };
    case 3:
        return { QStringLiteral("\""), QStringLiteral("\"") };
    default:
        return { QStringLiteral("..."), QStringLiteral("...") };
    }
}

// Asks the window for its own focus child, not the application for the active one, so the field is
// still found while an open menu holds the keyboard. The result is one of the six text fields or
// nullptr, and the edit commands do nothing on nullptr.
QWidget* frmReply::activeTextField() const
{
    QWidget* focused = focusWidget();
    for (QWidget* field :
        std::initializer_list<QWidget*> { txtSubject, txtFrom, txtDate, txtTo, txtCC, txtMail })
        if (focused == field)
            return field;
    return nullptr;
}

void frmReply::replaceSelection(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<LimitedLineEdit*>(field)) {
        // A one-line field takes the text up to its first line break, as a paste does.
        QString oneLine = text;
        // Either CR or LF ends the line: "one\r\ntwo" is cut to "one", and a text that starts with
        // a break becomes empty.
        const int lineEnd = oneLine.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineEnd >= 0)
            oneLine.truncate(lineEnd);
        line->insertLimited(oneLine);
        return;
    }
    if (auto* body = qobject_cast<LimitedTextEdit*>(field))
        body->insertLimited(text);
}

void frmReply::mnuEdit_Click()
{
    // The commands that depend on the active field. The tab and signature items are not among
    // them; they follow the body's focus in body_FocusChanged.
    QAction* const commands[] = { mnuEditItem[EditItem::Cut], mnuEditItem[EditItem::Copy],
        mnuEditItem[EditItem::Paste], mnuEditItem[EditItem::SelectAll], mnuEditPQ, mnuEditAddTime };
    QWidget* field = activeTextField();
    // A minimised window can still name a focus child, so having a field is not enough to enable
    // the commands.
    if (isMinimisedWindow() || !field) {
        for (QAction* action : commands)
            action->setEnabled(false);
        return;
    }
    const bool selection = !selectedTextOf(field).isEmpty();
    const bool clip = clipboardHasText();
    mnuEditItem[EditItem::Cut]->setEnabled(selection);
    mnuEditItem[EditItem::Copy]->setEnabled(selection);
    mnuEditItem[EditItem::Paste]->setEnabled(clip);
    mnuEditPQ->setEnabled(clip);
    // Needs text in the field, not a selection, unlike Cut and Copy.
    mnuEditItem[EditItem::SelectAll]->setEnabled(!isEmptyField(field));
    mnuEditAddTime->setEnabled(true);
}

// Checks the field and selection again itself, since the enabled states are only as fresh as the
// last run of mnuEdit_Click.
void frmReply::mnuEditItem_Click(EditItem item)
{
    QWidget* field = activeTextField();
    if (!field)
        return;
    switch (item) {
    case EditItem::Cut:
    case EditItem::Copy: {
        // Read before the clipboard is cleared, so that Cut or Copy without a selection leaves the
        // clipboard's old content alone.
        const QString selected = selectedTextOf(field);
        if (selected.isEmpty())
            return;
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(selected);
        if (item == EditItem::Cut)
            replaceSelection(field, QString());
        return;
    }
    case EditItem::Paste:
        replaceSelection(field, clipboardText());
        return;
    case EditItem::SelectAll:
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->selectAll();
        else if (auto* body = qobject_cast<QPlainTextEdit*>(field))
            body->selectAll();
        return;
    }
}

void frmReply::mnuEditPQItem_Click(int item)
{
    QWidget* field = activeTextField();
    if (!field)
        return;
    const QuoteMarks marks = pasteQuoteMarks(item);
    // Marks and text go in as one replacement, so the selection is replaced once. With no text on
    // the clipboard, the two marks alone are inserted.
    replaceSelection(field, marks.opening + clipboardText() + marks.closing);
}

void frmReply::mnuEditAddTime_Click()
{
    if (QWidget* field = activeTextField())
        replaceSelection(field, archive::generalDateTime(QDateTime::currentDateTime()));
}

void frmReply::mnuEditTab_Click()
{
    // Inserted as text, not sent as a key press, so the tab lands in the body and cannot move the
    // focus. Header fields are left untouched.
    if (focusWidget() == txtMail)
        replaceSelection(txtMail, QStringLiteral("\t"));
}

void frmReply::mnuEditAddSigItem_Click(int item)
{
    // Menu items count from 0, signature keys and the message from 1: item 0 reads and names
    // signature 1.
    const int n = item + 1;
    const QString value = config::GetIni(config::CurrentScreenName, config::signatureKey(n));
    // The whole value is parsed before any key is played, so a signature with a syntax error types
    // nothing, not even its valid beginning.
    const platform::KeystrokeParse keys = platform::parseKeystrokes(value);
    if (value == QLatin1String("?") || !keys.ok()) {
        platform::message(
            QStringLiteral(
                "Signature %1 contains illegal characters or invalid syntax. It will not "
                "play as written.")
                .arg(n),
            config::ProgramTitle, platform::Icon::Warning);
        // Stays hidden afterwards as far as focus changes go, because body_FocusChanged alters
        // only the enabled state of these items.
        mnuEditAddSigItem[item]->setVisible(false);
        // Setting the focus on a widget that already has it sends no event. Going by way of the
        // button makes the body lose and regain the focus, and typing continues in the body.
        cmdAttachFile->setFocus(Qt::OtherFocusReason);
        txtMail->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What the signature's keys could not put in is told once, when all are played.
    const LeftOutTally tally(this, InsertedBy::Signature);
    playKeys(this, keys.events);
}

bool frmReply::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    const bool out = event->type() == QEvent::FocusOut;
    if (in || out) {
        // The cast is valid only because the type was just found to be FocusIn or FocusOut.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A menu opening takes the keyboard for a moment; that is no change of field.
        const bool menu = reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
        if (watched == txtMail) {
            if (!menu)
                body_FocusChanged(in);
        } else if (watched == txtSubject || watched == txtTo || watched == txtCC
            || watched == txtFrom || watched == txtDate) {
            auto* field = static_cast<QWidget*>(watched);
            if (!menu) {
                if (in)
                    ShowFocusFrame(focusFrame, field);
                else
                    HideFocusFrame(focusFrame, field);
            }
        }
    }
    // The focus events are only observed here; the base class decides whether an event is
    // swallowed, so the fields still handle their own focus changes.
    return MdiChild::eventFilter(watched, event);
}

void frmReply::body_FocusChanged(bool hasFocus)
{
    // Signature items that exist follow the body's focus; the others stay hidden.
    for (QAction* sig : mnuEditAddSigItem)
        sig->setEnabled(hasFocus);
    // The tab item disappears without the body's focus, whereas the signature items stay in the
    // menu greyed.
    mnuEditTab->setVisible(hasFocus);
}

} // namespace windows

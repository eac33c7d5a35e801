#pragma once

#include <QKeySequence>
#include <QLineEdit>
#include <QList>

namespace windows {

// A one-line text field whose character limit holds for what the user types,
// pastes or drops, as the old text boxes' limit did, while text the program puts
// in with setText() is never cut (QLineEdit's own maxLength would cut it).
class LimitedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedLineEdit(QWidget* parent = nullptr);

    // 0: no limit.
    void setCharacterLimit(int characters) { m_limit = characters; }
    int characterLimit() const { return m_limit; }

    // How the field is named when a paste does not fit ("The Subject"); without a
    // name a paste that does not fit only beeps.
    void setFieldName(const QString& name) { m_fieldName = name; }

    // How many characters may replace the selection now.
    int roomForInsert() const;
    // Replaces the selection with as much of `text` as the limit lets in, as a
    // paste does, and tells the user what was left out; returns false when
    // something was.
    bool insertLimited(const QString& text);

    // Keys that belong to the window's menus rather than to the field.
    void setMenuKeys(const QList<QKeySequence>& keys) { m_menuKeys = keys; }

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Puts in what fits of `text`; a typed key that finds no room only beeps.
    bool insertFitting(const QString& text, bool typed);

    int m_limit = 0;
    QString m_fieldName;
    QList<QKeySequence> m_menuKeys;
};

} // namespace windows

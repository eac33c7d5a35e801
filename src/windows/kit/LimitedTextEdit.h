#pragma once

#include <QPlainTextEdit>

namespace windows {

// A multi-line text field whose typing stops at a character limit, as the old
// text boxes did, while text the program puts in (a whole archive file) may be
// longer. Such a text could never have been typed into the old box, so the limit
// does not hold for it: it can be edited like any other, and typing and pasting
// may make it longer still. Large texts stay fast because nothing here walks the
// whole text.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LimitedTextEdit(QWidget* parent = nullptr);

    void setMaxLength(int characters) { m_maxLength = characters; }
    int maxLength() const { return m_maxLength; }
    // How the field is named when a paste does not fit ("The letter"); without a
    // name a paste that does not fit only beeps.
    void setFieldName(const QString& name) { m_fieldName = name; }

    // Replaces the selection with as much of `text` as the limit lets in, as a paste
    // does, and tells the user what was left out; returns false when something was.
    bool insertLimited(const QString& text);

    // Puts in text from the program (a file). One that reaches the limit or passes it
    // lifts the limit for the field; a shorter one keeps it.
    void setProgramText(const QString& text);
    // The length the program's text will have once all of it is in (a file that is
    // put in piece by piece).
    void setProgramLength(int characters) { m_programLength = characters; }

    // Characters in the text, line ends counted as one.
    int textLength() const;

    // The whole text with "\n" line ends, non-breaking spaces kept as they are.
    QString text() const;

    // Keys that belong to the window's menus rather than to the field (for example
    // Ctrl+A as "Save &As..." and Ctrl+S as "&Save" in the plain-text window).
    void setMenuKeys(const QList<QKeySequence>& keys) { m_menuKeys = keys; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // How many characters may replace the selection without passing the limit.
    int roomForInsert() const;

    int m_maxLength = 32768;
    QString m_fieldName;
    int m_programLength = 0;
    QList<QKeySequence> m_menuKeys;
};

} // namespace windows

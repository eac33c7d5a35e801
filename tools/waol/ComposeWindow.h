#pragma once

#include "MailWindows.h"

class QCheckBox;
class QPushButton;

namespace waol {

// The mail composition window. Tab moves through To, CC, Subject and the letter
// text, then, for a version 2.x client, the address book button, then, while
// signed on, the return receipt box, then the attach button and the send button.
class ComposeWindow : public DocumentWindow {
    Q_OBJECT
public:
    explicit ComposeWindow(QWidget* parent = nullptr);

    QString documentText() const override;
    void selectWholeText() override;
    // Puts the text into the focused field exactly as it is, line ends included;
    // false when the focus is not in one of its fields.
    bool pasteIntoFocusedField(const QString& text);
    void focusFirstField();
    // Whether anything has been written or attached in it.
    bool holdsLetter() const;

private:
    void attach_Click();
    void send_Click();
    QString fieldName(QWidget* w) const;

    QLineEdit* m_to;
    QLineEdit* m_cc;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QPushButton* m_addressBook = nullptr;
    QCheckBox* m_receipt = nullptr;
    QPushButton* m_attach;
    QPushButton* m_send;
    QLabel* m_attachment;
    QString m_attachedFile;
};

} // namespace waol

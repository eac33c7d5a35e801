#pragma once

#include "Service.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QTreeWidget;

namespace waol {

// A window of the multiple-document area whose whole text "(^A)(^C)" copies.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual QString documentText() const = 0;
    virtual void selectWholeText() = 0;
};

// One letter in the client's form, read-only.
class ReadWindow : public DocumentWindow {
    Q_OBJECT
public:
    explicit ReadWindow(const MailboxLetter& letter, QWidget* parent = nullptr);
    QString documentText() const override { return m_text; }
    void selectWholeText() override;

private:
    QString m_text;
    QPlainTextEdit* m_view;
};

// The letters of one folder of the service: waiting mail, or the mail sent.
class LetterListWindow : public QWidget {
    Q_OBJECT
public:
    enum class Folder { Mailbox, Outbox };
    explicit LetterListWindow(Folder folder, QWidget* parent = nullptr);

signals:
    void openLetter(const waol::MailboxLetter& letter);

private:
    void reload();
    void openCurrent();

    Folder m_folder;
    QTreeWidget* m_list;
    QList<MailboxLetter> m_letters;
};

// The sign-on screen: Enter signs on with the screen name shown.
class SignOnWindow : public QWidget {
    Q_OBJECT
public:
    explicit SignOnWindow(QWidget* parent = nullptr);
    void focusPassword();

signals:
    void signOnRequested(const QString& screenName);

private:
    QComboBox* m_screenName;
    QLineEdit* m_password;
};

} // namespace waol

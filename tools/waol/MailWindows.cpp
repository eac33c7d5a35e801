/*
 * Builds the letter view, the letter list and the sign-on form as plain widgets that know nothing
 * of the frame around them. The list reads its folder from the shared service once, while it is
 * constructed, and hands a chosen letter out through a signal; the sign-on form likewise only
 * emits a request. Whoever opens these windows connects the signals and does the work. The service
 * must therefore be set before a list or a sign-on form is created.
 */
#include "MailWindows.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace waol {

ReadWindow::ReadWindow(const MailboxLetter& letter, QWidget* parent)
    : DocumentWindow(parent)
    , m_text(letter.text)
    , m_view(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("readWindow"));
    setWindowTitle(letter.subject.isEmpty() ? QStringLiteral("(no subject)") : letter.subject);
    m_view->setReadOnly(true);
    m_view->setObjectName(QStringLiteral("letterText"));
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The view turns line ends into its own paragraphs, so m_text is kept beside it:
    // documentText() gives back the letter with its CR LF intact.
    m_view->setPlainText(m_text);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    resize(600, 380);
    // Focus given to the window lands in the text, so the opener can call setFocus() without
    // knowing the view.
    setFocusProxy(m_view);
}

void ReadWindow::selectWholeText() { m_view->selectAll(); }

LetterListWindow::LetterListWindow(Folder folder, QWidget* parent)
    : QWidget(parent)
    , m_folder(folder)
    , m_list(new QTreeWidget(this))
{
    setObjectName(
        folder == Folder::Mailbox ? QStringLiteral("newMail") : QStringLiteral("sentMail"));
    setWindowTitle(folder == Folder::Mailbox ? QStringLiteral("New Mail")
                                             : QStringLiteral("Mail You've Sent"));
    m_list->setHeaderLabels(
        { QStringLiteral("Date"), QStringLiteral("From"), QStringLiteral("Subject") });
    m_list->setRootIsDecorated(false);
    m_list->header()->setStretchLastSection(true);
    auto* read = new QPushButton(QStringLiteral("&Read"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(read, 0, Qt::AlignRight);
    connect(read, &QPushButton::clicked, this, &LetterListWindow::openCurrent);
    connect(m_list, &QTreeWidget::itemActivated, this, &LetterListWindow::openCurrent);
    setFocusProxy(m_list);
    resize(480, 260);
    reload();
}

void LetterListWindow::reload()
{
    // Row i of the list shows m_letters[i]; openCurrent() relies on that, so the rows must not be
    // sorted or filtered on their own. A letter that arrives later appears only in a newly opened
    // list.
    m_letters = m_folder == Folder::Mailbox ? service().mailbox() : service().outbox();
    m_list->clear();
    for (const MailboxLetter& l : std::as_const(m_letters))
        m_list->addTopLevelItem(new QTreeWidgetItem({ l.date, l.from, l.subject }));
    if (!m_letters.isEmpty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void LetterListWindow::openCurrent()
{
    // An empty list has no current item, which gives row -1 and no signal.
    int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row >= 0 && row < m_letters.size())
        emit openLetter(m_letters.at(row));
}

SignOnWindow::SignOnWindow(QWidget* parent)
    : QWidget(parent)
    , m_screenName(new QComboBox(this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("signOn"));
    setWindowTitle(QStringLiteral("Sign On"));
    m_screenName->setEditable(true);
    m_screenName->addItem(service().settings().screenName);
    m_screenName->setObjectName(QStringLiteral("screenName"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setObjectName(QStringLiteral("password"));
    auto* signOn = new QPushButton(QStringLiteral("&Sign On"), this);
    auto* grid = new QGridLayout(this);
    auto* nameLabel = new QLabel(QStringLiteral("Screen &Name:"), this);
    nameLabel->setBuddy(m_screenName);
    auto* passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_screenName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(signOn, 2, 1, Qt::AlignRight);
    // The button and both keys share this request. It carries the screen name as edited; the
    // password is not part of it.
    auto request = [this] { emit signOnRequested(m_screenName->currentText()); };
    connect(signOn, &QPushButton::clicked, this, request);
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut. The context
    // limits them to focus inside this form; otherwise Enter in another child window would sign on
    // too.
    for (QKeySequence key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, request);
    }
    resize(360, 160);
}

void SignOnWindow::focusPassword() { m_password->setFocus(); }

} // namespace waol

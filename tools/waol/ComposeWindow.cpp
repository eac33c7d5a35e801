/*
 * Builds the window for writing a letter and carries the letter from its fields to the shared
 * service. The constructor lays out the fields and buttons, with some controls depending on the
 * client version and sign-on state, and chains them into one Tab order. Attaching keeps just the
 * chosen file's path, which sending passes on with the field texts. Pasting, attaching and sending
 * report to the service's log, and the window closes only after the service returns a path.
 */
#include "ComposeWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace waol {

ComposeWindow::ComposeWindow(QWidget* parent)
    : DocumentWindow(parent)
    , m_to(new QLineEdit(this))
    , m_cc(new QLineEdit(this))
    , m_subject(new QLineEdit(this))
    , m_text(new QPlainTextEdit(this))
    , m_attach(new QPushButton(QStringLiteral("&Attach File"), this))
    , m_send(new QPushButton(QStringLiteral("&Send"), this))
    , m_attachment(new QLabel(this))
{
    setObjectName(QStringLiteral("composeMail"));
    setWindowTitle(QStringLiteral("Compose Mail"));
    // These names are more than labels for lookup: fieldName returns them, so they appear in the
    // log entry for a paste.
    m_to->setObjectName(QStringLiteral("To"));
    m_cc->setObjectName(QStringLiteral("CC"));
    m_subject->setObjectName(QStringLiteral("Subject"));
    m_text->setObjectName(QStringLiteral("Text"));
    m_attach->setObjectName(QStringLiteral("Attach"));
    m_send->setObjectName(QStringLiteral("Send"));
    // Without this, Tab would insert a tab character and the focus could not move on from the text
    // by that key.
    m_text->setTabChangesFocus(true);
    for (QPushButton* b : { m_attach, m_send })
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("To:"), this), 0, 0);
    grid->addWidget(m_to, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("CC:"), this), 1, 0);
    grid->addWidget(m_cc, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Subject:"), this), 2, 0);
    grid->addWidget(m_subject, 2, 1);
    grid->addWidget(m_text, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    // Collects the controls in Tab order while they are created. With version 2 and signed on, the
    // order becomes To, CC, Subject, Text, Address Book, Return Receipt, Attach, Send; otherwise
    // the optional ones are simply missing from the chain.
    QList<QWidget*> order { m_to, m_cc, m_subject, m_text };
    if (service().settings().version2) {
        m_addressBook = new QPushButton(QStringLiteral("Address &Book"), this);
        m_addressBook->setObjectName(QStringLiteral("AddressBook"));
        m_addressBook->setAutoDefault(false);
        buttons->addWidget(m_addressBook);
        order << m_addressBook;
        connect(m_addressBook, &QPushButton::clicked, this,
            [] { service().log(QStringLiteral("address-book")); });
    }
    // Read once, while the window is built: signing on later does not add the box to a window
    // already open.
    if (service().signedOn()) {
        m_receipt = new QCheckBox(QStringLiteral("Return &Receipt"), this);
        m_receipt->setObjectName(QStringLiteral("ReturnReceipt"));
        buttons->addWidget(m_receipt);
        order << m_receipt;
    }
    buttons->addStretch();
    buttons->addWidget(m_attachment);
    buttons->addWidget(m_attach);
    buttons->addWidget(m_send);
    order << m_attach << m_send;
    grid->addLayout(buttons, 4, 0, 1, 2);
    // Links neighbours pair by pair, so the chain must be complete before this loop; a control
    // added to `order` later would not be linked.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
    // StrongFocus accepts focus by Tab and by click, so each control in the chain can be reached
    // either way.
    for (QWidget* w : std::as_const(order))
        w->setFocusPolicy(Qt::StrongFocus);

    connect(m_attach, &QPushButton::clicked, this, &ComposeWindow::attach_Click);
    connect(m_send, &QPushButton::clicked, this, &ComposeWindow::send_Click);
    resize(520, 380);
}

QString ComposeWindow::documentText() const { return m_text->toPlainText(); }

void ComposeWindow::selectWholeText() { m_text->selectAll(); }

// White space counts as content here, although send_Click does not accept it as an address. An
// attachment alone is enough as well.
bool ComposeWindow::holdsLetter() const
{
    return !m_to->text().isEmpty() || !m_cc->text().isEmpty() || !m_subject->text().isEmpty()
        || !m_text->toPlainText().isEmpty() || !m_attachedFile.isEmpty();
}

void ComposeWindow::focusFirstField() { m_to->setFocus(Qt::OtherFocusReason); }

QString ComposeWindow::fieldName(QWidget* w) const { return w ? w->objectName() : QString(); }

// Inserts at the cursor, replacing a selection, and logs the text under the field's name. With the
// focus on a button, the check box or nothing, it changes and logs nothing and returns false, so
// the caller can tell that the paste was not used.
bool ComposeWindow::pasteIntoFocusedField(const QString& text)
{
    QWidget* focus = focusWidget();
    if (focus == m_text) {
        m_text->insertPlainText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(focus);
               line && (line == m_to || line == m_cc || line == m_subject)) {
        line->insert(text);
    } else {
        return false;
    }
    service().log(QStringLiteral("paste ") + fieldName(focus), text);
    return true;
}

// One button does both jobs, and m_attachedFile decides which: with a file attached, a click
// removes it and restores the label; otherwise a click asks for a file. The path, the label and
// the button text must change together.
void ComposeWindow::attach_Click()
{
    if (!m_attachedFile.isEmpty()) {
        service().log(QStringLiteral("detach"), m_attachedFile);
        m_attachedFile.clear();
        m_attachment->clear();
        m_attach->setText(QStringLiteral("&Attach File"));
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Attach File"));
    dialog.setObjectName(QStringLiteral("attachDialog"));
    // Qt then builds the dialog from its own widgets instead of handing over to the platform's
    // dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    service().log(QStringLiteral("open"), QStringLiteral("Attach File"));
    // Runs its own event loop and returns only when the dialog is closed.
    const int result = dialog.exec();
    // Without a window manager nobody hands the focus back when the dialog
    // closes, and the client would ignore the next keys.
    window()->activateWindow();
    // The second test protects constFirst below, which must not be called on an empty list.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        service().log(QStringLiteral("attach-cancelled"));
        return;
    }
    m_attachedFile = dialog.selectedFiles().constFirst();
    m_attachment->setText(QStringLiteral("Attached: ") + QFileInfo(m_attachedFile).fileName());
    m_attach->setText(QStringLiteral("&Detach File"));
    service().log(QStringLiteral("attach"), m_attachedFile);
}

void ComposeWindow::send_Click()
{
    // Trimming serves only this test: a field of blanks is refused, but the letter gets the
    // address as typed.
    if (m_to->text().trimmed().isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("America Online"),
            QStringLiteral("Please enter an address in the To field."));
        return;
    }
    Service::OutgoingLetter letter { m_to->text(), m_cc->text(), m_subject->text(),
        m_text->toPlainText(), m_attachedFile };
    QString path = service().send(letter);
    // An empty path is the service's sign of failure. Returning here leaves the window open with
    // the letter still in it, so the user can try again.
    if (path.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("America Online"),
            QStringLiteral("Your mail could not be sent: the outbox cannot be written."));
        return;
    }
    service().log(QStringLiteral("sent"), path);
    // Inside an MDI area the surrounding subwindow has to be closed, as it is the frame the user
    // sees; without one, the window closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

} // namespace waol

// The read window's way through the batch: loading a letter, the document state,
// the deletion mark, Next and Previous, and the reply.
#include "windows/read/FRMMAIL.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/frame/Commands.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"

#include "config/Settings.h"
#include "mailtext/IncomingLetter.h"
#include "mailtext/Reply.h"
#include "store/Incoming.h"
#include "store/LetterText.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

namespace windows {

namespace {

    // The letter text with '\n' line breaks for the body field, in one pass: a
    // captured letter can be very large, and repeated replacing took seconds there.
    QString bodyText(const QString& letterText)
    {
        QString text;
        text.reserve(letterText.size());
        const QChar* p = letterText.constData();
        const QChar* end = p + letterText.size();
        for (; p != end; ++p) {
            if (*p == QLatin1Char('\r')) {
                text += QLatin1Char('\n');
                if (p + 1 != end && p[1] == QLatin1Char('\n'))
                    ++p;
            } else {
                text += *p;
            }
        }
        return text;
    }

} // namespace

void frmMail::Form_Load()
{
    // The blank panel covers the window while it is filled.
    PicHideMe->setGeometry(rect());
    PicHideMe->show();
    PicHideMe->raise();

    // The window opens on the first letter of the batch.
    stepTo(0);

    // The first-run letter is addressed to the user's own screen name.
    if (config::Run.FirstRun && txtTo->text() == config::ProgramTitle) {
        SaveShownLetter();
    }

    // The first run is over once its letter has been shown.
    config::Run.FirstRun = false;
    PicHideMe->hide();
}

void frmMail::stepTo(int number)
{
    cmdPrevious->setEnabled(false);
    cmdNext->setEnabled(false);
    store::setCurrentIncoming(number);
    StepThroughMail();
    SetDocumentState();
}

bool frmMail::StepThroughMail()
{
    // The letter comes from its file; a disk the user gave up on leaves the window as it was.
    const mailtext::IncomingLoad loaded
        = mailtext::loadIncomingLetter(store::Batch.CurrentIncoming);
    const mailtext::LoadOutcome outcome = loaded.outcome;
    if (outcome == mailtext::LoadOutcome::GaveUp)
        return false;

    // A letter that was archived (or cannot be read) cannot be archived again.
    const bool archived = store::isIncomingArchived(store::Batch.CurrentIncoming);
    cmdSaveArchive->setEnabled(!archived);
    mnuFileSaveArchive->setEnabled(!archived);

    // The fields show the letter, each from its start.
    const store::LetterRecord& letter = loaded.letter;
    txtDate->setText(letter.Date);
    txtFrom->setText(letter.From);
    txtMail->setPlainText(outcome == mailtext::LoadOutcome::Corrupted ? store::CorruptedLetterText
                                                                      : bodyText(letter.Body));
    txtTo->setText(letter.To);
    txtCC->setText(letter.CC);
    txtSubject->setText(letter.Subject);
    for (QLineEdit* f : { txtDate, txtFrom, txtTo, txtCC, txtSubject })
        f->setCursorPosition(0);

    // The deletion mark shows in the caption and in the Delete item's text.
    if (store::isIncomingDeleted(store::Batch.CurrentIncoming)) {
        mnuMailDelete->setText(store::RestoreToNextSessionCaption);
        setWindowTitle(store::MarkedForDeletionCaption);
    } else {
        mnuMailDelete->setText(store::DeleteFromNextSessionCaption);
        setWindowTitle(store::letterCaption(
            txtFrom->text(), txtSubject->text(), txtTo->text(), txtCC->text()));
    }
    return true;
}

void frmMail::SetDocumentState()
{
    if (txtFrom->text().isEmpty()) {
        cmdReply->setEnabled(false);
        setWindowTitle(store::isIncomingDeleted(store::Batch.CurrentIncoming)
                ? store::DocumentMarkedCaption
                : store::DocumentCaption);
    } else {
        cmdReply->setEnabled(true);
    }
}

void frmMail::ToggleDeletionMark()
{
    const int n = store::Batch.CurrentIncoming;
    if (n >= store::Batch.IncomingDeleted.size())
        store::enlargeIncomingFlags();
    if (n < 0 || n >= store::Batch.IncomingDeleted.size())
        return;
    if (mnuMailDelete->text() == store::RestoreToNextSessionCaption) {
        store::markIncomingDeleted(n, false);
        mnuMailDelete->setText(store::DeleteFromNextSessionCaption);
        setWindowTitle(store::restoredLetterCaption(txtFrom->text(), txtSubject->text()));
    } else {
        store::markIncomingDeleted(n, true);
        mnuMailDelete->setText(store::RestoreToNextSessionCaption);
        setWindowTitle(store::MarkedForDeletionCaption);
    }
}

void frmMail::SaveShownLetter()
{
    txtTo->setText(config::CurrentScreenName);
    store::SaveShownLetter(shownLetter());
}

// When the user gives up at a disk prompt the window still shows the letter it showed,
// and the number and the buttons go back to it.
void frmMail::showSteppedLetter(int shown)
{
    // The focus never rests on a button that is about to be disabled.
    if (cmdSaveArchive->isEnabled())
        cmdSaveArchive->setFocus(Qt::OtherFocusReason);
    if (!StepThroughMail()) {
        store::setCurrentIncoming(shown);
        cmdPrevious->setEnabled(shown > 0);
        cmdNext->setEnabled(shown < store::Batch.IncomingProcessed);
    }
    SetDocumentState();
}

void frmMail::cmdNext_Click()
{
    const int shown = store::Batch.CurrentIncoming;
    cmdPrevious->setEnabled(true);
    store::setCurrentIncoming(shown + 1);
    if (store::Batch.CurrentIncoming >= store::Batch.IncomingProcessed)
        cmdNext->setEnabled(false);
    showSteppedLetter(shown);
}

void frmMail::cmdPrevious_Click()
{
    const int shown = store::Batch.CurrentIncoming;
    cmdNext->setEnabled(true);
    store::setCurrentIncoming(shown - 1);
    if (store::Batch.CurrentIncoming <= 0)
        cmdPrevious->setEnabled(false);
    showSteppedLetter(shown);
}

void frmMail::cmdReply_Click() { ReplyToMail(); }

void ReplyToMail()
{
    frmMail* read = readWindow();
    if (!read)
        return;

    // The read window takes the upper three sevenths of the frame's client area.
    if (QMdiSubWindow* sub = read->subWindow(); sub && sub->mdiArea()) {
        if (sub->isMinimized() || sub->isMaximized())
            sub->showNormal();
        const QSize client = sub->mdiArea()->viewport()->size();
        sub->setGeometry(0, 0, client.width(), (client.height() / 7) * 3);
        if (!read->layoutIsCurrent())
            read->Form_Resize();
    }

    // The new letter keeps the subject unchanged; the recipients follow the reply rules.
    const store::LetterRecord letter = read->shownLetter();
    const mailtext::ReplyRecipients to = mailtext::replyRecipientsFor(letter.From, letter.To,
        letter.CC, { config::CurrentScreenName, config::User.ServiceMailSuffix });
    NewReplyWindow(letter.Subject, to.To, to.CC);
}

} // namespace windows

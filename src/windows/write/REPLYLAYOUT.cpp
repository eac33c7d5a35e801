// The write window's layout: the resize steps, LayoutWriteWindow and the
// attachment's label, which pushes the CC field aside.
#include "windows/write/REPLY.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"

#include "platform/Platform.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

namespace windows {

namespace {

    // The layout thinks in whole pixels: margins of 5, gaps of 20, q of 3.
    constexpr int Margin = 5;
    constexpr int Gap = 20;
    constexpr int Q = 3;

} // namespace

void frmReply::resizeEvent(QResizeEvent* event)
{
    MdiChild::resizeEvent(event);
    Form_Resize();
    repeatLayoutOnceShown([this] { Form_Resize(); });
}

void frmReply::Form_Resize()
{
    // The blank panel covers the client area while the controls move.
    PicHideMe->setGeometry(rect());
    if (!PicHideMe->isVisible()) {
        PicHideMe->show();
        PicHideMe->raise();
    }

    // The layout, when the window can be seen and no load sequence is placing it.
    if (isVisible() && !m_loading) {
        LayoutWriteWindow(this);
        PlaceBorderLines(this);
        hideFocusLines(focusFrame);
        cmdAddtoQueue->raise();
        cmdSaveArchive->raise();
        cmdAttachFile->raise();
        // Only the active window takes the focus: a tiling resizes every window,
        // and a focus moved into an inactive one would activate it.
        QMdiSubWindow* sub = subWindow();
        const bool active = !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
        if (active) {
            if (txtSubject->text().isEmpty() && !m_replyPlacement) {
                txtSubject->setFocus(Qt::OtherFocusReason);
                ShowFocusFrame(focusFrame, txtSubject);
            } else {
                txtMail->setFocus(Qt::OtherFocusReason);
            }
        }
        m_replyPlacement = false;
    }

    // The layout is done: the pointer and the window show again.
    platform::system().setBusyCursor(false);
    PicHideMe->hide();
}

void LayoutWriteWindow(frmReply* window)
{
    // The hourglass while the controls move.
    platform::system().setBusyCursor(true);

    // The body and its frame fill the window inside the margins.
    PlaceBodyFrame(window, window->txtMail, window->bodyFrame, Margin, Margin);

    // The button column keeps to the right edge.
    const int column = window->width() - window->cmdAddtoQueue->width() - Gap;
    for (QPushButton* button :
        { window->cmdAddtoQueue, window->cmdSaveArchive, window->cmdAttachFile })
        button->move(column, button->y());

    // The fields end short of the column; CC also short of the attachment label.
    window->placeAttachmentLabel();
    const int fieldWidth = qMax(0, column - window->txtSubject->x() - Gap);
    window->txtSubject->resize(fieldWidth, window->txtSubject->height());
    window->txtDate->resize(
        qMax(0, column - window->txtDate->x() - Gap), window->txtDate->height());
    window->txtTo->resize(fieldWidth, window->txtTo->height());

    // A letter not marked for the archive may be marked now.
    if (!window->m_writeInfo.ArchiveWhenSent)
        window->cmdSaveArchive->setEnabled(true);
}

void frmReply::placeAttachmentLabel()
{
    const int column = cmdAddtoQueue->x();
    if (m_writeInfo.AttachedFile.isEmpty()) {
        // An empty label has no width.
        lblAttachFile->setText(QString());
        lblAttachFile->resize(0, lblAttachFile->height());
        lblAttachFile->move(column - Gap, lblAttachFile->y());
        txtCC->resize(qMax(0, lblAttachFile->x() - txtCC->x() - Gap), txtCC->height());
        return;
    }
    // The label sizes itself to the path, ending 4q left of the button column,
    // and CC ends 4q left of the label. A path too long for the room left beside
    // CC is shortened in its middle; the whole path is in the tool tip.
    const int room = qMax(0, column - 4 * Q - txtCC->x() - 4 * Q - 60);
    const QFontMetrics metrics(lblAttachFile->font());
    const QString shown = metrics.horizontalAdvance(m_writeInfo.AttachedFile) <= room
        ? m_writeInfo.AttachedFile
        : metrics.elidedText(m_writeInfo.AttachedFile, Qt::ElideMiddle, room);
    lblAttachFile->setText(shown);
    lblAttachFile->setToolTip(m_writeInfo.AttachedFile);
    const int width = metrics.horizontalAdvance(shown) + 2;
    lblAttachFile->setGeometry(column - 4 * Q - width, txtCC->y(), width, txtCC->height());
    txtCC->resize(qMax(0, lblAttachFile->x() - 4 * Q - txtCC->x()), txtCC->height());
    lblAttachFile->show();
}

void frmReply::showAttachment(const QString& path)
{
    m_writeInfo.AttachedFile = path;
    if (path.isEmpty()) {
        cmdAttachFile->setText(AttachAgainCaption);
        lblAttachFile->setText(QString());
        lblAttachFile->setToolTip(QString());
        lblAttachFile->resize(0, lblAttachFile->height());
        txtCC->resize(txtTo->width(), txtCC->height());
        return;
    }
    cmdAttachFile->setText(DetachCaption);
    placeAttachmentLabel();
}

void frmReply::showKeptAttachment(const QString& path)
{
    showAttachment(path);
    if (path.isEmpty())
        cmdAttachFile->setText(DetachCaption);
}

void ToggleAttachment(frmReply* window)
{
    // Attaching or detaching changes the letter.
    window->m_writeInfo.Dirty = true;

    if (window->m_writeInfo.AttachedFile.isEmpty()) {
        // Attach: the file is chosen in the file dialog; only its path travels.
        const QPointer<frmReply> guard(window);
        const FileDialogResult chosen = ChooseAttachment();
        if (chosen.cancelled)
            return;
        // The dialog may have outlived a window closed meanwhile.
        if (!guard || !window->isOpen())
            return;
        window->showAttachment(chosen.fileName);
    } else {
        // Detach: the letter goes without a file.
        window->showAttachment(QString());
    }
}

} // namespace windows

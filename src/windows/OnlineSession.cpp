// The windows' side of the on-line session (client/SessionWindows.h): the write
// windows that are settled, copied and closed, the main window, the read window
// and the on-line panel.
#include "CopyProgressWindow.h"
#include "DesignKit.h"
#include "FRMMAIL.h"
#include "FRMONLIN.h"
#include "LimitedLineEdit.h"
#include "LimitedTextEdit.h"
#include "MDIWAOLM.h"
#include "REPLY.h"
#include "SentLettersDialog.h"
#include "Settling.h"

#include "client/CopytoAol.h"
#include "client/SessionWindows.h"
#include "store/LetterText.h"
#include "store/MailState.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace windows {

namespace {

    // The session names windows by slot or by role. Write windows, the read window and the panel
    // are looked up again at each call instead of being held, because the user can close them
    // between calls. Where one is gone, a query returns a neutral value and an action on the panel
    // or a write window does nothing.
    class WindowsSession : public client::SessionWindows {
    public:
        store::QueueOutcome dirtyMail(int index) override
        {
            frmReply* window = writeWindowAt(index);
            // An empty slot has nothing to settle, so the session is told to go on.
            return window ? DirtyMail(window) : store::QueueOutcome::GoOn;
        }

        // Copies the window's fields into a record of its own, which stays valid after the window
        // closes. An empty slot gives a default record. The body's line ends are converted here
        // and converted back in openKeptLetter, so both sides must stay paired.
        store::LetterRecord writeWindowLetter(int index) override
        {
            store::LetterRecord letter;
            frmReply* window = writeWindowAt(index);
            if (!window)
                return letter;
            letter.Subject = window->subject();
            letter.Date = window->date();
            letter.To = window->to();
            letter.CC = window->cc();
            letter.From = window->txtFrom->text();
            letter.AttachedFile = window->attachmentLabel();
            letter.Body = store::letterLineEnds(window->body());
            return letter;
        }

        void closeWriteWindow(int index) override
        {
            frmReply* window = writeWindowAt(index);
            if (!window)
                return;
            // Remembered to find out whether closing already freed the slot. If the upper bound is
            // unchanged and the slot still holds this same window, the close event did not do it.
            // The pointer is only compared after closeDecided(), never followed.
            const int before = store::WriteWindowUpper;
            window->closeDecided();
            // The window gives its slot back in its close event; one that was never
            // shown in the frame has none, so the slot is given back here.
            if (store::WriteWindowUpper == before && writeWindowAt(index) == window)
                RemoveWriteWindow(index);
        }

        void openKeptLetter(const store::LetterRecord& letter) override
        {
            frmReply* window = NewWriteWindow();
            if (!window)
                return;
            window->txtSubject->setText(letter.Subject);
            window->txtDate->setText(letter.Date);
            window->txtTo->setText(letter.To);
            window->txtCC->setText(letter.CC);
            window->txtMail->setPlainText(store::windowLineEnds(letter.Body));
            // From serves as a marker here: it tells that the letter had an attachment, even when
            // AttachedFile is empty. It is not copied into the window's From field.
            if (letter.From == client::AttachedFileMarker) {
                window->showAttachment(letter.AttachedFile);
                // A kept letter whose path was not known still shows that it had one.
                if (letter.AttachedFile.isEmpty())
                    window->cmdAttachFile->setText(DetachCaption);
                store::WriteInfo[window->index()].AttachedFile = letter.AttachedFile;
            }
            // Set after all fields are filled, so the letter counts as changed whatever the
            // fields' change handlers did before.
            store::WriteInfo[window->index()].Dirty = true;
            window->minimise();
        }

        void showMainWindow() override { mainFrame()->show(); }
        void hideMainWindow() override { mainFrame()->hide(); }
        void closeReadWindow() override { windows::closeReadWindow(); }

        void enableReadWindowNext() override
        {
            if (frmMail* window = readWindow())
                window->cmdNext->setEnabled(true);
        }

        void showReadWindow() override
        {
            frmMail* window = readWindow();
            // With no read window open there is nothing to restore, so the recovered mail is shown
            // instead.
            if (!window) {
                showRecoveredMail();
                return;
            }
            if (QMdiSubWindow* sub = window->subWindow()) {
                // Restored first, so that a minimised window is readable when it becomes the
                // active one.
                sub->showNormal();
                mainFrame()->mdiArea()->setActiveSubWindow(sub);
            }
        }

        void showPanel() override { showOnlinePanel(); }

        bool panelIsMinimised() override
        {
            frmOnLine* panel = onlinePanel();
            return panel && panel->isMinimized();
        }

        // Gives the size without the window frame, in twips. With no panel the result is a default
        // QSize, which is -1 by -1 and so not valid.
        QSize panelSizeTwips() override
        {
            frmOnLine* panel = onlinePanel();
            if (!panel)
                return {};
            return { pixelsToTwipsX(panel->width()), pixelsToTwipsY(panel->height()) };
        }

        void movePanelTwips(int left, int top) override
        {
            if (frmOnLine* panel = onlinePanel())
                panel->move(twipsToPixelsX(left), twipsToPixelsY(top));
        }

        // Unlike panelSizeTwips this works in pixels and includes the window frame. When it
        // returns false, rect is left as it was.
        bool panelRect(platform::WindowRect& rect) override
        {
            frmOnLine* panel = onlinePanel();
            if (!panel || !panel->isVisible())
                return false;
            const QRect outer = panel->frameGeometry();
            // The right and bottom edges are computed from the width and height because
            // QRect::right() lies one pixel further in: left 10 and width 100 give 110 here, where
            // right() gives 109.
            rect = { outer.left(), outer.top(), outer.left() + outer.width(),
                outer.top() + outer.height() };
            return true;
        }

        void setPanelStatus(const QString& text) override
        {
            if (frmOnLine* panel = onlinePanel())
                panel->lblStatus->setText(text);
        }

        QString panelStatus() override
        {
            frmOnLine* panel = onlinePanel();
            return panel ? panel->lblStatus->text() : QString();
        }

        void setPanelCapturing(bool capturing) override
        {
            if (frmOnLine* panel = onlinePanel())
                panel->setCapturing(capturing);
        }

        // Handles what is already pending, then keeps handling events for waitMs more. Other
        // handlers run during this call and may close windows, so a caller must not rely on a
        // window still being there afterwards. Zero or a negative wait only handles the pending
        // events.
        void processEvents(int waitMs) override
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (waitMs <= 0)
                return;
            QEventLoop pause;
            // The timer is started before exec(), which returns only once quit() is called.
            QTimer::singleShot(waitMs, &pause, &QEventLoop::quit);
            pause.exec();
        }
    };

} // namespace

void installSessionWindows()
{
    // Static because its address is handed to the client side and must stay valid after this
    // function returns.
    static WindowsSession session;
    client::setSessionWindows(&session);
    installCopyProgressWindow();
    installSentLettersDialog();
}

} // namespace windows

// The windows' side of the on-line session (client/SessionWindows.h): the write
// windows that are settled, copied and closed, the main window, the read window
// and the on-line panel.
#include "windows/frame/Commands.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/LimitedLineEdit.h"
#include "windows/kit/LimitedTextEdit.h"
#include "windows/online/CopyProgressWindow.h"
#include "windows/online/FRMONLIN.h"
#include "windows/online/SentLettersDialog.h"
#include "windows/online/SessionNote.h"
#include "windows/read/FRMMAIL.h"
#include "windows/write/OutboxModel.h"
#include "windows/write/REPLY.h"
#include "windows/write/Settling.h"
#include "windows/write/WriteDrafts.h"

#include "client/ClientStart.h"
#include "client/CopytoAol.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "platform/WindowSystem.h"
#include "store/Drafts.h"
#include "store/LetterText.h"
#include "store/MailState.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace windows {

namespace {

    // "Starting the client..." with Cancel, while a client that takes its time
    // comes up; above the other windows, in the middle of the screen. Not modal:
    // Postlyne's windows stay alive meanwhile.
    class ClientStartNote : public QWidget {
    public:
        explicit ClientStartNote(std::function<void()> cancel)
            : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint)
            , m_cancel(std::move(cancel))
        {
            setObjectName(QStringLiteral("ClientStartNote"));
            setWindowTitle(config::ProgramTitle);
            auto* label = new QLabel(client::StartingClientText, this);
            auto* button = new QPushButton(QStringLiteral("&Cancel"), this);
            auto* layout = new QVBoxLayout(this);
            layout->addWidget(label);
            layout->addWidget(button, 0, Qt::AlignHCenter);
            connect(button, &QPushButton::clicked, this, [this] { m_cancel(); });
            // Wide enough for the program's title in its caption.
            setMinimumWidth(260);
            adjustSize();
            if (QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }

    protected:
        void closeEvent(QCloseEvent* event) override
        {
            // Closing the note is its Cancel; the note goes along, so that Postlyne
            // closing (which closes every window first) is not held up by it.
            QWidget::closeEvent(event);
            m_cancel();
        }

    private:
        std::function<void()> m_cancel;
    };

    // A write window's handle: its serial number, never given to another window.
    client::LetterHandle handleOf(const frmReply* window)
    {
        return client::LetterHandle { window->serialNumber() };
    }

    frmReply* windowOf(client::LetterHandle handle)
    {
        for (frmReply* window : writeWindows()) {
            if (handleOf(window) == handle)
                return window;
        }
        return nullptr;
    }

    class WindowsSession : public client::SessionWindows {
    public:
        QVector<client::OpenLetter> writeWindows() override
        {
            QVector<client::OpenLetter> letters;
            for (const frmReply* window : windows::writeWindows())
                letters << client::OpenLetter { handleOf(window), window->writeInfo() };
            return letters;
        }

        store::QueueOutcome dirtyMail(client::LetterHandle handle) override
        {
            frmReply* window = windowOf(handle);
            return window ? DirtyMail(window) : store::QueueOutcome::GoOn;
        }

        void letterUnqueued(client::LetterHandle handle) override
        {
            if (frmReply* window = windowOf(handle)) {
                window->writeInfo().QueueFile.clear();
                window->writeInfo().Dirty = true;
            }
        }

        store::LetterRecord writeWindowLetter(client::LetterHandle handle) override
        {
            store::LetterRecord letter;
            frmReply* window = windowOf(handle);
            if (!window)
                return letter;
            letter.Subject = window->subject();
            letter.Date = window->date();
            letter.To = window->to();
            letter.CC = window->cc();
            letter.From = window->from();
            letter.AttachedFile = window->writeInfo().AttachedFile;
            letter.Body = store::letterLineEnds(window->body());
            return letter;
        }

        void closeWriteWindow(client::LetterHandle handle) override
        {
            frmReply* window = windowOf(handle);
            if (!window)
                return;
            // A letter never queued comes back in a new window (openKeptLetter, in the
            // same order): its recovery file goes with it.
            if (window->writeInfo().QueueFile.isEmpty())
                m_keptDrafts << window->draftKeeper()->takeFile();
            window->closeDecided();
        }

        void openKeptLetter(const store::LetterRecord& letter) override
        {
            frmReply* window = NewWriteWindow();
            if (!window)
                return;
            window->setSubject(letter.Subject);
            window->setDate(letter.Date);
            window->setTo(letter.To);
            window->setCC(letter.CC);
            window->setBodyText(store::windowLineEnds(letter.Body));
            if (letter.From == client::AttachedFileMarker)
                window->showKeptAttachment(letter.AttachedFile);
            window->writeInfo().Dirty = true;
            if (!m_keptDrafts.isEmpty())
                window->draftKeeper()->adoptFile(m_keptDrafts.takeFirst());
            window->setOutboxMark(OutboxMark::Kept);
            window->minimise();
        }

        void showMainWindow() override
        {
            // The session's end begins: the letters typed in it that are still queued,
            // and the letters captured in it, which the end then counts as processed.
            m_captured = std::max(0, store::Batch.IncomingUpper - store::Batch.IncomingProcessed);
            m_typedStillQueued.clear();
            for (const QString& queueFile : writeWindowQueueFiles()) {
                if (client::Session.TypedQueueFiles.contains(queueFile))
                    m_typedStillQueued << queueFile;
            }
            showFrameWindow();
        }

        void sessionEnded() override
        {
            // A kept letter's file that no new window took: its letter closed for good.
            for (const QString& path : std::as_const(m_keptDrafts))
                store::removeDraft(path);
            m_keptDrafts.clear();
            int sent = 0;
            const QStringList stillQueued = writeWindowQueueFiles();
            for (const QString& path : std::as_const(m_typedStillQueued))
                sent += stillQueued.contains(path) ? 0 : 1;
            m_typedStillQueued.clear();
            outboxChanged();
            noteSessionEnd(sent, std::exchange(m_captured, 0));
        }
        void hideMainWindow() override { hideFrameWindow(); }
        void closeReadWindow() override { windows::closeReadWindow(); }

        void enableReadWindowNext() override
        {
            if (frmMail* window = readWindow())
                window->enableNext();
        }

        void showReadWindow() override
        {
            frmMail* window = readWindow();
            if (!window) {
                showRecoveredMail();
                return;
            }
            if (QMdiSubWindow* sub = window->subWindow()) {
                sub->showNormal();
                activateChildWindow(window);
            }
        }

        void showPanel() override { showOnlinePanel(); }

        void closePanel() override
        {
            if (frmOnLine* panel = onlinePanel())
                panel->close();
        }

        bool panelIsOpen() override { return onlinePanel() != nullptr; }

        bool panelIsMinimised() override
        {
            frmOnLine* panel = onlinePanel();
            return panel && panel->isMinimized();
        }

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
                platform::windowSystem().placeOwnWindow(
                    panel, { twipsToPixelsX(left), twipsToPixelsY(top) });
        }

        bool panelRect(platform::WindowRect& rect) override
        {
            frmOnLine* panel = onlinePanel();
            if (!panel || !panel->isVisible())
                return false;
            const QRect outer = panel->frameGeometry();
            rect = { outer.left(), outer.top(), outer.left() + outer.width(),
                outer.top() + outer.height() };
            return true;
        }

        void setPanelStatus(const QString& text) override
        {
            if (frmOnLine* panel = onlinePanel())
                panel->setStatus(text);
        }

        QString panelStatus() override
        {
            frmOnLine* panel = onlinePanel();
            return panel ? panel->status() : QString();
        }

        void setPanelCapturing(bool capturing) override
        {
            if (frmOnLine* panel = onlinePanel())
                panel->setCapturing(capturing);
        }

        void showClientStarting(std::function<void()> cancel) override
        {
            m_note = std::make_unique<ClientStartNote>(std::move(cancel));
            m_note->show();
        }

        // Deleted later: the note may be hidden from inside its own close.
        void hideClientStarting() override
        {
            if (m_note)
                m_note.release()->deleteLater();
        }

        client::CopyProgress& copyProgress() override { return m_progress; }
        client::SentLetterChoice& sentLetterChoice() override { return m_sentChoice; }

    private:
        WindowsCopyProgress m_progress;
        DialogSentLetterChoice m_sentChoice;
        QStringList m_keptDrafts;
        QStringList m_typedStillQueued;
        int m_captured = 0;
        std::unique_ptr<ClientStartNote> m_note;
    };

} // namespace

void installSessionWindows()
{
    static WindowsSession session;
    client::setSessionWindows(&session);
}

} // namespace windows

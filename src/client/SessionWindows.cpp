#include "SessionWindows.h"

namespace client {

namespace {

    // Used until the windows layer installs its own: a session with no window of
    // Postlyne's to show, as in a tool that only drives the client.
    class NoSessionWindows : public SessionWindows {
    public:
        store::QueueOutcome dirtyMail(int) override { return store::QueueOutcome::GoOn; }
        store::LetterRecord writeWindowLetter(int) override { return {}; }
        void closeWriteWindow(int) override { }
        void openKeptLetter(const store::LetterRecord&) override { }
        void showMainWindow() override { }
        void hideMainWindow() override { }
        void closeReadWindow() override { }
        void enableReadWindowNext() override { }
        void showReadWindow() override { }
        void showPanel() override { }
        void closePanel() override { }
        bool panelIsOpen() override { return true; }
        bool panelIsMinimised() override { return false; }
        QSize panelSizeTwips() override { return {}; }
        void movePanelTwips(int, int) override { }
        bool panelRect(platform::WindowRect&) override { return false; }
        void setPanelStatus(const QString& text) override { m_status = text; }
        QString panelStatus() override { return m_status; }
        void setPanelCapturing(bool) override { }
        void showClientStarting(std::function<void()>) override { }
        void hideClientStarting() override { }

    private:
        QString m_status;
    };

    SessionWindows* g_current = nullptr;

} // namespace

SessionWindows& sessionWindows()
{
    static NoSessionWindows none;
    return g_current ? *g_current : none;
}

void setSessionWindows(SessionWindows* windows) { g_current = windows; }

} // namespace client

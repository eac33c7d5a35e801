/*
 * Answers the session's window calls when no real windows are installed, and holds the pointer
 * that decides which implementation callers reach. Requests do nothing and questions get empty or
 * fixed answers; the panel's status text is the one thing remembered. The pointer is looked at on
 * each call of sessionWindows(), so an installation counts from the next call on.
 */
#include "SessionWindows.h"

namespace client {

QVector<OpenLetter> WindowlessSession::writeWindows() { return {}; }
store::QueueOutcome WindowlessSession::dirtyMail(LetterHandle) { return store::QueueOutcome::GoOn; }
void WindowlessSession::letterUnqueued(LetterHandle) { }
store::LetterRecord WindowlessSession::writeWindowLetter(LetterHandle) { return {}; }
void WindowlessSession::closeWriteWindow(LetterHandle) { }
void WindowlessSession::openKeptLetter(const store::LetterRecord&) { }
void WindowlessSession::showMainWindow() { }
void WindowlessSession::hideMainWindow() { }
void WindowlessSession::closeReadWindow() { }
void WindowlessSession::enableReadWindowNext() { }
void WindowlessSession::showReadWindow() { }
void WindowlessSession::showPanel() { }
void WindowlessSession::closePanel() { }
bool WindowlessSession::panelIsOpen() { return true; }
bool WindowlessSession::panelIsMinimised() { return false; }
QSize WindowlessSession::panelSizeTwips() { return {}; }
void WindowlessSession::movePanelTwips(int, int) { }
// `rect` is left unwritten, so a caller may use it only after a true answer.
bool WindowlessSession::panelRect(platform::WindowRect&) { return false; }
void WindowlessSession::setPanelStatus(const QString& text) { m_status = text; }
QString WindowlessSession::panelStatus() { return m_status; }
void WindowlessSession::setPanelCapturing(bool) { }
void WindowlessSession::showClientStarting(std::function<void()>) { }
void WindowlessSession::hideClientStarting() { }

namespace {

    // The installed implementation; written by setSessionWindows only (the windows
    // layer at its start, and the tests).
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    SessionWindows* g_current = nullptr;

} // namespace

SessionWindows& sessionWindows()
{
    static WindowlessSession none;
    return g_current ? *g_current : none;
}

// Null brings the windowless session back. Only the address is kept, so an installed object must
// be replaced here before it is destroyed.
void setSessionWindows(SessionWindows* windows) { g_current = windows; }

} // namespace client

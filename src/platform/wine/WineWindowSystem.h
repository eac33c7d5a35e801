#pragma once

#include "HelperConnection.h"
#include "platform/ProgramRun.h"
#include "platform/WindowSystem.h"

#include <QElapsedTimer>

#include <memory>
#include <optional>

namespace platform {
class X11WindowSystem;
}

// The window system for a client that is a Windows program under Wine. X11 does
// not see Win32 window classes and the X11 clipboard does not meet Wine's
// exactly, so the client's windows and the clipboard are asked of the helper
// that runs in the client's prefix; window handles are the client's Win32
// handles. Activation, keys, the pointer and Postlyne's own windows are X11's,
// as Wine shows each Win32 top-level window in an X11 window of its own.
namespace platform::wine {

class WineWindowSystem : public WindowSystem {
public:
    WineWindowSystem(X11WindowSystem& x11, const WineSetup& setup);

    // How long a client started under Wine may take to show its window: under a
    // cold Wine server a program that initialises COM first waits for Wine's RPC
    // service, about 11 s on a quiet machine.
    static constexpr int ColdStartLimitMs = 90000;

    const WineSetup& setup() const { return m_setup; }

    WindowHandle findWindow(const QString& windowClass) override;
    WindowHandle waitForWindow(const QString& windowClass, int timeoutMs) override;
    QString windowText(WindowHandle window, int limit) override;
    Activation activate(const QString& caption) override;
    Activation activateAfterDialog(const QString& caption, int timeoutMs) override;
    bool isIconic(WindowHandle window) override;
    bool windowRect(WindowHandle window, WindowRect& rect) override;
    void makeTopmost(QWidget* window) override;
    void placeOwnWindow(QWidget* window, QPoint topLeft) override;
    int startProgram(const QString& path) override;
    QString startProblem() override { return m_startProblem; }
    StartedProgram startedProgram() override;
    int startLimitMs() override;
    bool prepareClient() override;
    KeysResult sendKeys(const QString& keys) override;
    void clearClipboard() override;
    bool setClipboardText(const QString& text) override;
    QString clipboardText() override;
    bool clipboardHasText() override;
    void setCursorPos(int x, int y) override;
    QPoint cursorPos() override;
    bool clipCursor(const WindowRect& rect) override;
    void releaseCursorClip() override;
    QString clientFilePath(const QString& path) override;

    // The helper's own answer to a question, for the tests and the benchmark.
    Reply ask(protocol::Command command, const QStringList& arguments = {})
    {
        return m_helper.ask(command, arguments);
    }

private:
    // A question of the helper; tells the user once when it has stopped
    // restarting the helper.
    Reply query(protocol::Command command, const QStringList& arguments = {});
    // activate(), also giving the X11 window it activated.
    Activation activate(const QString& caption, WindowHandle& x11Window);
    // Waits until the program startProgram started last has ended, within the timeout.
    void awaitStartedProgram(const QElapsedTimer& clock, int timeoutMs);

    X11WindowSystem& m_x11;
    WineSetup m_setup;
    HelperConnection m_helper;
    std::unique_ptr<ProgramRun> m_started; // the last start, `wine` and the client's life
    QString m_startProblem;
    // The window the last activation by a caption reached, and the desktop's
    // count of changes then: while it keeps the focus and nothing changes, the
    // same caption names the same window, which needs no activating.
    struct Activated {
        QString caption;
        WindowHandle x11Window = 0;
        quint64 changes = 0;
    };
    std::optional<Activated> m_activated;
};

} // namespace platform::wine

#pragma once

#include "WineWindowSystem.h"
#include "platform/x11/X11WindowSystem.h"

#include <QDateTime>

#include <memory>

// The window system of the desktop, chosen for the client program that the
// settings name: a Windows program is driven under Wine (WineWindowSystem), any
// other through X11 alone. The choice is made again whenever the program file
// changes, so that a new program path takes effect without a restart.
namespace platform::wine {

class ClientWindowSystem : public WindowSystem {
public:
    ClientWindowSystem();
    ~ClientWindowSystem() override;

    WindowHandle findWindow(const QString& windowClass) override;
    WindowHandle waitForWindow(const QString& windowClass, int timeoutMs) override;
    QString windowText(WindowHandle window, int limit) override;
    Activation activate(const QString& caption) override;
    Activation activateAfterDialog(const QString& caption, int timeoutMs) override;
    bool isIconic(WindowHandle window) override;
    bool windowRect(WindowHandle window, WindowRect& rect) override;
    void makeTopmost(QWidget* window) override;
    int startProgram(const QString& path) override;
    QString startProblem() override;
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

    X11WindowSystem& x11() { return m_x11; }
    // The backend that drives the client program now; the Wine one or null.
    WineWindowSystem* wine();

private:
    WindowSystem& client();

    X11WindowSystem m_x11;
    std::unique_ptr<WineWindowSystem> m_wine;
    bool m_useWine = false;
    // The program file as last examined.
    QString m_program;
    QDateTime m_programModified;
    qint64 m_programSize = -1;
};

} // namespace platform::wine

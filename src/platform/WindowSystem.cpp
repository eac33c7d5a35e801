#include "WindowSystem.h"

#include "ErrorNumbers.h"

#include "wine/ClientWindowSystem.h"

#include <QWidget>

#include <memory>

namespace platform {

void WindowSystem::placeOwnWindow(QWidget* window, QPoint topLeft)
{
    if (window)
        window->move(topLeft);
}

namespace {

    // Serves a program that runs with no desktop to drive: nothing is found and
    // every action fails, so that the callers report it in their words.
    class UnavailableWindowSystem : public WindowSystem {
    public:
        WindowHandle findWindow(const QString&) override { return 0; }
        WindowHandle waitForWindow(const QString&, int) override { return 0; }
        QString windowText(WindowHandle, int) override { return {}; }
        Activation activate(const QString& caption) override
        {
            return caption.isEmpty() ? Activation::NoSuchCaption : Activation::Failed;
        }
        Activation activateAfterDialog(const QString& caption, int) override
        {
            return activate(caption);
        }
        bool isIconic(WindowHandle) override { return false; }
        bool windowRect(WindowHandle, WindowRect&) override { return false; }
        void makeTopmost(QWidget*) override { }
        int startProgram(const QString&) override { return ErrPathFileAccess; }
        KeysResult sendKeys(const QString&) override { return KeysResult::NotDelivered; }
        void clearClipboard() override { }
        bool setClipboardText(const QString&) override { return false; }
        QString clipboardText() override { return {}; }
        bool clipboardHasText() override { return false; }
        void setCursorPos(int, int) override { }
        QPoint cursorPos() override { return {}; }
        bool clipCursor(const WindowRect&) override { return false; }
        void releaseCursorClip() override { }
    };

} // namespace

// The desktop's window system when Postlyne runs on X11 (which may still turn out to have no
// display: every call then fails), for a client of X11 or one under Wine; a program on
// another Qt platform gets none.
std::unique_ptr<WindowSystem> createDesktopWindowSystem()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<UnavailableWindowSystem>();
    return std::make_unique<wine::ClientWindowSystem>();
}

QString cutCaption(QString caption, int limit)
{
    if (limit <= 1)
        return {};
    if (caption.size() > limit - 1) {
        caption.truncate(limit - 1);
        if (caption.back().isHighSurrogate())
            caption.chop(1);
    }
    return caption;
}

} // namespace platform

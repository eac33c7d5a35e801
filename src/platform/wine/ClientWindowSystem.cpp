/*
 * Hands the calls that concern the client program to one of two backends, chosen by client(): the
 * Wine one when the program file is a Windows executable, plain X11 otherwise. client() runs at
 * the start of each of these calls and keeps its verdict in m_useWine, beside the path, time and
 * size it rests on. The pointer and our own windows do not depend on the client, so those calls go
 * straight to m_x11. The Wine backend is built on that same m_x11.
 */
#include "ClientWindowSystem.h"

#include <QFileInfo>

namespace platform::wine {

ClientWindowSystem::ClientWindowSystem() = default;

// Members are destroyed in reverse order of declaration, so m_wine goes before the m_x11 it was
// given.
ClientWindowSystem::~ClientWindowSystem() = default;

// The reference holds only until a later call replaces the Wine backend, so use it at once and do
// not keep it.
WindowSystem& ClientWindowSystem::client()
{
    const QString program = clientProgram();
    QFileInfo info(program);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    // With no program set, the null time and -1 equal the members' initial values, so the first
    // call already returns X11 below.
    const qint64 size = info.exists() ? info.size() : -1;
    if (program == m_program && modified == m_programModified && size == m_programSize)
        return m_useWine ? static_cast<WindowSystem&>(*m_wine) : m_x11;
    m_program = program;
    m_programModified = modified;
    m_programSize = size;

    m_useWine = !program.isEmpty() && isWindowsProgram(executableKind(program));
    if (!m_useWine)
        return m_x11;
    WineSetup setup = planWineSetup(program, QProcessEnvironment::systemEnvironment());
    // The helper keeps running while the client stays in the same prefix.
    const bool same = m_wine && m_wine->setup().wine == setup.wine
        && m_wine->setup().prefix == setup.prefix && m_wine->setup().helperArch == setup.helperArch
        && m_wine->setup().problem == setup.problem;
    // A native client leaves m_wine in place, so switching back to the same set-up finds its
    // backend again.
    if (!same)
        m_wine = std::make_unique<WineWindowSystem>(m_x11, setup);
    return *m_wine;
}

WineWindowSystem* ClientWindowSystem::wine()
{
    // Brings m_useWine up to date first; m_wine alone proves nothing, as it can outlive a switch
    // to a native client.
    client();
    return m_useWine ? m_wine.get() : nullptr;
}

WindowHandle ClientWindowSystem::findWindow(const QString& windowClass)
{
    return client().findWindow(windowClass);
}

WindowHandle ClientWindowSystem::waitForWindow(const QString& windowClass, int timeoutMs)
{
    return client().waitForWindow(windowClass, timeoutMs);
}

QString ClientWindowSystem::windowText(WindowHandle window, int limit)
{
    return client().windowText(window, limit);
}

Activation ClientWindowSystem::activate(const QString& caption)
{
    return client().activate(caption);
}

Activation ClientWindowSystem::activateAfterDialog(const QString& caption, int timeoutMs)
{
    return client().activateAfterDialog(caption, timeoutMs);
}

bool ClientWindowSystem::isIconic(WindowHandle window) { return client().isIconic(window); }

bool ClientWindowSystem::windowRect(WindowHandle window, WindowRect& rect)
{
    return client().windowRect(window, rect);
}

void ClientWindowSystem::makeTopmost(QWidget* window) { m_x11.makeTopmost(window); }

int ClientWindowSystem::startProgram(const QString& path) { return client().startProgram(path); }

QString ClientWindowSystem::startProblem() { return client().startProblem(); }

StartedProgram ClientWindowSystem::startedProgram() { return client().startedProgram(); }

int ClientWindowSystem::startLimitMs() { return client().startLimitMs(); }

bool ClientWindowSystem::prepareClient() { return client().prepareClient(); }

KeysResult ClientWindowSystem::sendKeys(const QString& keys)
{
    // Called only to refresh m_useWine: keys go through X11 for both kinds of client, and the flag
    // must fit the current one before they are sent.
    client();
    m_x11.setOnePingProvesKeys(m_useWine);
    return m_x11.sendKeys(keys);
}

void ClientWindowSystem::clearClipboard() { client().clearClipboard(); }

bool ClientWindowSystem::setClipboardText(const QString& text)
{
    return client().setClipboardText(text);
}

QString ClientWindowSystem::clipboardText() { return client().clipboardText(); }

bool ClientWindowSystem::clipboardHasText() { return client().clipboardHasText(); }

void ClientWindowSystem::setCursorPos(int x, int y) { m_x11.setCursorPos(x, y); }

QPoint ClientWindowSystem::cursorPos() { return m_x11.cursorPos(); }

bool ClientWindowSystem::clipCursor(const WindowRect& rect) { return m_x11.clipCursor(rect); }

void ClientWindowSystem::releaseCursorClip() { m_x11.releaseCursorClip(); }

QString ClientWindowSystem::clientFilePath(const QString& path)
{
    return client().clientFilePath(path);
}

} // namespace platform::wine

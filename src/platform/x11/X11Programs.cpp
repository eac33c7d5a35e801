// The parts of the X11 window system that Qt does for us; no Xlib here.
#include "X11WindowSystem.h"

#include "platform/ErrorNumbers.h"

#include <QFileInfo>
#include <QWidget>
#include <QWindow>

namespace platform {

void X11WindowSystem::makeTopmost(QWidget* window)
{
    if (!window)
        return;
    // Changing the flags through the native window keeps it where it is;
    // setWindowFlag() followed by show() would re-create it (and move it).
    window->overrideWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    window->raise();
    // The native window's own id: QWidget::winId() can still give the one it had
    // before Qt re-created it.
    if (QWindow* handle = window->windowHandle();
        handle && window->testAttribute(Qt::WA_WState_Created))
        raiseOwnWindow(WindowHandle(handle->winId()));
}

int X11WindowSystem::startProgram(const QString& path)
{
    ProgramRun::Failure failure = ProgramRun::checkProgramFile(path);
    if (failure.error == ErrNone) {
        // Started directly, not through a shell, in the program's own directory,
        // as the client expects to find its files beside it.
        const QFileInfo program(path);
        std::unique_ptr<ProgramRun> run = ProgramRun::start(program.absoluteFilePath(), {},
            program.absolutePath(), QProcessEnvironment::systemEnvironment(), path, failure);
        if (run)
            m_started = std::move(run);
    }
    m_startProblem = failure.problem;
    return failure.error;
}

StartedProgram X11WindowSystem::startedProgram() { return stateOf(m_started.get()); }

} // namespace platform

#include "GetMail.h"

#include "ClientDriver.h"
#include "DriverSteps.h"
#include "Logon.h"
#include "SessionWindows.h"

#include "archive/Archive.h"
#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#include "store/Incoming.h"
#include "store/LetterText.h"
#include "store/MailState.h"
#include "store/Queue.h"

#include <QCoreApplication>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace client {

namespace {

    void backToIdle()
    {
        sessionWindows().setPanelStatus(idleStatusText());
        sessionWindows().setPanelCapturing(false);
    }

    // Writes the captured letter. Returns true when the file is on the disk; false when
    // the user gave up on a disk that cannot be written, after the message.
    bool writeIncomingFile(const QString& path, const QByteArray& bytes)
    {
        for (;;) {
            // The file appears under its name only once the whole letter is on the
            // disk, so that a crash leaves either no letter or all of it.
            const int error = platform::files().writeAtomic(path, bytes);
            if (error == 0)
                return true;
            switch (error) {
            case platform::ErrDiskFull:
                platform::message(
                    config::DiskFullShutDownText, config::ProgramTitle, Icon::Stop, Buttons::Ok);
                return false;
            case platform::ErrPermissionDenied:
                if (platform::message(CaptureWriteProtected, config::ProgramTitle, Icon::Warning,
                        Buttons::RetryCancel)
                    == Answer::Retry)
                    continue;
                return false;
            case platform::ErrDiskNotReady:
            case platform::ErrPathNotFound:
                // A vanished archive directory is a disk that has been taken out as far
                // as the user can tell; ending the program over it would be harsh.
                if (platform::message(config::InsertArchiveDiskText, config::ProgramTitle,
                        Icon::Warning, Buttons::RetryCancel)
                    == Answer::Retry)
                    continue;
                return false;
            default:
                platform::message(config::unexpectedErrorText(error, QStringLiteral("GetMail")),
                    config::ProgramTitle, Icon::Stop, Buttons::Ok);
                platform::process().endAtOnce(1);
            }
        }
    }

    // The session's end archives the letters captured in it when the settings ask for it.
    bool archivesCapturedLetters()
    {
        return config::User.ArchiveIncoming
            && store::Batch.IncomingUpper > store::Batch.IncomingProcessed;
    }

} // namespace

QString idleStatusText()
{
    return config::ProgramTitle + QStringLiteral(" - ") + config::CurrentScreenName;
}

namespace {

    // The application object owns the captures until each deletes itself at its end.
    QList<Capture*> captures()
    {
        QCoreApplication* app = QCoreApplication::instance();
        return app ? app->findChildren<Capture*>(QString(), Qt::FindDirectChildrenOnly)
                   : QList<Capture*>();
    }

} // namespace

Capture* runningCapture()
{
    for (Capture* capture : captures()) {
        if (capture->running())
            return capture;
    }
    return nullptr;
}

Capture* GetMail(int noTextLimitMs)
{
    if (runningCapture())
        return nullptr;
    // One that ended in the middle (a fatal error that the tests survive) goes now.
    for (Capture* capture : captures()) {
        if (capture->state() == Capture::State::Copying)
            delete capture;
    }
    const QString path = store::incomingPath(store::claimIncomingNumber());
    if (path.isEmpty()) {
        // Number 1000 would give a name outside the letter patterns: the letter
        // would be written where no part of the program looks for it.
        store::giveBackIncomingNumber();
        platform::message(CaptureBatchFull, config::ProgramTitle, Icon::Warning, Buttons::Ok);
        backToIdle();
        return nullptr;
    }
    auto* capture = new Capture(path, noTextLimitMs);
    capture->pass();
    return capture;
}

Capture::Capture(const QString& path, int noTextLimitMs)
    : QObject(QCoreApplication::instance())
    , m_path(path)
    , m_noTextLimitMs(noTextLimitMs)
{
    platform::windowSystem().clearClipboard();
    sessionWindows().setPanelStatus(ReceivingText);
    sessionWindows().setPanelCapturing(true);
    platform::WindowRect panelRect;
    if (sessionWindows().panelRect(panelRect))
        m_pointer.confine(panelRect);
    m_clock.start();
    m_timer.setInterval(PassMs);
    connect(&m_timer, &QTimer::timeout, this, &Capture::pass);
    // Postlyne closing ends the capture with it.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Capture::cancel);
}

void Capture::cancel()
{
    if (m_state == State::WaitingForText)
        finish(State::Cancelled);
}

void Capture::pass()
{
    if (m_state != State::WaitingForText)
        return;
    platform::WindowSystem& ws = platform::windowSystem();
    // Only the window the session saw: a client that has gone is not started again,
    // and one started since by someone else gets no keys.
    if (clientGone()) {
        finish(State::ClientGone);
        return;
    }
    bool reached = false;
    try {
        activateAolOrFail(StartClient::Never);
        activateClient();
        sendToClient(QStringLiteral("(^A)(^C)"));
        reached = true;
    } catch (const ClientNotUp& notUp) {
        if (notUp.reach.outcome == ClientReach::Gone) {
            finish(State::ClientGone);
            return;
        }
    } catch (const ClientUnreachable&) {
        if (clientGone()) {
            finish(State::ClientGone);
            return;
        }
    }
    if (reached) {
        const QString text = ws.clipboardText();
        if (!text.isEmpty()) {
            saveText(text);
            return;
        }
    }
    if (m_clock.elapsed() >= m_noTextLimitMs) {
        finish(State::NoText);
        return;
    }
    if (!m_timer.isActive())
        m_timer.start();
}

void Capture::saveText(const QString& text)
{
    m_state = State::Copying;
    m_timer.stop();
    m_pointer.release();
    sessionWindows().setPanelStatus(CopyingText);
    const QByteArray bytes = store::letterBytes(text) + QByteArrayLiteral("\r\n");
    finish(writeIncomingFile(m_path, bytes) ? State::Done : State::Cancelled);
}

void Capture::finish(State state)
{
    m_timer.stop();
    m_pointer.release();
    m_state = state;
    if (state == State::Done) {
        sessionWindows().setPanelStatus(SavedText);
        sessionWindows().setPanelCapturing(false);
    } else {
        store::giveBackIncomingNumber();
        backToIdle();
        if (state == State::NoText)
            platform::message(NoTextFromClient, config::MsgTitle, Icon::Warning, Buttons::Ok);
    }
    emit finished(state);
    deleteLater();
    if (state == State::ClientGone)
        clientClosed();
}

void planIncomingMail(store::SessionEnd& end, const QDateTime& archived)
{
    if (!archivesCapturedLetters())
        return;
    for (int number = store::Batch.IncomingProcessed + 1; number <= store::Batch.IncomingUpper;
         ++number) {
        QByteArray content;
        store::runFileStep(QStringLiteral("ArchiveIn"),
            [&] { return platform::files().readAll(store::incomingPath(number), content); });
        end.addArchiveEntry(
            archive::incomingArchivePath(), archive::incomingEntry(content, archived));
    }
}

void finishIncomingMail(const QDateTime& archived)
{
    if (store::Batch.IncomingUpper > store::Batch.IncomingProcessed) {
        store::enlargeIncomingFlags();
        if (archivesCapturedLetters()) {
            for (int number = store::Batch.IncomingProcessed + 1;
                 number <= store::Batch.IncomingUpper; ++number) {
                archive::ArchiveIn(number, archived);
                store::markIncomingArchived(number);
            }
            archive::warnIfArchiveLarge(archive::ArchiveKind::Incoming);
        }
        if (store::Batch.IncomingUpper > 0)
            sessionWindows().enableReadWindowNext();
        store::markBatchProcessed();
    }
    if (store::Batch.IncomingProcessed >= 0)
        sessionWindows().showReadWindow();
}

} // namespace client

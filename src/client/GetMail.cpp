#include "GetMail.h"

#include "ClientDriver.h"
#include "DriverSteps.h"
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

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace client {

namespace {

    // How long a pass of the capture loop that could not reach the client waits for
    // the user's events before it tries again, so that a missing client does not
    // keep the processor busy.
    constexpr int IdlePassWaitMs = 50;

    void backToIdle()
    {
        sessionWindows().setPanelStatus(idleStatusText());
        sessionWindows().setPanelCapturing(false);
    }

    // One pass of the loop: the client brought forward and told to copy its letter.
    // Every failure is ignored; the user ends a capture that gets nothing with Cancel.
    // Once ActivateAol has failed in a capture (the client would not start, or
    // started without a window), later passes only activate, so that a broken client
    // is not started again twenty times a second.
    bool askClientForText(bool& activateAolFailed)
    {
        try {
            if (!activateAolFailed) {
                try {
                    activateAolOrFail();
                } catch (const ClientUnreachable&) {
                    activateAolFailed = true;
                    throw;
                }
            }
            activateClient();
            sendToClient(QStringLiteral("(^A)(^C)"));
            return true;
        } catch (const ClientUnreachable&) {
            return false;
        }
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
        return config::ArchiveIncoming && store::IncomingUpper > store::IncomingProcessed;
    }

} // namespace

QString idleStatusText()
{
    return config::ProgramTitle + QStringLiteral(" - ") + config::CurrentScreenName;
}

void GetMail()
{
    SessionWindows& panel = sessionWindows();
    platform::WindowSystem& ws = platform::windowSystem();

    ++store::IncomingUpper;
    const QString path = store::incomingPath(store::IncomingUpper);
    if (path.isEmpty()) {
        // Number 1000 would give a name outside the letter patterns: the letter
        // would be written where no part of the program looks for it.
        --store::IncomingUpper;
        platform::message(CaptureBatchFull, config::ProgramTitle, Icon::Warning, Buttons::Ok);
        backToIdle();
        return;
    }

    UnstickRequested = false;
    ws.clearClipboard();

    panel.setPanelStatus(ReceivingText);
    panel.setPanelCapturing(true);

    PointerConfinement pointer;
    platform::WindowRect panelRect;
    if (panel.panelRect(panelRect))
        pointer.confine(panelRect);

    QString text;
    bool activateAolFailed = false;
    for (;;) {
        panel.processEvents(0);
        const bool reached = askClientForText(activateAolFailed);
        if (UnstickRequested)
            break;
        text = ws.clipboardText();
        if (!text.isEmpty())
            break;
        if (!reached)
            panel.processEvents(IdlePassWaitMs);
    }
    pointer.release();

    if (UnstickRequested) {
        --store::IncomingUpper;
        backToIdle();
        UnstickRequested = false;
        return;
    }

    panel.setPanelStatus(CopyingText);
    const QByteArray bytes = store::letterBytes(text) + QByteArrayLiteral("\r\n");
    if (!writeIncomingFile(path, bytes)) {
        --store::IncomingUpper;
        backToIdle();
        UnstickRequested = false;
        return;
    }

    UnstickRequested = false;
    panel.setPanelStatus(SavedText);
    panel.setPanelCapturing(false);
}

void planIncomingMail(store::SessionEnd& end, const QDateTime& archived)
{
    if (!archivesCapturedLetters())
        return;
    for (int number = store::IncomingProcessed + 1; number <= store::IncomingUpper; ++number) {
        QByteArray content;
        store::runFileStep(QStringLiteral("ArchiveIn"),
            [&] { return platform::files().readAll(store::incomingPath(number), content); });
        end.addArchiveEntry(
            archive::incomingArchivePath(), archive::incomingEntry(content, archived));
    }
}

void finishIncomingMail(const QDateTime& archived)
{
    if (store::IncomingUpper > store::IncomingProcessed) {
        store::enlargeIncomingFlags();
        if (archivesCapturedLetters()) {
            for (int number = store::IncomingProcessed + 1; number <= store::IncomingUpper;
                 ++number) {
                archive::ArchiveIn(number, archived);
                store::IncomingArchived[number] = true;
            }
            archive::warnIfArchiveLarge(archive::ArchiveKind::Incoming);
        }
        if (store::IncomingUpper > 0)
            sessionWindows().enableReadWindowNext();
        store::IncomingProcessed = store::IncomingUpper;
    }
    if (store::IncomingProcessed >= 0)
        sessionWindows().showReadWindow();
}

} // namespace client

#pragma once

#include "client/ClientDriver.h"
#include "client/CopyProgress.h"
#include "client/CopytoAol.h"
#include "client/GetMail.h"
#include "client/SentLetters.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "doubles/TestEnvironment.h"
#include "store/Incoming.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// Postlyne's own windows as the session sees them: write windows with their fields,
// and a record of every step the session asked of the main window, the read window
// and the panel.
class FakeSessionWindows : public client::SessionWindows {
public:
    struct WriteWindow {
        store::LetterRecord fields;
        // What DirtyMail does for this window; nothing by default (an unchanged letter).
        std::function<store::QueueOutcome(int index)> settle;
    };
    QVector<WriteWindow> writeWindows;
    QStringList log;
    QVector<store::LetterRecord> keptLetters;
    QString status = QStringLiteral("Logging On...");
    bool capturing = false;
    bool minimised = false;
    QSize panelTwips { 2280, 960 };
    QPoint panelTwipsPosition;
    platform::WindowRect panelScreenRect { 300, 400, 452, 464 };
    bool panelShown = false;
    // The Cancel of the note "Starting the client..." while it is shown.
    std::function<void()> cancelStart;
    // Runs when the note is shown, to play the user (a press of its Cancel, say).
    std::function<void()> onNote;
    // The copying's progress and the list of letters sent; none when null.
    client::CopyProgress* progress = nullptr;
    client::SentLetterChoice* sentChoice = nullptr;

    client::CopyProgress& copyProgress() override
    {
        return progress ? *progress : client::noCopyProgress();
    }
    client::SentLetterChoice& sentLetterChoice() override
    {
        return sentChoice ? *sentChoice : client::noSentLetterChoice();
    }

    store::QueueOutcome dirtyMail(int index) override
    {
        log << QStringLiteral("dirty %1").arg(index);
        return writeWindows[index].settle ? writeWindows[index].settle(index)
                                          : store::QueueOutcome::GoOn;
    }
    store::LetterRecord writeWindowLetter(int index) override { return writeWindows[index].fields; }
    void closeWriteWindow(int index) override
    {
        log << QStringLiteral("close %1 %2").arg(index).arg(writeWindows[index].fields.Subject);
        writeWindows.remove(index);
        store::WriteInfo.remove(index);
        --store::WriteWindowUpper;
    }
    void openKeptLetter(const store::LetterRecord& letter) override
    {
        log << QStringLiteral("kept ") + letter.Subject;
        keptLetters << letter;
    }
    void showMainWindow() override { log << QStringLiteral("show main"); }
    void hideMainWindow() override { log << QStringLiteral("hide main"); }
    void closeReadWindow() override { log << QStringLiteral("close read"); }
    void enableReadWindowNext() override { log << QStringLiteral("enable next"); }
    void showReadWindow() override { log << QStringLiteral("show read"); }
    void showPanel() override
    {
        log << QStringLiteral("show panel");
        panelShown = true;
    }
    void closePanel() override
    {
        if (!panelShown)
            return;
        log << QStringLiteral("close panel");
        panelShown = false;
    }
    bool panelIsOpen() override { return panelShown; }
    bool panelIsMinimised() override { return minimised; }
    QSize panelSizeTwips() override { return panelTwips; }
    void movePanelTwips(int left, int top) override
    {
        log << QStringLiteral("move %1,%2").arg(left).arg(top);
        panelTwipsPosition = QPoint(left, top);
    }
    bool panelRect(platform::WindowRect& rect) override
    {
        rect = panelScreenRect;
        return true;
    }
    void setPanelStatus(const QString& text) override
    {
        log << QStringLiteral("status ") + text;
        status = text;
    }
    QString panelStatus() override { return status; }
    void setPanelCapturing(bool on) override
    {
        log << QStringLiteral("capturing %1").arg(on);
        capturing = on;
    }
    void showClientStarting(std::function<void()> cancel) override
    {
        log << QStringLiteral("note shown");
        cancelStart = std::move(cancel);
        if (onNote)
            onNote();
    }
    void hideClientStarting() override
    {
        log << QStringLiteral("note hidden");
        cancelStart = nullptr;
    }

    // Adds a write window with its WriteInfo slot; `queued` writes its queue file.
    int addWindow(const store::LetterRecord& fields, bool queued, bool dirty = false)
    {
        WriteWindow w;
        w.fields = fields;
        writeWindows << w;
        store::WriteInfoRecord info;
        info.Dirty = dirty;
        info.AttachedFile = fields.AttachedFile;
        info.ArchiveWhenSent = config::User.ArchiveOutgoing;
        store::WriteInfo << info;
        ++store::WriteWindowUpper;
        const int index = store::WriteWindowUpper;
        if (queued)
            queue(index);
        return index;
    }

    // The client holds every queued letter, as a whole copying leaves it.
    static void markAllCopied()
    {
        client::Session.CopiedToClient = true;
        client::Session.TypedQueueFiles.clear();
        for (const store::WriteInfoRecord& info : std::as_const(store::WriteInfo)) {
            if (!info.QueueFile.isEmpty())
                client::Session.TypedQueueFiles << info.QueueFile;
        }
    }

    // Writes the window's fields as its queue file, as AddQueue would.
    void queue(int index)
    {
        store::WriteInfoRecord& info = store::WriteInfo[index];
        if (info.QueueFile.isEmpty()) {
            ++store::QueueCounter;
            info.QueueFile = store::archiveFile(store::queueFileName(store::QueueCounter));
        }
        store::LetterRecord letter = writeWindows[index].fields;
        letter.Body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QFile file(info.QueueFile);
        file.open(QIODevice::WriteOnly);
        file.write(store::letterFileBytes(letter, store::LetterLayout::WriteWindow));
        info.Dirty = false;
    }
};

// The copying's progress as a record of what it was told, with the user's press of
// "Stop after this letter" once letter `stopAfter` is typed (0: never).
struct RecordingCopyProgress : client::CopyProgress {
    QStringList log;
    int stopAfter = 0;
    int ends = 0;
    std::optional<platform::WindowRect> place;
    // Runs when the copying ends, to see what holds at that moment.
    std::function<void()> onEnd;
    int letter = 0;

    std::optional<platform::WindowRect> letterStarts(
        int number, int count, const platform::WindowRect&) override
    {
        letter = number;
        log << QStringLiteral("letter %1 of %2").arg(number).arg(count);
        return place;
    }
    void stepReached(client::CopyStep step, const QString& attachment) override
    {
        log << QStringLiteral("step %1 %2").arg(int(step)).arg(attachment).trimmed();
    }
    bool stopRequested() override { return stopAfter > 0 && letter >= stopAfter; }
    void copyingEnds() override
    {
        ++ends;
        if (onEnd)
            onEnd();
    }
};

// The list of the letters that went, ticked as scripted; it keeps what it was shown.
struct ScriptedSentChoice : client::SentLetterChoice {
    QVector<int> ticks;
    QVector<QVector<store::LetterRecord>> shown;
    QVector<int> chooseSent(const QVector<store::LetterRecord>& letters) override
    {
        shown << letters;
        return ticks;
    }
};

// A fresh archive directory, the program's state at its start values, the client
// running as window 7 "America Online", and every double installed.
struct ClientFixture : platform::TestEnvironment {
    std::unique_ptr<QTemporaryDir> dir;
    FakeSessionWindows windows;
    RecordingCopyProgress progress;
    ScriptedSentChoice sentChoice;

    static constexpr platform::WindowHandle ClientWindow = 7;
    static inline const platform::WindowRect ClientRect { 100, 50, 740, 530 };

    ClientFixture()
        : dir(std::make_unique<QTemporaryDir>())
    {
        store::resetMailState();
        config::resetSettingsState();
        client::resetClientState();
        config::User.ArchivePath = dir->path() + QLatin1Char('/');
        config::User.ProgramPath = QStringLiteral("/opt/aol/");
        config::CurrentScreenName = QStringLiteral("Jo Writer");
        config::User.InArchiveName = QStringLiteral("in.arc");
        config::User.OutArchiveName = QStringLiteral("out.arc");
        config::User.MaxArchiveSize = 1000000;
        windows.progress = &progress;
        windows.sentChoice = &sentChoice;
        client::setSessionWindows(&windows);
        windowSystem.windows << platform::ScriptedWindow { ClientWindow,
            QStringLiteral("AOL Frame"), QStringLiteral("America Online"), false, ClientRect };
    }
    ~ClientFixture() { client::setSessionWindows(nullptr); }

    QString path(const QString& name) const { return dir->filePath(name); }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }
    QByteArray contents(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // A client that fails: its program does not start (a start error other than 0), or it
    // never takes the keystroke string `undeliverable` (when not empty).
    void breakClient(int startError, const QString& undeliverable)
    {
        if (startError) {
            windowSystem.windows.clear();
            windowSystem.startError = startError;
        }
        if (!undeliverable.isEmpty())
            windowSystem.undeliverableKeys << undeliverable;
    }

    // The texts and keys that reached the client, in order: "keys ...",
    // "clipboard ..." and "clear clipboard".
    QStringList typed() const
    {
        QStringList out;
        for (const QString& call : windowSystem.calls) {
            if (call.startsWith(QLatin1String("keys "))
                || call.startsWith(QLatin1String("clipboard "))
                || call == QLatin1String("clear clipboard"))
                out << call;
        }
        return out;
    }
};

inline store::LetterRecord letter(const QString& to, const QString& subject,
    const QString& body = QStringLiteral("Hello"), const QString& cc = QString(),
    const QString& attached = QString())
{
    store::LetterRecord r;
    r.Date = QStringLiteral("12/22/2026 9:30:00 AM");
    r.To = to;
    r.CC = cc;
    r.Subject = subject;
    r.Body = body;
    r.AttachedFile = attached;
    return r;
}

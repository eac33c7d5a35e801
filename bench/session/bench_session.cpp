// Two figures of the on-line session under Xvfb against a stand-in client:
//  1. CopytoAol with N queued letters (To, CC, Subject, a text of a few lines,
//     every fifth with an attachment): milliseconds per letter on average;
//  2. a capture as "&Copy" runs it (the panel's placement, then GetMail) of a
//     letter the client shows, until "Document saved to disk!": median and worst.
// Options: --client=qt (the Qt stand-in, the default), --client=win64 or
// --client=win32 (the Win32 stand-in under Wine, installed in a 64-bit or a
// 32-bit prefix); --wm=openbox runs a window manager on the server.
#include "WinePrefix.h"
#include "XServer.h"

#include "client/ClientDriver.h"
#include "client/CopytoAol.h"
#include "client/GetMail.h"
#include "client/Logon.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"
#include "store/Incoming.h"
#include "store/LetterFiles.h"
#include "store/MailState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

bool waitForEvent(const QString& log, const QString& line, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly)
            && QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).contains(line))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The session's window side without windows: the status the capture shows.
class StatusOnly : public client::SessionWindows {
public:
    QString status;
    void dirtyMail(int) override { }
    store::LetterRecord writeWindowLetter(int) override { return {}; }
    void closeWriteWindow(int) override { }
    void openKeptLetter(const store::LetterRecord&) override { }
    void showMainWindow() override { }
    void hideMainWindow() override { }
    void closeReadWindow() override { }
    void enableReadWindowNext() override { }
    void showReadWindow() override { }
    void showPanel() override { }
    bool panelIsMinimised() override { return false; }
    QSize panelSizeTwips() override { return { 2280, 960 }; }
    void movePanelTwips(int, int) override { }
    bool panelRect(platform::WindowRect&) override { return false; }
    void setPanelStatus(const QString& text) override { status = text; }
    QString panelStatus() override { return status; }
    void setPanelCapturing(bool) override { }
    void processEvents(int waitMs) override
    {
        QCoreApplication::processEvents();
        if (waitMs > 0)
            QThread::msleep(waitMs);
    }
};

} // namespace

// The client's program directory, ending in "/": the build's Qt stand-in, or the
// Win32 stand-in copied into drive C of the benchmark's Wine prefix.
QString installClient(const QString& client, QString* why)
{
    if (client == QLatin1String("qt"))
        return QStringLiteral(WAOL_DIR) + QLatin1Char('/');
    const bool win32 = client == QLatin1String("win32");
    const QString build = QStringLiteral(WAOL_WIN32_DIR "/")
        + (win32 ? QStringLiteral("i686") : QStringLiteral("x86_64"));
    const QString prefix
        = winetest::preparedPrefix(win32 ? QStringLiteral("win32") : QStringLiteral("win64"), why);
    if (prefix.isEmpty())
        return {};
    winetest::endPrefix(prefix);
    const QString dir = prefix + QStringLiteral("/drive_c/WAOL");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (const QString& name : { QStringLiteral("waol.exe"), QStringLiteral("waol.ini") }) {
        if (!QFile::copy(build + QLatin1Char('/') + name, dir + QLatin1Char('/') + name)) {
            *why = QStringLiteral("no Win32 stand-in in ") + build;
            return {};
        }
    }
    return dir + QLatin1Char('/');
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString clientKind = QStringLiteral("qt");
    XServer::WindowManager wm = XServer::WindowManager::None;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--client="))
            clientKind = QString::fromLatin1(arg.mid(9));
        else if (arg == "--wm=openbox")
            wm = XServer::WindowManager::Openbox;
        else
            numbers.push_back(std::max(1, atoi(argv[i])));
    }
    const int letters = numbers.size() > 0 ? numbers[0] : 50;
    const int captures = numbers.size() > 1 ? numbers[1] : 20;

    XServer server;
    QString why;
    if (!server.start(wm, &why)) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    const QString service = dir.filePath(QStringLiteral("service"));
    const QString log = dir.filePath(QStringLiteral("events.log"));
    QDir().mkpath(service + QStringLiteral("/mailbox"));
    QDir().mkpath(service + QStringLiteral("/outbox"));
    {
        QFile letter(service + QStringLiteral("/mailbox/001.txt"));
        letter.open(QIODevice::WriteOnly);
        QByteArray text = "Subj:\tMinutes\r\nDate:\tTue, Mar 5, 1996 4:40 PM\r\nFrom:\tBob "
                          "Lee\r\nTo:\tJo\r\n\r\n";
        for (int i = 0; i < 60; ++i)
            text += "A line of the minutes of the meeting, number " + QByteArray::number(i)
                + ".\r\n";
        letter.write(text);
    }
    qputenv("WAOL_SERVICE_DIR", service.toLocal8Bit());
    qputenv("WAOL_EVENT_LOG", log.toLocal8Bit());

    platform::ScriptedMessageBoxes boxes;
    platform::setMessageBoxes(&boxes);
    StatusOnly windows;
    client::setSessionWindows(&windows);
    config::ResetSettingsState();
    store::ResetMailState();
    config::CurrentScreenName = QStringLiteral("Jo Writer");
    config::ArchivePath = dir.path() + QLatin1Char('/');
    config::ProgramPath = installClient(clientKind, &why);
    if (config::ProgramPath.isEmpty()) {
        std::fprintf(stderr, "no client: %s\n", qPrintable(why));
        return 1;
    }
    platform::setClientProgramLocator(
        [] { return config::ProgramPath + client::ClientProgramName; });
    const QString attachment = dir.filePath(QStringLiteral("plan.txt"));
    QFile(attachment).open(QIODevice::WriteOnly);

    // 1. The queue.
    for (int i = 0; i < letters; ++i) {
        store::LetterRecord letter;
        letter.Date = QStringLiteral("12/22/2026 9:30:00 AM");
        letter.To = QStringLiteral("friend%1@example.com").arg(i);
        letter.CC = i % 2 ? QStringLiteral("cc%1@example.com").arg(i) : QString();
        letter.Subject = QStringLiteral("Letter number %1").arg(i);
        letter.Body
            = QStringLiteral("Dear friend,\r\nthis is letter %1 of the queue.\r\nRegards,\r\nJo")
                  .arg(i);
        letter.AttachedFile = i % 5 == 4 ? attachment : QString();
        store::WriteInfoRecord info;
        info.Dirty = false;
        info.QueueFile = store::ArchiveFile(store::QueueFileName(i));
        info.AttachedFile = letter.AttachedFile;
        QFile file(info.QueueFile);
        file.open(QIODevice::WriteOnly);
        file.write(store::LetterFileBytes(letter, store::LetterLayout::WriteWindow));
        store::WriteInfo << info;
    }
    store::WriteWindowUpper = letters - 1;
    store::QueueCounter = letters - 1;

    // The client is started by the copying itself, as at a first log-on; the
    // start is timed apart from the letters.
    QElapsedTimer clock;
    clock.start();
    if (client::ActivateAol() != 0) {
        std::fprintf(stderr, "the stand-in did not come up\n");
        return 1;
    }
    const double startMs = since(clock);
    clock.restart();
    client::CopytoAol();
    const double copyMs = since(clock);
    if (!boxes.texts().isEmpty()) {
        std::fprintf(stderr, "the copying reported: %s\n",
            qPrintable(boxes.texts().join(QLatin1String(" | "))));
        return 1;
    }
    QFile events(log);
    events.open(QIODevice::ReadOnly);
    const int pastedTexts
        = QString::fromUtf8(events.readAll()).count(QLatin1String("\npaste Text "));
    if (qEnvironmentVariableIsSet("BENCH_SESSION_EVENTS"))
        QFile::copy(log, qEnvironmentVariable("BENCH_SESSION_EVENTS"));
    std::printf("client: %s\n", qPrintable(clientKind));
    std::printf("client start (ActivateAol): %.0f ms\n", startMs);
    std::printf("CopytoAol, %d letters (%d with an attachment): %.0f ms, %.1f ms per letter; %d "
                "texts arrived\n",
        letters, letters / 5, copyMs, copyMs / letters, pastedTexts);

    // 2. Captures of an open letter: sign on, open the mailbox and the letter.
    platform::WindowSystem& ws = platform::windowSystem();
    client::ActivateAol();
    client::ActivateClientByTitle();
    ws.sendKeys(QStringLiteral("(%WC)"));
    ws.sendKeys(QStringLiteral("(%G{ENTER})"));
    ws.sendKeys(QStringLiteral("{ENTER}"));
    if (!waitForEvent(log, QStringLiteral("open New Mail"), 10000)) {
        std::fprintf(stderr, "the stand-in did not sign on\n");
        return 1;
    }
    ws.sendKeys(QStringLiteral("{ENTER}"));
    if (!waitForEvent(log, QStringLiteral("open Minutes"), 10000)) {
        std::fprintf(stderr, "the stand-in did not open the letter\n");
        return 1;
    }
    std::vector<double> ms;
    for (int i = 0; i < captures; ++i) {
        store::IncomingUpper = -1;
        clock.restart();
        client::PlacePanel();
        client::GetMail();
        ms.push_back(since(clock));
        if (windows.status != client::SavedText) {
            std::fprintf(stderr, "capture %d ended with \"%s\"\n", i, qPrintable(windows.status));
            return 1;
        }
    }
    std::sort(ms.begin(), ms.end());
    QFile captured(store::IncomingPath(0));
    captured.open(QIODevice::ReadOnly);
    std::printf("capture from Copy to \"Document saved to disk!\", %d times, %lld bytes: median "
                "%.1f ms, worst %.1f ms\n",
        captures, captured.size(), ms[ms.size() / 2], ms.back());

    client::LogOff();
    server.stop();
    std::fflush(stdout);
    std::_Exit(0);
}

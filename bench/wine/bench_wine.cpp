// How long one window question to the running Wine helper takes (the lookup of
// the client's window by its class, its caption, its rectangle), beside the
// floor of the mechanism, a line echoed by a running `cat` through two pipes,
// and beside the peer, a Win32 program started for one question. The last line
// is the ratio of a question to the floor.
#include "WinePrefix.h"
#include "XServer.h"

#include "platform/Platform.h"
#include "platform/wine/ClientWindowSystem.h"
#include "platform/wine/HelperConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double since(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int questions = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    XServer server;
    QString why;
    if (!server.start(XServer::WindowManager::None, &why)) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(why));
        return 1;
    }
    const QString prefix = winetest::preparedPrefix(QStringLiteral("win64"), &why);
    if (prefix.isEmpty()) {
        std::fprintf(stderr, "no Wine prefix: %s\n", qPrintable(why));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    const QString helperExe = platform::wine::helperExecutable(QStringLiteral("x86_64"));
    platform::wine::WineSetup setup = platform::wine::planWineSetup(helperExe, env);
    setup.prefix = prefix;
    platform::wine::HelperConnection helper(setup);
    if (!helper.ask({ QStringLiteral("hello") }).ok()) {
        std::fprintf(stderr, "the helper did not start: %s\n", qPrintable(helper.problem()));
        return 1;
    }

    QProcess cat;
    cat.start(QStringLiteral("cat"), {});
    cat.waitForStarted();

    std::vector<double> askMs, floorMs;
    const QStringList question { QStringLiteral("find"), QStringLiteral("AOL Frame") };
    for (int i = 0; i < questions; ++i) {
        QElapsedTimer t;
        t.start();
        helper.ask(question);
        askMs.push_back(since(t));

        t.start();
        cat.write("find\tAOL Frame\n");
        while (!cat.canReadLine())
            cat.waitForReadyRead(1000);
        cat.readLine();
        floorMs.push_back(since(t));
    }

    // The peer: one helper started for one question, as often as it is worth.
    std::vector<double> startMs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess once;
        once.setProcessEnvironment(setup.environment(env));
        once.start(setup.wine, { helperExe });
        once.write("find\tAOL Frame\n");
        once.closeWriteChannel();
        once.waitForFinished(30000);
        startMs.push_back(since(t));
    }
    cat.closeWriteChannel();
    cat.waitForFinished();

    // The client's side of a letter: an activation of the client that is active
    // already, and one keystroke string, into a Win32 window under Wine.
    const QString program = prefix + QStringLiteral("/drive_c/Postlyne Bench/waol.exe");
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile::remove(program);
    QFile::copy(QStringLiteral(POSTLYNE_TEST_FRAMES "/x86_64/testframe.exe"), program);
    platform::setClientProgramLocator([&] { return program; });
    platform::wine::ClientWindowSystem ws;
    std::vector<double> activateMs, keysMs;
    if (ws.startProgram(program) == 0) {
        const platform::WindowHandle frame = ws.waitForWindow(QStringLiteral("AOL Frame"), 20000);
        const QString caption = ws.windowText(frame, platform::CaptionLimit);
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            ws.activate(caption);
            activateMs.push_back(since(t));
            t.start();
            ws.sendKeys(QStringLiteral("{TAB}"));
            keysMs.push_back(since(t));
        }
    }
    winetest::endPrefix(prefix);
    server.stop();

    const double ask = median(askMs), floor = median(floorMs), start = median(startMs);
    std::printf("window question to the running helper: %.3f ms (median of %d; goal 5 ms)\n", ask,
        questions);
    std::printf("floor, a line through a running cat:    %.3f ms\n", floor);
    std::printf("peer, a helper started per question:    %.1f ms\n", start);
    if (!activateMs.empty()) {
        std::printf("activation of the active Win32 client:  %.2f ms\n", median(activateMs));
        std::printf("one keystroke string into it:           %.2f ms\n", median(keysMs));
    }
    std::printf("ratio of a window question to the floor: %.1fx\n", ask / floor);
    std::fflush(stdout);
    std::_Exit(0);
}

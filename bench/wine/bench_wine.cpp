// How long one window question to the running Wine helper takes (the lookup of
// the client's window by its class, its caption, its rectangle), beside the
// floor of the mechanism, a line echoed by a running `cat` through two pipes,
// and beside the peer, a Win32 program started for one question. The last line
// is the ratio of a question to the floor. Then, without and with a window
// manager, an activation of the Win32 window and one keystroke string into it,
// beside the floor of a key (bench/driver/KeyFloor.h) into the same window.
#include "KeyFloor.h"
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

struct ClientFigures {
    const char* name;
    bool ok = false;
    double activateMs = 0;
    double keysMs = 0;
    double floorMs = 0;
};

ClientFigures clientFigures(
    XServer::WindowManager wm, const char* name, const QString& program, const QString& prefix)
{
    ClientFigures f { name };
    XServer server;
    QString why;
    if (!server.start(wm, &why))
        return f;
    {
        platform::wine::ClientWindowSystem ws;
        KeyFloor floor;
        if (ws.startProgram(program) == 0) {
            const platform::WindowHandle frame
                = ws.waitForWindow(QStringLiteral("AOL Frame"), 20000);
            const QString caption = ws.windowText(frame, platform::CaptionLimit);
            const platform::wine::Reply x11
                = ws.wine()->ask({ QStringLiteral("x11"), QString::number(frame) });
            f.ok = frame && ws.activate(caption) == platform::Activation::Done
                && floor.open(x11.value().toULong());
            std::vector<double> activateMs, keysMs, floorMs;
            for (int i = 0; f.ok && i < 100; ++i) {
                QElapsedTimer t;
                t.start();
                ws.activate(caption);
                activateMs.push_back(since(t));
                t.start();
                ws.sendKeys(QStringLiteral("x"));
                keysMs.push_back(since(t));
                floorMs.push_back(floor.type('x'));
            }
            if (f.ok) {
                f.activateMs = median(activateMs);
                f.keysMs = median(keysMs);
                f.floorMs = median(floorMs);
            }
        }
    }
    winetest::endPrefix(prefix);
    server.stop();
    return f;
}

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

    winetest::endPrefix(prefix);
    server.stop();

    // The client's side of a letter, without and with a window manager: an
    // activation of the client that is active already, and one keystroke string
    // into a Win32 window under Wine, beside its floor (the same key by XTest +
    // XSync + one ping, into the same window), in alternating rounds.
    const QString program = prefix + QStringLiteral("/drive_c/Postlyne Bench/waol.exe");
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile::remove(program);
    QFile::copy(QStringLiteral(POSTLYNE_TEST_FRAMES "/x86_64/testframe.exe"), program);
    platform::setClientProgramLocator([&] { return program; });
    std::vector<ClientFigures> clients;
    for (const auto& [wm, name] : { std::pair { XServer::WindowManager::None, "none" },
             std::pair { XServer::WindowManager::Openbox, "openbox" } }) {
        if (XServer::available(wm))
            clients.push_back(clientFigures(wm, name, program, prefix));
    }

    const double ask = median(askMs), floor = median(floorMs), start = median(startMs);
    std::printf("window question to the running helper: %.3f ms (median of %d; goal 5 ms)\n", ask,
        questions);
    std::printf("floor, a line through a running cat:    %.3f ms\n", floor);
    std::printf("peer, a helper started per question:    %.1f ms\n", start);
    for (const ClientFigures& c : clients) {
        if (!c.ok) {
            std::printf("window manager %s: the Win32 window did not come up\n", c.name);
            continue;
        }
        std::printf("window manager %s: activation of the active Win32 client %.2f ms; one "
                    "keystroke string into it %.2f ms, its floor (XTest + XSync + one ping) "
                    "%.2f ms: %.1fx\n",
            c.name, c.activateMs, c.keysMs, c.floorMs, c.keysMs / c.floorMs);
    }
    std::printf("ratio of a window question to the floor: %.1fx\n", ask / floor);
    std::fflush(stdout);
    std::_Exit(0);
}

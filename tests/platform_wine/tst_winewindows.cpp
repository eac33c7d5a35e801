// The window system for a client that is a Windows program, for real: Wine, a
// prefix of each architecture, a Win32 window of class "AOL Frame" on an X
// server of the test's own, and the helper that answers inside the prefix.
#include "UserInput.h"
#include "WinePrefix.h"
#include "XServer.h"

#include "client/ClientDriver.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "platform/wine/ClientWindowSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

const QString Caption = QString::fromUtf8("America Online — Grüße ✓");

// The Unix processes whose command line holds `program` and that run in the prefix.
QList<qint64> processesIn(const QString& prefix, const QByteArray& program)
{
    QList<qint64> found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        QFile environ(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
        if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        if (cmdline.readAll().contains(program)
            && environ.readAll().split('\0').contains("WINEPREFIX=" + prefix.toUtf8()))
            found << id;
    }
    return found;
}

QList<qint64> helperProcesses(const QString& prefix)
{
    return processesIn(prefix, "postlyne-winhelper.exe");
}

bool waitUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

// Runs in a child process of the test: holds a helper until it is killed.
int holdHelper(const QString& program)
{
    platform::wine::WineSetup setup
        = platform::wine::planWineSetup(program, QProcessEnvironment::systemEnvironment());
    platform::wine::HelperConnection helper(setup);
    if (!helper.ask(platform::wine::protocol::Command::Hello).ok())
        return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;)
        pause(); // until the test kills this process
}

class WineWindowsTest : public QObject {
    Q_OBJECT

public:
    explicit WineWindowsTest(const QString& arch)
        : m_arch(arch)
    {
    }

private:
    QString m_arch; // "win64" or "win32"
    XServer m_server;
    QString m_prefix, m_program;
    std::unique_ptr<platform::wine::ClientWindowSystem> m_ws;
    platform::WindowHandle m_frame = 0;

    platform::wine::ClientWindowSystem& ws() { return *m_ws; }

    QString frameBuild() const
    {
        return QStringLiteral(POSTLYNE_TEST_FRAMES "/")
            + (m_arch == QLatin1String("win32") ? QStringLiteral("i686") : QStringLiteral("x86_64"))
            + QStringLiteral("/testframe.exe");
    }

    QString copyAll()
    {
        if (ws().sendKeys(QStringLiteral("(^A)(^C)")) != platform::KeysResult::Delivered)
            return QStringLiteral("<keys not delivered>");
        QString text;
        waitUntil([&] { return !(text = ws().clipboardText()).isEmpty(); }, 3000);
        return text;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (winetest::wineProgram().isEmpty())
            QSKIP("Wine is not installed");
        if (!QFileInfo::exists(frameBuild()))
            QSKIP("the Windows test programs are not built (no MinGW-w64)");
        if (!XServer::available(XServer::WindowManager::None))
            QSKIP("no Xvfb");
        QVERIFY2(m_server.start(XServer::WindowManager::None, &why), qPrintable(why));
        m_prefix = winetest::preparedPrefix(m_arch, &why);
        QVERIFY2(!m_prefix.isEmpty(), qPrintable(why));
        winetest::endPrefix(m_prefix);
        // Installed as a user would have it: in the prefix's drive C.
        const QString dir = m_prefix + QStringLiteral("/drive_c/Postlyne Test");
        QDir().mkpath(dir);
        m_program = dir + QStringLiteral("/waol.exe");
        QFile::remove(m_program);
        QVERIFY(QFile::copy(frameBuild(), m_program));
        platform::setClientProgramLocator([this] { return m_program; });
        m_ws = std::make_unique<platform::wine::ClientWindowSystem>();
        platform::setWindowSystem(m_ws.get());
    }

    void cleanupTestCase()
    {
        platform::setWindowSystem(nullptr);
        m_ws.reset();
        platform::setClientProgramLocator(nullptr);
        if (!m_prefix.isEmpty())
            winetest::endPrefix(m_prefix);
        m_server.stop();
    }

    // Started through Wine in the prefix that holds it, found by its Win32
    // class, its caption read in full and cut as the window-text query cuts it.
    void startAndFind()
    {
        QVERIFY(ws().wine());
        QCOMPARE(ws().wine()->setup().prefix, QDir(m_prefix).canonicalPath());
        QCOMPARE(ws().findWindow(client::ClientWindowClass), platform::WindowHandle(0));
        QCOMPARE(ws().startProgram(m_program), 0);
        m_frame = ws().waitForWindow(client::ClientWindowClass, 20000);
        QVERIFY(m_frame != 0);
        QCOMPARE(ws().findWindow(client::ClientWindowClass), m_frame);
        QCOMPARE(ws().windowText(m_frame, platform::CaptionLimit), Caption);
        QCOMPARE(ws().windowText(m_frame, 9), Caption.left(8));
        platform::WindowRect r;
        QVERIFY(ws().windowRect(m_frame, r));
        QVERIFY(r.right - r.left >= 600 && r.bottom - r.top >= 400);
        QVERIFY(!ws().isIconic(m_frame));
        QCOMPARE(ws().findWindow(QStringLiteral("No Such Class")), platform::WindowHandle(0));
        QCOMPARE(ws().windowText(m_frame + 1000000, platform::CaptionLimit), QString());
    }

    // Keys typed into the Win32 window after an activation by its caption, and
    // its text copied back through the Win32 clipboard, line ends as Windows has them.
    void activateTypeAndCopy()
    {
        const QString caption = ws().windowText(m_frame, platform::CaptionLimit);
        QCOMPARE(ws().activate(caption), platform::Activation::Done);
        QCOMPARE(
            ws().activate(QStringLiteral("No Such Caption")), platform::Activation::NoSuchCaption);
        QCOMPARE(
            ws().sendKeys(QStringLiteral("Hello{ENTER}World")), platform::KeysResult::Delivered);
        ws().clearClipboard();
        QVERIFY(!ws().clipboardHasText());
        QCOMPARE(copyAll(), QStringLiteral("Hello\r\nWorld"));
    }

    // The client is activated before nearly every string, mostly while it has the
    // focus already; that must still notice another program taking the focus,
    // and the client renaming itself.
    void activationNoticesChanges()
    {
        const QString caption = ws().windowText(m_frame, platform::CaptionLimit);
        const QString renamed = QStringLiteral("America Online - Welcome");
        QCOMPARE(ws().activate(caption), platform::Activation::Done);
        QCOMPARE(ws().activate(caption), platform::Activation::Done);
        {
            userinput::PlainWindow other("Another Program");
            QVERIFY(other.ok());
            other.takeFocus();
            QCOMPARE(ws().activate(caption), platform::Activation::Done);
            QCOMPARE(ws().sendKeys(QStringLiteral("(^A)typed")), platform::KeysResult::Delivered);
            QCOMPARE(other.typed(), QString());
            ws().clearClipboard();
            QCOMPARE(copyAll(), QStringLiteral("typed"));
        }
        QCOMPARE(ws().activate(caption), platform::Activation::Done);
        QCOMPARE(ws().sendKeys(QStringLiteral("{F2}")), platform::KeysResult::Delivered);
        QTRY_COMPARE(ws().windowText(m_frame, platform::CaptionLimit), renamed);
        QCOMPARE(ws().activate(caption), platform::Activation::NoSuchCaption);
        QCOMPARE(ws().activate(renamed), platform::Activation::Done);
        QCOMPARE(ws().sendKeys(QStringLiteral("{F2}")), platform::KeysResult::Delivered);
        QTRY_COMPARE(ws().windowText(m_frame, platform::CaptionLimit), caption);
        QCOMPARE(ws().activate(renamed), platform::Activation::NoSuchCaption);
        QCOMPARE(ws().activate(caption), platform::Activation::Done);
    }

    // The clipboard is exact both ways: long texts, other alphabets, CR LF and
    // lone LF as they are; and what is put there is what the client pastes.
    void clipboardExact()
    {
        QString big;
        while (big.size() < 400 * 1024)
            big += QString::fromUtf8("Zeile für Zeile ✓ — 日本語\r\nlone\nend\t\\n ");
        QVERIFY(ws().setClipboardText(big));
        QVERIFY(ws().clipboardHasText());
        QCOMPARE(ws().clipboardText(), big);

        const QString letter = QString::fromUtf8("Grüße,\r\nJo — ✓\r\n");
        QVERIFY(ws().setClipboardText(letter));
        QCOMPARE(ws().activate(ws().windowText(m_frame, platform::CaptionLimit)),
            platform::Activation::Done);
        QCOMPARE(ws().sendKeys(QStringLiteral("(^A)(^V)")), platform::KeysResult::Delivered);
        ws().clearClipboard();
        QCOMPARE(copyAll(), letter);
    }

    void clientFilePaths()
    {
        QCOMPARE(ws().clientFilePath(QStringLiteral("/tmp/plan for 1996.txt")),
            QStringLiteral("Z:\\tmp\\plan for 1996.txt"));
    }

    // A minimised client is restored by ActivateAol through its system menu.
    void minimisedClientRestored()
    {
        config::User.ProgramPath = QFileInfo(m_program).absolutePath() + QLatin1Char('/');
        client::resetClientState();
        client::lookUpClient();
        client::readClientTitle();
        QVERIFY(client::ActivateAol().active());
        QCOMPARE(ws().sendKeys(QStringLiteral("(% )(N)")), platform::KeysResult::Delivered);
        QVERIFY(waitUntil([this] { return ws().isIconic(m_frame); }, 3000));
        QVERIFY(client::ActivateAol().active());
        QVERIFY(waitUntil([this] { return !ws().isIconic(m_frame); }, 3000));
        QCOMPARE(client::Session.ClientHwnd, m_frame);
    }

    // A helper that was killed is started again for the next question.
    void helperKilled()
    {
        const QList<qint64> running = helperProcesses(QDir(m_prefix).canonicalPath());
        QVERIFY(!running.isEmpty());
        for (qint64 pid : running)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(waitUntil(
            [&] { return helperProcesses(QDir(m_prefix).canonicalPath()).isEmpty(); }, 5000));
        QCOMPARE(ws().findWindow(client::ClientWindowClass), m_frame);
        QVERIFY(!helperProcesses(QDir(m_prefix).canonicalPath()).isEmpty());
    }

    // Killed while idle and again as Wine starts it anew: the helper is started
    // once more for the next question, not given up for the session.
    void helperKilledTwiceInARow()
    {
        const QString prefix = QDir(m_prefix).canonicalPath();
        const QList<qint64> first = helperProcesses(prefix);
        QVERIFY(!first.isEmpty());
        for (qint64 pid : first)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY(waitUntil([&] { return helperProcesses(prefix).isEmpty(); }, 5000));
        // The restart's process is killed as soon as it shows, before it is ready.
        std::atomic<bool> killedInRestart = false;
        std::thread killer([&] {
            QElapsedTimer clock;
            clock.start();
            while (!killedInRestart && clock.elapsed() < 10000) {
                for (qint64 pid : helperProcesses(prefix)) {
                    ::kill(pid_t(pid), SIGKILL);
                    killedInRestart = true;
                }
                QThread::msleep(2);
            }
        });
        ws().findWindow(client::ClientWindowClass);
        killer.join();
        QVERIFY(killedInRestart);
        QCOMPARE(ws().findWindow(client::ClientWindowClass), m_frame);
    }

    // The helper ends with the program that started it, also when that one is killed.
    void helperEndsWithPostlyne()
    {
        const QString prefix = QDir(m_prefix).canonicalPath();
        const QList<qint64> before = helperProcesses(prefix);
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--hold-helper"), m_program });
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("holding"));
        QVERIFY(helperProcesses(prefix).size() > before.size());
        holder.kill();
        holder.waitForFinished();
        QVERIFY(waitUntil([&] { return helperProcesses(prefix).size() == before.size(); }, 10000));
    }

    // The client ends in the middle of a session (it crashed, or the user closed
    // it): the keys meant for it fail, and it is no longer found, without a hang.
    void clientKilled()
    {
        const QString prefix = QDir(m_prefix).canonicalPath();
        QCOMPARE(ws().activate(Caption), platform::Activation::Done);
        const QList<qint64> clients = processesIn(prefix, "waol.exe");
        QVERIFY(!clients.isEmpty());
        for (qint64 pid : clients)
            ::kill(pid_t(pid), SIGKILL);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(
            waitUntil([this] { return ws().findWindow(client::ClientWindowClass) == 0; }, 5000));
        QCOMPARE(ws().activate(Caption), platform::Activation::NoSuchCaption);
        QVERIFY(ws().sendKeys(QStringLiteral("lost")) != platform::KeysResult::InvalidNotation);
        QVERIFY(clock.elapsed() < 10000);

        // Started again for the rest of the tests.
        QCOMPARE(ws().startProgram(m_program), 0);
        m_frame = ws().waitForWindow(client::ClientWindowClass, 20000);
        QVERIFY(m_frame != 0);
    }

    void clientClosed()
    {
        QCOMPARE(ws().activate(ws().windowText(m_frame, platform::CaptionLimit)),
            platform::Activation::Done);
        ws().sendKeys(QStringLiteral("(%{F4})"));
        QVERIFY(
            waitUntil([this] { return ws().findWindow(client::ClientWindowClass) == 0; }, 5000));
        QCOMPARE(ws().windowText(m_frame, platform::CaptionLimit), QString());
        platform::WindowRect r;
        QVERIFY(!ws().windowRect(m_frame, r));
        QCOMPARE(ws().activate(Caption), platform::Activation::NoSuchCaption);
    }
};

int runWineWindowsTests(int argc, char** argv)
{
    int failures = 0;
    for (const char* arch : { "win64", "win32" }) {
        WineWindowsTest t { QLatin1String(arch) };
        failures += QTest::qExec(&t, argc, argv);
    }
    return failures;
}

#include "tst_winewindows.moc"

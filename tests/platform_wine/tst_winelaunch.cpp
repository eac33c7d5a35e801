// The rules that decide how a client program is started: which kind of program
// the file holds, which Wine prefix holds it, and what the user is told when it
// cannot run.
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/Platform.h"
#include "platform/wine/HelperConnection.h"
#include "platform/wine/WineLaunch.h"
#include "platform/wine/WineWindowSystem.h"
#include "platform/x11/X11WindowSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using platform::wine::ExecutableKind;
using platform::wine::PrefixArch;

// Lets the enum be a column type in the test tables and be read back with QFETCH; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(ExecutableKind)

namespace {

// An "MZ" file whose header after the DOS stub is `header`.
QByteArray mzWith(const QByteArray& header)
{
    // The four bytes at 0x3c are the little-endian offset of the newer header. Setting the lowest
    // to 0x40 gives 64, the length of this stub, so the header appended below starts exactly
    // there.
    QByteArray bytes(0x40, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3c] = 0x40;
    return bytes + header;
}

QByteArray peFor(quint16 machine)
{
    // The length is given because the signature holds zero bytes, at the first of which a plain C
    // string would end.
    QByteArray header("PE\0\0", 4);
    // The machine number is stored low byte first: 0x8664 becomes 0x64, 0x86.
    header += char(machine & 0xff);
    header += char(machine >> 8);
    return mzWith(header + QByteArray(20, '\0'));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open() makes no folders, so the parents are made first; tests can then name deep
    // paths directly.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QProcessEnvironment environment(std::initializer_list<std::pair<const char*, QString>> values)
{
    // Starts empty instead of copying the system's environment, so a WINE, WINEPREFIX or PATH set
    // on the machine cannot change a result.
    QProcessEnvironment env;
    for (const auto& [name, value] : values)
        env.insert(QLatin1String(name), value);
    return env;
}

QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A wine program of the test's own that runs no Windows program but plays the
// helper: it notes each start (its process id) in $FAKE_HELPER_STARTS and then,
// as $FAKE_HELPER_MODE asks, answers every question, ends itself at its second
// start before it is ready (as a helper killed during its restart), or ends
// right after it said it was ready (as a helper that something keeps killing).
const char FakeHelperWine[] = R"(#!/bin/sh
echo $$ >> "$FAKE_HELPER_STARTS"
starts=$(wc -l < "$FAKE_HELPER_STARTS")
if [ "$FAKE_HELPER_MODE" = killed-in-restart ] && [ "$starts" -eq 2 ]; then kill -9 $$; fi
echo ready
[ "$FAKE_HELPER_MODE" = ends-when-ready ] && exit 0
while read -r line; do printf 'ok\t42\n'; done
)";

// The fake helper's wine program with a prefix and a helper file of its own
// (the helper is looked for in $POSTLYNE_WINE_HELPERS while it lives).
class FakeHelper {
public:
    FakeHelper(const QTemporaryDir& dir, const QByteArray& mode)
        : m_base(dir.filePath(QStringLiteral("fake-") + QString::fromLatin1(mode)))
    {
        const QString wine = m_base + QStringLiteral("/bin/wine");
        const QString exe = m_base + QStringLiteral("/pfx/drive_c/WAOL/waol.exe");
        m_ok = writeFile(wine, FakeHelperWine)
            && QFile::setPermissions(wine, QFile::ReadOwner | QFile::ExeOwner)
            && writeFile(m_base + QStringLiteral("/pfx/system.reg"), "#arch=win64\n")
            && writeFile(exe, peFor(0x8664))
            && writeFile(m_base + QStringLiteral("/helpers/x86_64/postlyne-winhelper.exe"), "MZ");
        QFile::remove(startsFile());
        qputenv("POSTLYNE_WINE_HELPERS", (m_base + QStringLiteral("/helpers")).toUtf8());
        qputenv("FAKE_HELPER_STARTS", startsFile().toUtf8());
        qputenv("FAKE_HELPER_MODE", mode);
        m_setup = platform::wine::planWineSetup(exe, environment({ { "WINE", wine } }));
    }
    ~FakeHelper()
    {
        qunsetenv("POSTLYNE_WINE_HELPERS");
        qunsetenv("FAKE_HELPER_STARTS");
        qunsetenv("FAKE_HELPER_MODE");
    }
    bool ok() const { return m_ok && m_setup.ok(); }
    const platform::wine::WineSetup& setup() const { return m_setup; }
    // The process ids of the helper's starts so far.
    QStringList starts() const { return linesOf(startsFile()); }

private:
    QString startsFile() const { return m_base + QStringLiteral("/starts"); }
    QString m_base;
    bool m_ok = false;
    platform::wine::WineSetup m_setup;
};

} // namespace

class WineLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A wine program of the test's own: a script that fails as a Wine without a
    // 32-bit part does for a 32-bit program.
    QString fakeWine()
    {
        const QString wine = path(QStringLiteral("bin/wine"));
        writeFile(wine, "#!/bin/sh\nexit 1\n");
        // Without the execute permission a search for the program would pass the script over, and
        // it could not be started.
        QFile::setPermissions(wine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return wine;
    }

private slots:
    void kinds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ExecutableKind>("kind");
        // The literal is in two parts because E is a hexadecimal digit: written together, the
        // escape \x7f would take it in as well.
        QTest::newRow("elf") << QByteArray("\x7f"
                                           "ELF\x02\x01\x01")
                             << ExecutableKind::Elf;
        QTest::newRow("script") << QByteArray("#!/bin/sh\nexec true\n") << ExecutableKind::Script;
        QTest::newRow("pe-i386") << peFor(0x14c) << ExecutableKind::Windows32;
        QTest::newRow("pe-amd64") << peFor(0x8664) << ExecutableKind::Windows64;
        QTest::newRow("pe-arm64") << peFor(0xaa64) << ExecutableKind::WindowsOtherCpu;
        QTest::newRow("ne-16-bit") << mzWith("NE\x05\x0a") << ExecutableKind::Windows16;
        // The offset at 0x3c is zero here, so it points back at the MZ itself, where there is no
        // newer header.
        QTest::newRow("dos-no-new-header")
            << QByteArray("MZ") + QByteArray(100, '\0') << ExecutableKind::Dos;
        // 2 + 0x3a bytes come to 0x3c, so the last four land on the offset field. They read as
        // 0xffff, far beyond the end of this 64-byte file.
        QTest::newRow("dos-header-past-end")
            << QByteArray("MZ") + QByteArray(0x3a, '\0') + QByteArray("\xff\xff\x00\x00", 4)
            << ExecutableKind::Dos;
        // The file ends before the offset field, which must not be read as if it were there.
        QTest::newRow("short-mz") << QByteArray("MZ") << ExecutableKind::Dos;
        QTest::newRow("other") << QByteArray("plain text") << ExecutableKind::Other;
        // An empty file does exist, so it is Other and not Missing.
        QTest::newRow("empty") << QByteArray() << ExecutableKind::Other;
    }

    void kinds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ExecutableKind, kind);
        // Each row writes over the same file, so the kind can come only from the content, never
        // from the name.
        const QString file = path(QStringLiteral("kind/waol.exe"));
        QVERIFY(writeFile(file, bytes));
        QCOMPARE(platform::wine::executableKind(file), kind);
    }

    void kindsOfRealPrograms()
    {
        QCOMPARE(platform::wine::executableKind(path(QStringLiteral("no/such/waol.exe"))),
            ExecutableKind::Missing);
        // A folder is no program file, so it counts as Missing too.
        QCOMPARE(platform::wine::executableKind(m_dir.path()), ExecutableKind::Missing);
        QCOMPARE(platform::wine::executableKind(QCoreApplication::applicationFilePath()),
            ExecutableKind::Elf);
        const QString helper64 = platform::wine::helperExecutable(QStringLiteral("x86_64"));
        const QString helper32 = platform::wine::helperExecutable(QStringLiteral("i686"));
        // The checks above need no helpers and have run by now; only the two comparisons below are
        // skipped.
        if (helper64.isEmpty() || helper32.isEmpty())
            QSKIP("the Windows helpers are not built (no MinGW-w64)");
        QCOMPARE(platform::wine::executableKind(helper64), ExecutableKind::Windows64);
        QCOMPARE(platform::wine::executableKind(helper32), ExecutableKind::Windows32);
    }

    void prefixes_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("winePrefix");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in-drive-c")
            << "home/.wine/drive_c/WAOL/waol.exe" << QString() << "home/.wine";
        // The drive_c in the program's own path wins over WINEPREFIX, which names another folder
        // here.
        QTest::newRow("deep-in-drive-c") << "p/drive_c/Program Files/AOL 2.5/waol.exe"
                                         << "elsewhere"
                                         << "p";
        QTest::newRow("through-dosdevices") << "q/dosdevices/c:/WAOL/waol.exe" << QString() << "q";
        QTest::newRow("outside-a-prefix") << "apps/waol.exe"
                                          << "my-prefix"
                                          << "my-prefix";
        // With neither a drive_c on the path nor WINEPREFIX, the prefix is .wine in the folder
        // that HOME names.
        QTest::newRow("default") << "apps/waol.exe" << QString() << "home/.wine";
    }

    void prefixes()
    {
        QFETCH(QString, program);
        QFETCH(QString, winePrefix);
        QFETCH(QString, expected);
        QVERIFY(writeFile(path(program), peFor(0x14c)));
        // The prefix's own link from its DOS drive to drive_c.
        QDir().mkpath(path(QStringLiteral("q/drive_c/WAOL")));
        QDir().mkpath(path(QStringLiteral("q/dosdevices")));
        QFile::link(QStringLiteral("../drive_c"), path(QStringLiteral("q/dosdevices/c:")));
        QVERIFY(writeFile(path(QStringLiteral("q/drive_c/WAOL/waol.exe")), peFor(0x14c)));

        auto env = environment({ { "HOME", path(QStringLiteral("home")) } });
        // Left out rather than set to an empty text, so these rows test a variable that is really
        // absent.
        if (!winePrefix.isEmpty())
            env.insert(QStringLiteral("WINEPREFIX"), path(winePrefix));
        // A prefix found on the program's path is named by its real path; one from
        // the environment as it is given (it need not exist yet).
        const QDir wanted(path(expected));
        // canonicalPath() is empty for a folder that does not exist. my-prefix is never made, so
        // that row compares the absolute path.
        QCOMPARE(platform::wine::prefixOf(path(program), env),
            wanted.exists() ? wanted.canonicalPath() : wanted.absolutePath());
    }

    void prefixArchitecture()
    {
        const QString p32 = path(QStringLiteral("arch32")), p64 = path(QStringLiteral("arch64"));
        QVERIFY(writeFile(p32 + QStringLiteral("/system.reg"),
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n"));
        QVERIFY(writeFile(p64 + QStringLiteral("/system.reg"),
            "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n"));
        // An empty environment leaves the #arch line of system.reg as the only source for the two
        // prefixes that exist.
        const QProcessEnvironment none;
        QCOMPARE(platform::wine::prefixArch(p32, none), PrefixArch::Win32);
        QCOMPARE(platform::wine::prefixArch(p64, none), PrefixArch::Win64);
        // A prefix Wine has yet to make gets the architecture it will be made with.
        QCOMPARE(platform::wine::prefixArch(path(QStringLiteral("new")), none), PrefixArch::Win64);
        // WINEARCH decides here because there is no system.reg to read yet.
        QCOMPARE(platform::wine::prefixArch(path(QStringLiteral("new")),
                     environment({ { "WINEARCH", QStringLiteral("win32") } })),
            PrefixArch::Win32);
    }

    // What each kind of program needs, and what the user is told when it is missing.
    void setups_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("arch"); // of the prefix that holds it
        QTest::addColumn<bool>("withWine");
        QTest::addColumn<QString>("helperArch");
        QTest::addColumn<QString>("problem"); // a part of it; empty: none
        QTest::newRow("64-bit") << peFor(0x8664) << "win64" << true << "x86_64" << QString();
        QTest::newRow("32-bit") << peFor(0x14c) << "win64" << true << "i686" << QString();
        QTest::newRow("16-bit") << mzWith("NE") << "win64" << true << "i686" << QString();
        QTest::newRow("32-bit-prefix") << peFor(0x14c) << "win32" << true << "i686" << QString();
        // The helper follows the prefix and not the program: a win32 prefix gets the i686 helper
        // even for a 64-bit program, and the plan reports the problem beside it.
        QTest::newRow("64-bit-in-32-bit-prefix") << peFor(0x8664) << "win32" << true << "i686"
                                                 << "runs only 32-bit programs";
        // The helper's architecture is still worked out when Wine is missing, so setups() can
        // compare it in every row.
        QTest::newRow("no-wine") << peFor(0x14c) << "win64" << false << "i686"
                                 << "Wine, which runs Windows programs, was not found";
        QTest::newRow("dos") << QByteArray("MZ") << "win64" << true << "x86_64"
                             << "is a DOS program";
        QTest::newRow("arm") << peFor(0xaa64) << "win64" << true << "x86_64"
                             << "another kind of processor";
    }

    void setups()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, arch);
        QFETCH(bool, withWine);
        QFETCH(QString, helperArch);
        QFETCH(QString, problem);
        // Rows with the same architecture share a prefix, and each writes its own program over the
        // last one.
        const QString prefix = path(QStringLiteral("setup-") + arch);
        QVERIFY(
            writeFile(prefix + QStringLiteral("/system.reg"), "#arch=" + arch.toLatin1() + "\n"));
        const QString exe = prefix + QStringLiteral("/drive_c/WAOL/waol.exe");
        QVERIFY(writeFile(exe, program));
        const QString wine = fakeWine();
        // PATH holds either just the script's folder or a folder that is never made, so a Wine
        // installed on the machine is not found through it.
        auto env = withWine ? environment({ { "PATH", QFileInfo(wine).absolutePath() } })
                            : environment({ { "PATH", path(QStringLiteral("empty")) } });

        const platform::wine::WineSetup s = platform::wine::planWineSetup(exe, env);
        QCOMPARE(s.prefix, QDir(prefix).canonicalPath());
        QVERIFY(s.prefixExists);
        QCOMPARE(s.helperArch, helperArch);
        QCOMPARE(s.wine.isEmpty(), !withWine);
        // The table gives only a part of the message, so its wording can change around that part;
        // an empty entry demands a plan without problems.
        if (problem.isEmpty())
            QVERIFY2(s.ok(), qPrintable(s.problem));
        else
            QVERIFY2(s.problem.contains(problem), qPrintable(s.problem));
        const QProcessEnvironment started = s.environment(env);
        QCOMPARE(started.value(QStringLiteral("WINEPREFIX")), s.prefix);
    }

    // What the setup says of a client program file that is there but cannot be started.
    void startProblems_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("runBit");
        QTest::addColumn<bool>("withWine");
        QTest::addColumn<QString>("problem"); // a part of it; empty: none
        const QByteArray elf("\x7f"
                             "ELF\x02\x01\x01");
        QTest::newRow("elf") << elf << true << false << QString();
        QTest::newRow("elf-without-run-bit") << elf << false << false << "it is not executable";
        QTest::newRow("script") << QByteArray("#!/bin/sh\n") << true << false << QString();
        QTest::newRow("script-with-arguments")
            << QByteArray("#!/bin/sh -e\nexit 0\n") << true << false << QString();
        QTest::newRow("script-without-run-bit")
            << QByteArray("#!/bin/sh\n") << false << false << "it is not executable";
        QTest::newRow("script-for-a-missing-interpreter")
            << QByteArray("#!/no/such/shell\n") << true << false
            << "is a script for \"/no/such/shell\", which is not installed here";
        QTest::newRow("text-with-run-bit")
            << QByteArray("just some text\n") << true << false << "is not a program";
        QTest::newRow("empty-file") << QByteArray() << true << false << "is not a program";
        QTest::newRow("windows-without-wine") << peFor(0x8664) << false << false
                                              << "Wine, which runs Windows programs, was not found";
        // Wine needs no run bit.
        QTest::newRow("windows-with-wine") << peFor(0x8664) << false << true << QString();
    }
    void startProblems()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, runBit);
        QFETCH(bool, withWine);
        QFETCH(QString, problem);
        const QString exe = path(QStringLiteral("start/") + QLatin1String(QTest::currentDataTag())
            + QStringLiteral("/waol.exe"));
        QVERIFY(writeFile(exe, bytes));
        QFile::setPermissions(exe,
            QFile::ReadOwner | QFile::WriteOwner
                | (runBit ? QFile::ExeOwner : QFile::Permissions()));
        const QString wine = fakeWine();
        const QString bin
            = withWine ? QFileInfo(wine).absolutePath() : path(QStringLiteral("empty"));
        // A prefix the user named, so that only the program file decides.
        const QString found = platform::wine::startProblem(
            exe, environment({ { "PATH", bin }, { "WINEPREFIX", path(QStringLiteral("named")) } }));
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains("waol.exe\" ") && found.contains(problem), qPrintable(found));
    }

    void wineFromTheEnvironment()
    {
        const QString wine = fakeWine();
        QCOMPARE(platform::wine::wineCommand(environment({ { "WINE", wine } })), wine);
        // A bare name in WINE is looked up in PATH and comes back as the full path.
        QCOMPARE(platform::wine::wineCommand(environment({ { "WINE", QStringLiteral("wine") },
                     { "PATH", QFileInfo(wine).absolutePath() } })),
            wine);
        QVERIFY(
            platform::wine::wineCommand(environment({ { "WINE", path(QStringLiteral("nowine")) } }))
                .isEmpty());
    }

    // A Wine that cannot run the helper (here: one that fails at once, as a Wine
    // without its 32-bit part does for a 32-bit program) gives the user the
    // reason and what to install, at once and without a hang.
    void helperThatCannotStart()
    {
        const QString prefix = path(QStringLiteral("fail"));
        QVERIFY(writeFile(prefix + QStringLiteral("/system.reg"), "#arch=win64\n"));
        const QString exe = prefix + QStringLiteral("/drive_c/WAOL/waol.exe");
        QVERIFY(writeFile(exe, peFor(0x14c)));
        if (platform::wine::helperExecutable(QStringLiteral("i686")).isEmpty())
            QSKIP("the Windows helpers are not built (no MinGW-w64)");
        platform::wine::WineSetup s
            = platform::wine::planWineSetup(exe, environment({ { "WINE", fakeWine() } }));
        QVERIFY(s.ok());
        platform::wine::HelperConnection helper(s);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!helper.ask(platform::wine::protocol::Command::Hello).ok());
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(
            helper.problem().contains(QLatin1String("wine32:i386")), qPrintable(helper.problem()));
    }

    // Starting a Windows client without Wine fails with the reason and what to
    // install, before anything runs; the caller then reports its own failure.
    void startWithoutWine()
    {
        const QString exe = path(QStringLiteral("nowine/drive_c/WAOL/waol.exe"));
        QVERIFY(writeFile(exe, peFor(0x14c)));
        platform::X11WindowSystem x11;
        platform::wine::WineWindowSystem ws(x11,
            platform::wine::planWineSetup(
                exe, environment({ { "PATH", path(QStringLiteral("empty")) } })));
        platform::ScriptedMessageBoxes boxes;
        platform::setMessageBoxes(&boxes);
        QCOMPARE(ws.startProgram(exe), 75);
        QCOMPARE(ws.findWindow(QStringLiteral("AOL Frame")), platform::WindowHandle(0));
        QVERIFY(!ws.clipboardHasText());
        platform::setMessageBoxes(nullptr);
        // The reason goes to the caller, who shows it once with its own message.
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(ws.startProblem().contains(QLatin1String("apt-get install wine")));
        QCOMPARE(ws.startProgram(path(QStringLiteral("nowine/missing.exe"))), 53);
        QVERIFY(ws.startProblem().contains(QLatin1String("missing.exe")));
    }

    // Each fault of the Wine set-up is named, with what to do about it, and none
    // lets Wine make a prefix the user did not choose. "@" stands for the test's
    // folder; "wine" in WINE or PATH for the test's own wine program.
    void setupFaults_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("files"); // made before the plan
        QTest::addColumn<QString>("wineVariable"); // $WINE; empty: not set
        QTest::addColumn<bool>("wineOnPath");
        QTest::addColumn<QString>("winePrefix"); // $WINEPREFIX; empty: not set
        QTest::addColumn<QStringList>("problem"); // its parts; empty: none
        const QString exe = QStringLiteral("@/pfx/drive_c/WAOL/waol.exe");
        const QStringList prefix { exe, QStringLiteral("@/pfx/system.reg") };
        QTest::newRow("wine-names-a-missing-file")
            << exe << prefix << "@/nonexistent/wine" << true << QString()
            << QStringList { "names \"@/nonexistent/wine\"", "does not exist",
                   "the PATH, \"@/bin/wine\"" };
        QTest::newRow("wine-names-no-program-on-the-path")
            << exe << prefix << "no-such-wine" << true << QString()
            << QStringList { "names \"no-such-wine\"", "the PATH, \"@/bin/wine\"" };
        QTest::newRow("wine-wrong-and-none-on-the-path")
            << exe << prefix << "@/nonexistent/wine" << false << QString()
            << QStringList { "names \"@/nonexistent/wine\"", "apt-get install wine" };
        QTest::newRow("broken-prefix")
            << exe << QStringList { exe } << QString() << true << QString()
            << QStringList { "prefix \"@/pfx\" is broken", "no registry", "wineboot -u" };
        QTest::newRow("default-prefix-missing")
            << "@/apps/waol.exe" << QStringList { "@/apps/waol.exe" } << QString() << true
            << QString()
            << QStringList { "not inside a Wine prefix", "prefix \"@/home/.wine\" does not exist",
                   "WINEPREFIX" };
        QTest::newRow("program-in-a-missing-prefix")
            << "@/gone/drive_c/WAOL/waol.exe" << QStringList() << QString() << true << QString()
            << QStringList { "\"waol.exe\" was not found in \"@/gone/drive_c/WAOL\"" };
        QTest::newRow("default-prefix-there")
            << "@/apps/waol.exe" << QStringList { "@/apps/waol.exe", "@/home/.wine/system.reg" }
            << QString() << true << QString() << QStringList();
        // The user named it: Wine makes it.
        QTest::newRow("new-prefix-named-by-the-user")
            << "@/apps/waol.exe" << QStringList { "@/apps/waol.exe" } << QString() << true
            << "@/new-prefix" << QStringList();
    }

    void setupFaults()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, files);
        QFETCH(QString, wineVariable);
        QFETCH(bool, wineOnPath);
        QFETCH(QString, winePrefix);
        QFETCH(QStringList, problem);
        QTemporaryDir dir;
        auto at = [&dir](QString text) { return text.replace(QLatin1Char('@'), dir.path()); };
        for (const QString& file : std::as_const(files))
            QVERIFY(writeFile(
                at(file), file.endsWith(QLatin1String(".reg")) ? "#arch=win64\n" : peFor(0x8664)));
        const QString wine = at(QStringLiteral("@/bin/wine"));
        QVERIFY(writeFile(wine, "#!/bin/sh\nexit 1\n"));
        QFile::setPermissions(wine, QFile::ReadOwner | QFile::ExeOwner);
        QDir().mkpath(at(QStringLiteral("@/home")));
        auto env = environment({ { "HOME", at(QStringLiteral("@/home")) },
            { "PATH", wineOnPath ? at(QStringLiteral("@/bin")) : at(QStringLiteral("@/empty")) } });
        if (!wineVariable.isEmpty())
            env.insert(QStringLiteral("WINE"), at(wineVariable));
        if (!winePrefix.isEmpty())
            env.insert(QStringLiteral("WINEPREFIX"), at(winePrefix));

        const platform::wine::WineSetup s = platform::wine::planWineSetup(at(program), env);
        if (problem.isEmpty())
            QVERIFY2(s.ok(), qPrintable(s.problem));
        for (const QString& part : std::as_const(problem))
            QVERIFY2(s.problem.contains(at(part)), qPrintable(s.problem));
        QVERIFY2(
            !s.problem.contains(QLatin1String("was not found. Install")), qPrintable(s.problem));
    }

    // A set-up with a fault runs nothing at all: the start says why, and no later
    // question of the client's windows starts the helper (which would have Wine
    // make a prefix, ~/.wine among them, or block while it repairs one).
    void faultyPrefixStartsNothing_data()
    {
        QTest::addColumn<QString>("program"); // in the test's folder
        QTest::addColumn<bool>("programThere");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("told"); // a part of the start's problem
        QTest::newRow("broken-prefix") << "pfx/drive_c/WAOL/waol.exe" << true << 75 << "is broken";
        QTest::newRow("default-prefix-missing")
            << "apps/waol.exe" << true << 75 << "does not exist";
        QTest::newRow("program-in-a-missing-prefix")
            << "gone/drive_c/WAOL/waol.exe" << false << 53 << "does not exist";
    }

    void faultyPrefixStartsNothing()
    {
        QFETCH(QString, program);
        QFETCH(bool, programThere);
        QFETCH(int, error);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString exe = dir.filePath(program);
        if (programThere)
            QVERIFY(writeFile(exe, peFor(0x8664)));
        const QString wine = dir.filePath(QStringLiteral("bin/wine"));
        const QString runs = dir.filePath(QStringLiteral("runs"));
        QVERIFY(writeFile(wine, "#!/bin/sh\necho run >> '" + runs.toUtf8() + "'\nexit 1\n"));
        QFile::setPermissions(wine, QFile::ReadOwner | QFile::ExeOwner);
        const QString home = dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        platform::X11WindowSystem x11;
        platform::wine::WineWindowSystem ws(x11,
            platform::wine::planWineSetup(
                exe, environment({ { "WINE", wine }, { "HOME", home } })));
        platform::ScriptedMessageBoxes boxes;
        platform::setMessageBoxes(&boxes);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ws.startProgram(exe), error);
        QCOMPARE(ws.findWindow(QStringLiteral("AOL Frame")), platform::WindowHandle(0));
        QCOMPARE(ws.clipboardText(), QString());
        QCOMPARE(ws.activate(QStringLiteral("America Online")), platform::Activation::Failed);
        platform::setMessageBoxes(nullptr);
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!QFileInfo::exists(runs));
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.wine")));
        QVERIFY2(ws.startProblem().contains(told), qPrintable(ws.startProblem()));
        QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.texts().join('\n')));
    }

    // The helper killed while idle and once more during its restart: the question
    // of that moment fails, and the next one starts it again, so that questions do
    // not keep failing at once for the rest of the session.
    void helperKilledTwiceInARow()
    {
        FakeHelper fake(m_dir, "killed-in-restart");
        QVERIFY(fake.ok());
        platform::wine::HelperConnection helper(fake.setup());
        QVERIFY(helper.ask(platform::wine::protocol::Command::Find).ok());
        QCOMPARE(fake.starts().size(), 1);
        ::kill(pid_t(fake.starts().last().toLongLong()), SIGKILL);
        QVERIFY(!helper.ask(platform::wine::protocol::Command::Find).ok());
        QCOMPARE(fake.starts().size(), 2);
        const platform::wine::Reply again = helper.ask(platform::wine::protocol::Command::Find);
        QVERIFY2(again.ok(), qPrintable(helper.problem()));
        QCOMPARE(again.value(), QStringLiteral("42"));
        QCOMPARE(fake.starts().size(), 3);
        QVERIFY(helper.ask(platform::wine::protocol::Command::Find).ok());
        QCOMPARE(fake.starts().size(), 3);
    }

    // A helper that something keeps ending is started at most a bounded number of
    // times a minute; past that the user is told once, and questions fail at once
    // until the next log-on (or the next minute).
    void helperRestartsBounded()
    {
        FakeHelper fake(m_dir, "ends-when-ready");
        QVERIFY(fake.ok());
        platform::X11WindowSystem x11;
        platform::wine::WineWindowSystem ws(x11, fake.setup());
        platform::ScriptedMessageBoxes boxes;
        platform::setMessageBoxes(&boxes);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(ws.findWindow(QStringLiteral("AOL Frame")), platform::WindowHandle(0));
        QCOMPARE(fake.starts().size(), platform::wine::HelperConnection::MaxStartsPerMinute);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ws.clipboardText(), QString());
        QVERIFY(clock.elapsed() < 100);
        QCOMPARE(fake.starts().size(), platform::wine::HelperConnection::MaxStartsPerMinute);
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY2(boxes.texts()[0].contains(QLatin1String("5 times within a minute")),
            qPrintable(boxes.texts()[0]));
        QVERIFY(boxes.texts()[0].contains(fake.setup().prefix));
        platform::setMessageBoxes(nullptr);
    }

    void escapes()
    {
        namespace protocol = platform::wine::protocol;
        const std::string text = "a\\b\tc\r\nd \xe2\x9c\x93 \\n";
        QCOMPARE(protocol::escapeField(text), std::string("a\\\\b\\tc\\r\\nd \xe2\x9c\x93 \\\\n"));
        QCOMPARE(protocol::unescapeField(protocol::escapeField(text)), text);
        // A line of fields comes back as the same fields, empty ones and tabs in them included.
        const std::vector<std::string> fields { "put", text, "", "x\ty" };
        QCOMPARE(protocol::splitLine(protocol::joinLine(fields)), fields);
    }
};

// Returns the result of qExec(), which is 0 when all tests pass, for main() to add to that of the
// other class.
int runWineLaunchTests(int argc, char** argv)
{
    WineLaunchTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_winelaunch.moc"

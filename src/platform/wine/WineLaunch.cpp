#include "WineLaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform::wine {

namespace {

    // The caller makes sure that four bytes are there. The cast to quint8 keeps bytes from 0x80 up
    // from turning negative and spoiling the higher bits: 80 00 00 00 gives 0x80.
    quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
    {
        auto b = [&](int i) { return quint32(quint8(bytes[at + i])); };
        return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    }

    // Low byte first: the bytes 64 86 give 0x8664, the value of MachineAmd64.
    quint16 littleEndian16(const QByteArray& bytes, qsizetype at)
    {
        return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
    }

    // The header that follows the DOS stub of an "MZ" file tells which kind of
    // Windows program it is.
    ExecutableKind kindOfMz(QFile& file)
    {
        constexpr qint64 NewHeaderOffsetAt = 0x3c;
        constexpr quint16 MachineI386 = 0x14c;
        constexpr quint16 MachineAmd64 = 0x8664;
        if (!file.seek(NewHeaderOffsetAt))
            return ExecutableKind::Dos;
        QByteArray offsetBytes = file.read(4);
        if (offsetBytes.size() < 4)
            return ExecutableKind::Dos;
        quint32 offset = littleEndian32(offsetBytes, 0);
        // The offset field itself ends at 0x3c + 4 = 0x40, so a smaller offset would point back
        // into the DOS header. One past the end of the file also comes out as Dos, as the read
        // below then finds too few bytes.
        if (offset < 0x40 || !file.seek(offset))
            return ExecutableKind::Dos;
        QByteArray header = file.read(6);
        // Tested before the length, because two bytes are enough to know this kind.
        if (header.startsWith("NE"))
            return ExecutableKind::Windows16;
        // The length 4 is given because a plain string would end at the first zero byte and match
        // "PE" alone.
        if (header.size() < 6 || !header.startsWith(QByteArray("PE\0\0", 4)))
            return ExecutableKind::Dos;
        // The processor type is in the two bytes right after the four of the signature.
        switch (littleEndian16(header, 4)) {
        case MachineI386:
            return ExecutableKind::Windows32;
        case MachineAmd64:
            return ExecutableKind::Windows64;
        default:
            return ExecutableKind::WindowsOtherCpu;
        }
    }

    QString programName(const QString& programPath) { return QFileInfo(programPath).fileName(); }

    bool mayRun(const QString& path)
    {
        // access() answers for this user, root included, and for a read-only mount.
        return ::access(QFile::encodeName(path).constData(), X_OK) == 0;
    }

    // The interpreter a "#!" line names, without its arguments.
    QString interpreterOf(const QString& script)
    {
        QFile file(script);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray line = file.readLine(4096).mid(2).trimmed();
        qsizetype end = 0;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        return QFile::decodeName(line.left(end));
    }

} // namespace

ExecutableKind executableKind(const QString& path)
{
    QFile file(path);
    // A directory or a file that may not be read counts as Missing too, so Missing does not prove
    // that the path is free.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return ExecutableKind::Missing;
    QByteArray magic = file.read(4);
    // The string is in two parts because E is a hex digit: in one piece, the escape would take it
    // in as \x7fE.
    if (magic.startsWith("\x7f"
                         "ELF"))
        return ExecutableKind::Elf;
    if (magic.startsWith("#!"))
        return ExecutableKind::Script;
    // kindOfMz() seeks to absolute positions, so the four bytes already read do not matter.
    if (magic.startsWith("MZ"))
        return kindOfMz(file);
    return ExecutableKind::Other;
}

// Includes the kinds that planWineSetup() refuses, so that such a program still gets the Wine
// backend, which tells the user why it cannot run.
bool isWindowsProgram(ExecutableKind kind)
{
    switch (kind) {
    case ExecutableKind::Windows64:
    case ExecutableKind::Windows32:
    case ExecutableKind::Windows16:
    case ExecutableKind::Dos:
    case ExecutableKind::WindowsOtherCpu:
        return true;
    default:
        return false;
    }
}

QString prefixOf(const QString& programPath, const QProcessEnvironment& env)
{
    // The real path, so that a program reached through the prefix's
    // "dosdevices/c:" link is found in its drive_c too.
    QFileInfo info(programPath);
    // canonicalFilePath() is empty for a file that does not exist, so a missing program is placed
    // by its path as written.
    QString real = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    QDir dir = QFileInfo(real).dir();
    // Climbs from the program's directory to the root. For /home/me/games/drive_c/App/app.exe it
    // passes App, stops at drive_c and gives /home/me/games. This comes before WINEPREFIX, so a
    // program inside a prefix runs in that one whatever the environment says.
    for (;;) {
        if (dir.dirName() == QLatin1String("drive_c")) {
            dir.cdUp();
            return dir.absolutePath();
        }
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    QString fromEnv = env.value(QStringLiteral("WINEPREFIX"));
    if (!fromEnv.isEmpty())
        return QDir(fromEnv).absolutePath();
    QString home = env.value(QStringLiteral("HOME"), QDir::homePath());
    return QDir(home).absoluteFilePath(QStringLiteral(".wine"));
}

PrefixArch prefixArch(const QString& prefix, const QProcessEnvironment& env)
{
    QFile registry(QDir(prefix).absoluteFilePath(QStringLiteral("system.reg")));
    // WINEARCH counts only when the registry cannot be opened; an existing prefix keeps its own
    // architecture.
    if (registry.open(QIODevice::ReadOnly)) {
        // The architecture line is among the first few of the file.
        for (int i = 0; i < 20 && !registry.atEnd(); ++i) {
            QByteArray line = registry.readLine().trimmed();
            if (line == "#arch=win32")
                return PrefixArch::Win32;
            if (line == "#arch=win64")
                return PrefixArch::Win64;
        }
        // A registry without the line in its first 20 lines is taken as 64-bit.
        return PrefixArch::Win64;
    }
    return env.value(QStringLiteral("WINEARCH")) == QLatin1String("win32") ? PrefixArch::Win32
                                                                           : PrefixArch::Win64;
}

QString wineCommand(const QProcessEnvironment& env)
{
    QString wanted = env.value(QStringLiteral("WINE"), QStringLiteral("wine"));
    // A value with a slash is a path and is not looked up on the PATH. If it is no executable file
    // the result is empty, with no falling back to "wine".
    if (wanted.contains(QLatin1Char('/'))) {
        QFileInfo info(wanted);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // The PATH comes from the given environment, not from the process's own, so the result depends
    // on env.
    QStringList path
        = env.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return QStandardPaths::findExecutable(wanted, path);
}

QProcessEnvironment WineSetup::environment(const QProcessEnvironment& base) const
{
    QProcessEnvironment env = base;
    // Replaces an inherited WINEPREFIX, since the prefix may have been found from the program's
    // path instead. A WINEDEBUG that is already set is kept.
    env.insert(QStringLiteral("WINEPREFIX"), prefix);
    // Wine's debugging channels would fill Postlyne's own output.
    if (!env.contains(QStringLiteral("WINEDEBUG")))
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    return env;
}

// The steps build on each other: the prefix is needed for its architecture, and the architecture
// and the program's kind decide the helper.
WineSetup planWineSetup(const QString& programPath, const QProcessEnvironment& env)
{
    WineSetup s;
    s.kind = executableKind(programPath);
    s.prefix = prefixOf(programPath, env);
    s.prefixExists
        = QFileInfo::exists(QDir(s.prefix).absoluteFilePath(QStringLiteral("system.reg")));
    s.arch = prefixArch(s.prefix, env);
    // A 32-bit program in a 64-bit prefix gets the i686 helper, and a 64-bit program there the
    // x86_64 one.
    const bool needs32 = s.kind == ExecutableKind::Windows32 || s.kind == ExecutableKind::Windows16;
    s.helperArch = s.arch == PrefixArch::Win32 || needs32 ? QStringLiteral("i686")
                                                          : QStringLiteral("x86_64");
    s.wine = wineCommand(env);
    const QString name = QLatin1Char('"') + programName(programPath) + QLatin1Char('"');
    // Only the first problem that applies is told. The unsupported kinds come before the missing
    // Wine, so nobody is told to install Wine for a program it would not run anyway.
    if (s.kind == ExecutableKind::Dos)
        s.problem = name + QStringLiteral(" is a DOS program, and Wine does not run DOS programs.");
    else if (s.kind == ExecutableKind::WindowsOtherCpu)
        s.problem = name
            + QStringLiteral(" is a Windows program for another kind of processor, which Wine "
                             "does not run on this computer.");
    else if (s.wine.isEmpty())
        s.problem = name
            + QStringLiteral(" is a Windows program, and Wine, which runs Windows programs, was "
                             "not found. Install Wine (on Debian: apt-get install wine wine64), "
                             "or set WINE to the wine program.");
    else if (s.kind == ExecutableKind::Windows64 && s.arch == PrefixArch::Win32)
        s.problem = name + QStringLiteral(" is a 64-bit Windows program, and the Wine prefix \"")
            + s.prefix
            + QStringLiteral("\" runs only 32-bit programs. Install the client in a 64-bit "
                             "prefix.");
    return s;
}

QString startProblem(const QString& programFile, const QProcessEnvironment& env)
{
    const ExecutableKind kind = executableKind(programFile);
    if (isWindowsProgram(kind))
        return planWineSetup(programFile, env).problem;
    const QString name = QLatin1Char('"') + programName(programFile) + QLatin1Char('"');
    if (kind == ExecutableKind::Missing)
        return name + QStringLiteral(" cannot be read: check its permissions.");
    if (kind == ExecutableKind::Other)
        return name
            + QStringLiteral(" is not a program: it is neither a Windows program nor a program of "
                             "this system.");
    if (kind == ExecutableKind::Script) {
        const QString interpreter = interpreterOf(programFile);
        if (!QFileInfo(interpreter).isFile() || !mayRun(interpreter))
            return name + QStringLiteral(" is a script for \"") + interpreter
                + QStringLiteral("\", which is not installed here.");
    }
    if (!mayRun(programFile))
        return name
            + QStringLiteral(" is not marked as executable, so it cannot be started. Mark it "
                             "executable (chmod +x \"")
            + QFileInfo(programFile).absoluteFilePath() + QStringLiteral("\").");
    return QString();
}

// Chooses the advice by the helper's architecture alone: an i686 helper that fails points to
// missing 32-bit support, an x86_64 one to the prefix itself.
QString helperStartProblem(const WineSetup& setup)
{
    if (setup.helperArch == QLatin1String("i686"))
        return QStringLiteral("Wine could not run a 16-bit or 32-bit program in the Wine prefix \"")
            + setup.prefix
            + QStringLiteral("\": Wine's 32-bit part is probably missing. Install it (on Debian, "
                             "as root: dpkg --add-architecture i386; apt-get update; apt-get "
                             "install wine32:i386).");
    return QStringLiteral("Wine could not start a program in the Wine prefix \"") + setup.prefix
        + QStringLiteral("\". Run \"winecfg\" with WINEPREFIX set to it to see what is wrong.");
}

} // namespace platform::wine

#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// How a client program is started: a Linux program (ELF or script) directly,
// a Windows program through Wine, in the Wine prefix that holds it. Pure rules
// on files and the environment, so that each can be tried without Wine.
namespace platform::wine {

enum class ExecutableKind {
    Missing, // no such file, or not readable
    Elf,
    Script, // starts with "#!"
    Windows64, // PE for x86-64
    Windows32, // PE for i386
    Windows16, // NE: a 16-bit Windows program
    Dos, // "MZ" with no Windows header
    WindowsOtherCpu, // PE for a processor Wine does not run here (ARM and others)
    Other, // anything else: left to the system to start
};

// Reads the header of the file.
ExecutableKind executableKind(const QString& path);

// Whether the kind is one that Wine runs, or tries to (every "MZ" file).
bool isWindowsProgram(ExecutableKind kind);

enum class PrefixArch { Win64, Win32 };

// The Wine prefix that holds the program: the directory above the nearest
// "drive_c" on its real path; else $WINEPREFIX; else Wine's default, ~/.wine.
QString prefixOf(const QString& programPath, const QProcessEnvironment& env);

// A prefix's architecture as its registry records it ("#arch=win32"); a prefix
// that does not exist yet gets the one $WINEARCH asks for, else 64 bits.
PrefixArch prefixArch(const QString& prefix, const QProcessEnvironment& env);

// The wine program: $WINE when set (a name is looked up on the PATH), else
// "wine" on the PATH; empty when there is none.
QString wineCommand(const QProcessEnvironment& env);

// What it takes to run a Windows client, worked out before anything starts.
struct WineSetup {
    QString wine; // the wine program, absolute
    QString prefix; // absolute
    PrefixArch arch = PrefixArch::Win64;
    bool prefixExists = false;
    // The architecture of the helper that answers window questions in the
    // prefix: "i686" for a 32-bit prefix and for a 16- or 32-bit client (which
    // then also proves that this Wine runs 32-bit programs), else "x86_64".
    QString helperArch;
    ExecutableKind kind = ExecutableKind::Missing;
    QString problem; // for the user; empty when the client can be started

    bool ok() const { return problem.isEmpty(); }
    // The environment of a program started in the prefix.
    QProcessEnvironment environment(const QProcessEnvironment& base) const;
};

WineSetup planWineSetup(const QString& programPath, const QProcessEnvironment& env);

// Why the client program file cannot be started, for the user; empty when it can, as far as can
// be told before it runs. A program of this system must be one the system starts (ELF, or a
// "#!" script whose interpreter is there) and be marked executable; a Windows program needs
// what planWineSetup asks for.
QString startProblem(const QString& programFile, const QProcessEnvironment& env);

// What the user is told when the helper cannot be started in the prefix.
QString helperStartProblem(const WineSetup& setup);

// The message box title of these problems.
inline const QString ProblemTitle = QStringLiteral("Postlyne! Message");

} // namespace platform::wine

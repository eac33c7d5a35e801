/*
 * Starts a program with posix_spawn, sends its standard error to a nameless temporary file, and
 * later tells whether it still runs and what it wrote there last. start() passes the process id
 * and the file's descriptor to a ProgramRun, which keeps the descriptor until it is destroyed.
 * Nothing here waits for the program: its end is noticed only when running() polls for it, so the
 * words for how it ended stay empty until such a call. stateOf() makes the calls in that order.
 */
#include "ProgramRun.h"

#include "ErrorNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

    // A file nobody else can open, gone from the disk when the last of Postlyne
    // and the program closes it.
    int anonymousFile()
    {
        const QByteArray dir = QFile::encodeName(QDir::tempPath());
        // Not every file system supports O_TMPFILE; when this open fails, a named file is made
        // instead and unlinked at once.
        int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        QByteArray name = dir + "/postlyne-program-XXXXXX";
        // mkostemp puts the chosen name into the buffer in place, so the unlink below removes the
        // very file that was created.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.constData());
        return fd;
    }

    QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

    // Takes posix_spawn's return value. ENOEXEC, a file the system cannot run as a program, counts
    // with the permission errors.
    int errorNumberOf(int spawnError)
    {
        switch (spawnError) {
        case ENOENT:
        case ENOTDIR:
            return ErrFileNotFound;
        case EACCES:
        case EPERM:
        case ENOEXEC:
            return ErrPermissionDenied;
        default:
            return ErrPathFileAccess;
        }
    }

} // namespace

ProgramRun::Failure ProgramRun::checkProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return { ErrFileNotFound,
            QStringLiteral("The client program %1 does not exist.").arg(quoted(path)) };
    // Tested before the permission, because a folder's search permission would pass as permission
    // to execute.
    if (info.isDir())
        return { ErrPermissionDenied,
            QStringLiteral("The client program %1 is a folder, not a program.").arg(quoted(path)) };
    if (!info.isExecutable())
        return { ErrPermissionDenied,
            QStringLiteral("The client program %1 cannot be started: it is not executable (its "
                           "permission to run is not set).")
                .arg(quoted(path)) };
    return {};
}

std::unique_ptr<ProgramRun> ProgramRun::start(const QString& program, const QStringList& arguments,
    const QString& directory, const QProcessEnvironment& environment, const QString& shownAs,
    Failure& failure)
{
    std::vector<QByteArray> argBytes { QFile::encodeName(program) };
    for (const QString& a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    // These pointers, like those in envp, lead into the byte arrays, which must therefore stay
    // alive and unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envBytes;
    for (const QString& line : environment.toStringList())
        envBytes.push_back(line.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Without this file the program still starts: it then inherits Postlyne's own standard error,
    // and lastErrorLines() returns nothing. The descriptor closes on exec; only its duplicate at
    // number 2 stays open in the program.
    const int errorFile = anonymousFile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (errorFile >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFile, 2);
    const QByteArray dir = QFile::encodeName(directory);
    if (!directory.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own: a Ctrl+C or a hang-up meant for Postlyne leaves it alone.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int result
        = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so errno is not consulted. No ProgramRun exists
    // yet to own the file, so it is closed here.
    if (result != 0) {
        if (errorFile >= 0)
            ::close(errorFile);
        failure.error = errorNumberOf(result);
        failure.problem = QStringLiteral("The client program %1 could not be started: %2.")
                              .arg(quoted(shownAs), QString::fromLocal8Bit(::strerror(result)));
        return nullptr;
    }
    failure = {};
    return std::unique_ptr<ProgramRun>(new ProgramRun(pid, errorFile));
}

ProgramRun::ProgramRun(qint64 pid, int errorFile)
    : m_pid(pid)
    , m_errorFile(errorFile)
{
}

ProgramRun::~ProgramRun()
{
    // One that has ended is reaped; one that runs on is left to itself.
    running();
    if (m_errorFile >= 0)
        ::close(m_errorFile);
}

bool ProgramRun::running()
{
    // Once reaped, the process id may be given to another process, so it must not be waited for
    // again; the kept words mark that state.
    if (!m_howEnded.isEmpty())
        return false;
    int status = 0;
    const pid_t r = ::waitpid(pid_t(m_pid), &status, WNOHANG);
    if (r == 0)
        return true;
    if (r < 0) {
        // Reaped elsewhere, or not ours any more: it has ended, how is not known.
        m_howEnded = QStringLiteral("ended");
    } else if (WIFSIGNALED(status)) {
        m_howEnded = QStringLiteral("was ended by signal %1 (%2)")
                         .arg(WTERMSIG(status))
                         .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    } else {
        m_howEnded = QStringLiteral("ended with exit code %1").arg(WEXITSTATUS(status));
    }
    return false;
}

QStringList ProgramRun::lastErrorLines(int count) const
{
    if (m_errorFile < 0)
        return {};
    // The end of the file is enough for a few lines.
    constexpr off_t Tail = 16384;
    // The program's descriptor 2 shares this file offset. Moving it to the end leaves the next
    // write where it belongs, and pread below does not move it; seeking back to read would make
    // the program overwrite its earlier lines.
    const off_t size = ::lseek(m_errorFile, 0, SEEK_END);
    // With 20000 bytes, reading starts at 3616, so the first line may be only the end of a longer
    // one.
    const off_t from = size > Tail ? size - Tail : 0;
    QByteArray bytes(int(size - from), '\0');
    const ssize_t n = ::pread(m_errorFile, bytes.data(), size_t(bytes.size()), from);
    bytes.resize(n > 0 ? int(n) : 0);
    QStringList lines;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    // Of 12 lines with a count of 8, the first 4 are dropped; with fewer lines than the count, the
    // start stays at 0.
    return lines.mid(qMax(0, int(lines.size()) - count));
}

StartedProgram stateOf(ProgramRun* run)
{
    StartedProgram state;
    if (!run)
        return state;
    // Must come before howEnded(), since this call is what fills it in.
    if (run->running()) {
        state.state = StartedProgram::State::Running;
        return state;
    }
    state.state = StartedProgram::State::Ended;
    state.howEnded = run->howEnded();
    state.lastErrorLines = run->lastErrorLines(8);
    return state;
}

} // namespace platform

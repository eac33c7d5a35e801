/*
 * Runs a helper program under Wine and puts questions to it, one line out on its standard input
 * and one line back from its standard output. ask() has ensureRunning() bring the helper up when
 * needed, which goes through start(), launch() and awaitReady() and blocks meanwhile.
 * stillStarting() is the other way in: it launches without waiting and is polled until the ready
 * line is there. Both share m_process, m_ready and m_startFailed, and the recorded start times
 * limit how often a helper that keeps dying is started again.
 */
#include "HelperConnection.h"

#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>
#include <utility>

namespace platform::wine {

// The first directory that holds the file wins: the environment variable, then "wine" beside our
// program, the installed places and the build's own directory. Empty when none has it.
QString helperExecutable(const QString& arch)
{
    const QString name = arch + QStringLiteral("/postlyne-winhelper.exe");
    QStringList dirs;
    const QString fromEnv = qEnvironmentVariable("POSTLYNE_WINE_HELPERS");
    if (!fromEnv.isEmpty())
        dirs << fromEnv;
    // Without an application object Qt gives an empty path here, which would make the entry
    // "/wine" at the root.
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath() + QStringLiteral("/wine");
    for (const QString& installed :
        platform::programFileDirectories(platform::ProgramFileKind::Helper))
        dirs << installed + QStringLiteral("/wine");
#ifdef POSTLYNE_BUILD_WINE_HELPERS
    dirs << QStringLiteral(POSTLYNE_BUILD_WINE_HELPERS);
#endif
    for (const QString& dir : std::as_const(dirs)) {
        QFileInfo candidate(QDir(dir).absoluteFilePath(name));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return {};
}

HelperConnection::HelperConnection(const WineSetup& setup)
    : m_setup(setup)
{
    m_clock.start();
}

HelperConnection::~HelperConnection() { stop(); }

// Blocks for up to about a second, 500 ms for each wait. The start history stays, so a restart
// after this still counts towards the limit.
void HelperConnection::stop()
{
    m_ready = false;
    if (!m_process)
        return;
    // Closing its input ends the helper; a helper that hangs is killed.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(500)) {
        m_process->kill();
        m_process->waitForFinished(500);
    }
    m_process.reset();
}

// The time limit covers the whole line, however many pieces it comes in. A complete line already
// buffered is returned even if the helper has ended since, because the buffer is looked at before
// the state. Strips the line end: "abc\r\n" gives "abc". Needs a process in m_process.
bool HelperConnection::readLine(QByteArray& line, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_process->canReadLine()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || m_process->state() != QProcess::Running)
            return false;
        m_process->waitForReadyRead(int(left));
    }
    line = m_process->readLine();
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool HelperConnection::writeAll()
{
    QElapsedTimer clock;
    clock.start();
    // One wait may end with only part of the data written, hence the loop.
    while (m_process->bytesToWrite() > 0) {
        if (clock.elapsed() > AnswerTimeoutMs || m_process->state() != QProcess::Running)
            return false;
        m_process->waitForBytesWritten(AnswerTimeoutMs);
    }
    return true;
}

// Returns without waiting for the helper; awaitReady() does that. An earlier helper is stopped
// first, so that this connection has one at a time.
void HelperConnection::launch()
{
    stop();
    m_ready = false;
    // A helper that has gone must not take Postlyne with it when the next
    // question is written to its closed input: the write fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    const QString exe = helperExecutable(m_setup.helperArch);
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(m_setup.wine);
    m_process->setArguments({ exe });
    m_process->setWorkingDirectory(QFileInfo(exe).absolutePath());
    m_process->setProcessEnvironment(m_setup.environment(QProcessEnvironment::systemEnvironment()));
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start();
}

// Needs a launched process. The helper counts as up only when its first line begins with the ready
// word; on any other outcome the process is killed and dropped, so the next start launches afresh.
HelperConnection::StartResult HelperConnection::awaitReady(int timeoutMs)
{
    QByteArray line;
    if (!m_process->waitForStarted(timeoutMs) || !readLine(line, timeoutMs)
        || !line.startsWith(
            QByteArrayView(protocol::ReadyWord.data(), qsizetype(protocol::ReadyWord.size())))) {
        // Must be read before kill(), which would make a helper that hung look like one that ended
        // by itself; ensureRunning() treats the two differently.
        const bool ended = m_process->state() != QProcess::Running;
        m_problem = helperStartProblem(m_setup);
        m_process->kill();
        m_process->waitForFinished(500);
        m_process.reset();
        return ended ? StartResult::Ended : StartResult::TimedOut;
    }
    // The prefix exists now, whoever made it.
    m_setup.prefixExists = true;
    m_problem.clear();
    m_ready = true;
    return StartResult::Ready;
}

// Both checks come before a process is touched, and each leaves its reason in m_problem.
HelperConnection::StartResult HelperConnection::start()
{
    const QString exe = helperExecutable(m_setup.helperArch);
    if (exe.isEmpty()) {
        m_problem = QStringLiteral("Postlyne's Windows helper \"postlyne-winhelper.exe\" for ")
            + m_setup.helperArch
            + QStringLiteral(" is missing. It is built with Postlyne when MinGW-w64 is installed "
                             "(on Debian: g++-mingw-w64-x86-64 and g++-mingw-w64-i686).");
        return StartResult::NotStartable;
    }
    if (!m_setup.ok()) {
        m_problem = m_setup.problem;
        return StartResult::NotStartable;
    }
    // A helper started in the background is waited for, not started again.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        launch();
    // The longer limit applies while the prefix has still to be created; after one success
    // awaitReady() sets prefixExists and later starts get the ordinary one.
    return awaitReady(m_setup.prefixExists ? StartTimeoutMs : NewPrefixTimeoutMs);
}

// Forgets failures and the start history, so the next question may start a helper at once. A
// helper that is running is left alone.
void HelperConnection::retryStart()
{
    m_startFailed = false;
    m_wasReady = false;
    m_startTimes.clear();
    m_restartsStopped = false;
}

bool HelperConnection::takeRestartsStoppedNotice()
{
    return std::exchange(m_restartsStoppedNotice, false);
}

// True means ask again later. False covers both a helper that is up and one that cannot be had, so
// it is no proof of success.
bool HelperConnection::stillStarting()
{
    if (m_startFailed || helperExecutable(m_setup.helperArch).isEmpty() || !m_setup.ok())
        return false;
    const bool gone = !m_process || m_process->state() == QProcess::NotRunning;
    if (m_ready && !gone)
        return false;
    // Never started, or gone since it was ready (Wine's server ended, say): again.
    if (!m_process || (gone && m_ready)) {
        // This clears m_ready, so if the new helper ends early the next poll does not launch
        // another.
        launch();
        return true;
    }
    // One that has ended while starting is left to ensureRunning(), which says why.
    if (gone)
        return false;
    // Output reaches this buffer through the event loop, so the caller has to return there between
    // polls.
    if (!m_process->canReadLine())
        return true;
    // A line is waiting, so the helper is adopted without the long wait, and counted as a start.
    ensureRunning();
    return false;
}

bool HelperConnection::ensureRunning()
{
    if (m_ready && m_process && m_process->state() == QProcess::Running)
        return true;
    // A helper that would not start is not waited for again at every question:
    // each would block for the whole start time.
    if (m_startFailed)
        return false;
    const qint64 now = m_clock.elapsed();
    constexpr qint64 Minute = 60000;
    // A sliding minute: a start noted at 5000 ms drops out once the clock shows 65000.
    while (!m_startTimes.empty() && now - m_startTimes.front() >= Minute)
        m_startTimes.pop_front();
    if (m_startTimes.size() >= size_t(MaxStartsPerMinute)) {
        // Raises the notice once when restarts stop, not at each refused question. Refusals are
        // not recorded as starts, so they do not prolong the pause.
        if (!m_restartsStopped)
            m_restartsStoppedNotice = true;
        m_restartsStopped = true;
        m_problem = QStringLiteral("Postlyne's Windows helper in the Wine prefix \"")
            + m_setup.prefix
            + QStringLiteral("\" had to be started %1 times within a minute, as something keeps "
                             "ending it, and is not started again for now: the client's windows "
                             "and the clipboard cannot be reached until it is. Postlyne tries "
                             "again in a minute, or at the next log-on.")
                  .arg(MaxStartsPerMinute);
        return false;
    }
    m_restartsStopped = false;
    // Noted before the attempt, so failed starts count too.
    m_startTimes.push_back(now);
    const StartResult result = start();
    if (result == StartResult::Ready) {
        m_wasReady = true;
        return true;
    }
    // A helper that has been up and was ended during its restart is started
    // again for the next question; any other failure is the set-up's.
    m_startFailed = !m_wasReady || result != StartResult::Ended;
    return false;
}

// Gives a default Reply when no helper can be had or both attempts fail. A command may be carried
// out twice if only its first answer was lost.
Reply HelperConnection::ask(protocol::Command command, const QStringList& arguments)
{
    std::vector<std::string> fields { std::string(protocol::wordOf(command)) };
    for (const QString& argument : arguments)
        fields.push_back(argument.toStdString());
    const QByteArray line = QByteArray::fromStdString(protocol::joinLine(fields) + '\n');
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureRunning())
            return {};
        QByteArray answer;
        // Answers carry no mark of their question, so after a timeout the helper is stopped: its
        // late answer would otherwise be taken for the next one's.
        if (m_process->write(line) == line.size() && writeAll()
            && readLine(answer, AnswerTimeoutMs)) {
            const std::vector<std::string> answerFields = protocol::splitLine(answer.toStdString());
            Reply reply;
            // Any first word other than these two counts as a failure; the fields after it are
            // still passed on in values.
            reply.status = answerFields[0] == protocol::OkWord ? Reply::Ok
                : answerFields[0] == protocol::NoneWord        ? Reply::None
                                                               : Reply::Failed;
            for (size_t i = 1; i < answerFields.size(); ++i)
                reply.values << QString::fromStdString(answerFields[i]);
            return reply;
        }
        // Gone or hung: a fresh helper gets the question once more.
        stop();
    }
    return {};
}

} // namespace platform::wine

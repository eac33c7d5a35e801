#include "HelperConnection.h"

#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>

namespace platform::wine {

QByteArray escapeField(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16);
    for (char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return QString::fromUtf8(out);
}

QString helperExecutable(const QString& arch)
{
    const QString name = arch + QStringLiteral("/postlyne-winhelper.exe");
    QStringList dirs;
    const QString fromEnv = qEnvironmentVariable("POSTLYNE_WINE_HELPERS");
    if (!fromEnv.isEmpty())
        dirs << fromEnv;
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
}

HelperConnection::~HelperConnection() { stop(); }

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
    while (m_process->bytesToWrite() > 0) {
        if (clock.elapsed() > AnswerTimeoutMs || m_process->state() != QProcess::Running)
            return false;
        m_process->waitForBytesWritten(AnswerTimeoutMs);
    }
    return true;
}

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

bool HelperConnection::awaitReady(int timeoutMs)
{
    QByteArray line;
    if (!m_process->waitForStarted(timeoutMs) || !readLine(line, timeoutMs)
        || !line.startsWith("ready")) {
        m_problem = helperStartProblem(m_setup);
        m_process->kill();
        m_process->waitForFinished(500);
        m_process.reset();
        return false;
    }
    // The prefix exists now, whoever made it.
    m_setup.prefixExists = true;
    m_problem.clear();
    m_ready = true;
    return true;
}

bool HelperConnection::start()
{
    const QString exe = helperExecutable(m_setup.helperArch);
    if (exe.isEmpty()) {
        m_problem = QStringLiteral("Postlyne's Windows helper \"postlyne-winhelper.exe\" for ")
            + m_setup.helperArch
            + QStringLiteral(" is missing. It is built with Postlyne when MinGW-w64 is installed "
                             "(on Debian: g++-mingw-w64-x86-64 and g++-mingw-w64-i686).");
        return false;
    }
    if (!m_setup.ok()) {
        m_problem = m_setup.problem;
        return false;
    }
    // A helper started in the background is waited for, not started again.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        launch();
    return awaitReady(m_setup.prefixExists ? StartTimeoutMs : NewPrefixTimeoutMs);
}

bool HelperConnection::stillStarting()
{
    if (m_startFailed || helperExecutable(m_setup.helperArch).isEmpty() || !m_setup.ok())
        return false;
    const bool gone = !m_process || m_process->state() == QProcess::NotRunning;
    if (m_ready && !gone)
        return false;
    // Never started, or gone since it was ready (Wine's server ended, say): again.
    if (!m_process || (gone && m_ready)) {
        launch();
        return true;
    }
    // One that has ended while starting is left to ensureRunning(), which says why.
    if (gone)
        return false;
    if (!m_process->canReadLine())
        return true;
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
    m_startFailed = !start();
    return !m_startFailed;
}

Reply HelperConnection::ask(const QStringList& request)
{
    QByteArray line;
    for (const QString& field : request) {
        if (!line.isEmpty())
            line += '\t';
        line += escapeField(field);
    }
    line += '\n';
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureRunning())
            return {};
        QByteArray answer;
        if (m_process->write(line) == line.size() && writeAll()
            && readLine(answer, AnswerTimeoutMs)) {
            const QList<QByteArray> fields = answer.split('\t');
            Reply reply;
            reply.status = fields[0] == "ok" ? Reply::Ok
                : fields[0] == "none"        ? Reply::None
                                             : Reply::Failed;
            for (qsizetype i = 1; i < fields.size(); ++i)
                reply.values << unescapeField(fields[i]);
            return reply;
        }
        // Gone or hung: a fresh helper gets the question once more.
        stop();
    }
    return {};
}

} // namespace platform::wine

/*
 * Keeps the simulated service as plain files: letters are read from two folders on each request,
 * and a sent letter becomes a new numbered file in one of them. Settings are read first and handed
 * to the constructor, which creates the folders the other methods work in. Nothing is cached, so
 * files added from outside show up at the next call. The event log is a text file with one escaped
 * line for each event.
 */
#include "Service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace waol {

namespace {

    // Not owned here. service() dereferences it, so setService() has to come first and the object
    // must outlive its use.
    Service* g_service = nullptr;

    // Returns the first header line that matches: for "Subj:" the line "Subj:", tab, "Hello" gives
    // "Hello". The search ends at the first empty line, so a similar line in the letter's text is
    // not taken for a header. A missing header gives an empty text.
    QString field(const QString& text, const QString& name)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty())
                break;
            if (line.startsWith(name + QLatin1Char('\t')))
                return line.mid(name.size() + 1);
        }
        return {};
    }

    QString crlf(QString text)
    {
        // CR LF has to be reduced first; if lone CRs were replaced before it, each CR LF would
        // become two line ends. "a CR LF b CR c" passes through "a LF b LF c" to "a CR LF b CR LF
        // c".
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return text;
    }

} // namespace

Settings loadSettings()
{
    const QString dir = QCoreApplication::applicationDirPath();
    QSettings ini(dir + QStringLiteral("/waol.ini"), QSettings::IniFormat);
    Settings s;
    QString version = ini.value(QStringLiteral("Client/Version"), QStringLiteral("1.x")).toString();
    s.serviceDir = ini.value(QStringLiteral("Client/ServiceDir"), dir).toString();
    s.eventLog = ini.value(QStringLiteral("Client/EventLog")).toString();
    s.screenName = ini.value(QStringLiteral("Client/ScreenName"), s.screenName).toString();
    if (qEnvironmentVariableIsSet("WAOL_VERSION"))
        version = qEnvironmentVariable("WAOL_VERSION");
    if (qEnvironmentVariableIsSet("WAOL_SERVICE_DIR"))
        s.serviceDir = qEnvironmentVariable("WAOL_SERVICE_DIR");
    // A variable set to nothing still overrides the ini file, so an empty WAOL_EVENT_LOG turns
    // logging off.
    if (qEnvironmentVariableIsSet("WAOL_EVENT_LOG"))
        s.eventLog = qEnvironmentVariable("WAOL_EVENT_LOG");
    s.version2 = version.trimmed().startsWith(QLatin1Char('2'));
    if (QFileInfo(s.serviceDir).isRelative())
        s.serviceDir = dir + QLatin1Char('/') + s.serviceDir;
    if (!s.eventLog.isEmpty() && QFileInfo(s.eventLog).isRelative())
        s.eventLog = dir + QLatin1Char('/') + s.eventLog;
    return s;
}

Service::Service(const Settings& settings)
    : m_settings(settings)
{
    // mkpath also creates the service directory itself when it is missing.
    QDir(m_settings.serviceDir).mkpath(QStringLiteral("mailbox"));
    QDir(m_settings.serviceDir).mkpath(QStringLiteral("outbox"));
}

QList<MailboxLetter> Service::letters(const QString& folder) const
{
    QDir dir(m_settings.serviceDir + QLatin1Char('/') + folder);
    QList<MailboxLetter> out;
    // Sorted by name, so sent letters, numbered with leading zeros, are listed in number order.
    const QStringList names = dir.entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        MailboxLetter l;
        l.path = f.fileName();
        l.text = QString::fromUtf8(f.readAll());
        l.subject = field(l.text, QStringLiteral("Subj:"));
        l.from = field(l.text, QStringLiteral("From:"));
        l.date = field(l.text, QStringLiteral("Date:"));
        out << l;
    }
    return out;
}

QList<MailboxLetter> Service::mailbox() const { return letters(QStringLiteral("mailbox")); }
QList<MailboxLetter> Service::outbox() const { return letters(QStringLiteral("outbox")); }

QString Service::send(const OutgoingLetter& letter)
{
    QDir dir(m_settings.serviceDir + QStringLiteral("/outbox"));
    int n = 1;
    QString path;
    // Takes the lowest free number: with 001.txt and 003.txt present it stops at 002.txt. Three
    // digits are the least width, so 999 is followed by 1000.
    do
        path = dir.filePath(QStringLiteral("%1.txt").arg(n++, 3, 10, QLatin1Char('0')));
    while (QFileInfo::exists(path));
    QString text
        = QStringLiteral("Subj:\t%1\r\nDate:\t%2\r\nFrom:\t%3\r\nTo:\t%4\r\nCC:\t%5\r\n")
              .arg(letter.subject,
                  QDateTime::currentDateTime().toString(QStringLiteral("ddd, MMM d, yyyy h:mm AP")),
                  m_settings.screenName, letter.to, letter.cc);
    if (!letter.attachment.isEmpty())
        text += QStringLiteral("File:\t%1\r\n").arg(letter.attachment);
    text += QStringLiteral("\r\n") + crlf(letter.text);
    QFile f(path);
    // NewOnly makes the opening fail if the file has appeared since the test above, rather than
    // overwrite another letter.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    QByteArray bytes = text.toUtf8();
    // The flush brings a write error to light while it can still be reported by the empty result.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return {};
    f.close();
    return path;
}

// Keeps an event on one line and reversible: a line feed becomes a backslash and "n", while a
// backslash and "n" in the text become two backslashes and "n".
QString Service::escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void Service::log(const QString& kind) const { writeLog(kind); }

void Service::log(const QString& kind, const QString& detail) const
{
    writeLog(kind + QLatin1Char(' ') + escape(detail));
}

void Service::writeLog(const QString& line) const
{
    if (m_settings.eventLog.isEmpty())
        return;
    // Opened and closed for each line, so a reader finds the event in the file once log() has
    // returned. A log that cannot be opened is passed over and the client goes on.
    QFile f(m_settings.eventLog);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((line + QLatin1Char('\n')).toUtf8());
}

Service& service() { return *g_service; }
void setService(Service* s) { g_service = s; }

} // namespace waol

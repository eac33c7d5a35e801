#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// The simulated online service of the stand-in client, and its settings. The
// client is started with no arguments, so it reads "waol.ini" beside its program
// file; the environment variables WAOL_VERSION ("1.x" or "2.x"),
// WAOL_SERVICE_DIR and WAOL_EVENT_LOG override it.
namespace waol {

struct Settings {
    bool version2 = false;
    QString serviceDir; // holds mailbox/ and outbox/
    QString eventLog; // empty: no log
    QString screenName = QStringLiteral("Guest");
};

Settings loadSettings();

// One letter in the client's form: the header lines "Subj:", "Date:", "From:",
// "To:", "CC:" each followed by a tab and the value, an empty line, the text.
struct MailboxLetter {
    QString path;
    QString subject;
    QString from;
    QString date;
    QString text; // the whole file, line ends as they are
};

class Service {
public:
    explicit Service(const Settings& settings);

    const Settings& settings() const { return m_settings; }
    bool signedOn() const { return m_signedOn; }
    void setSignedOn(bool on) { m_signedOn = on; }

    QList<MailboxLetter> mailbox() const;
    QList<MailboxLetter> outbox() const;

    struct OutgoingLetter {
        QString to;
        QString cc;
        QString subject;
        QString text;
        QString attachment;
    };
    // Writes the letter into outbox/ with CR LF line ends; returns its path, or
    // an empty text when it could not be written.
    QString send(const OutgoingLetter& letter);

    // Appends one line to the event log: "<kind> <detail>", with CR, LF, tab and
    // backslash written as \r, \n, \t and \\ so that a line is one event.
    void log(const QString& kind) const;
    void log(const QString& kind, const QString& detail) const;

    static QString escape(const QString& text);

private:
    QList<MailboxLetter> letters(const QString& folder) const;
    void writeLog(const QString& line) const;

    Settings m_settings;
    bool m_signedOn = false;
};

Service& service();
void setService(Service* s);

} // namespace waol

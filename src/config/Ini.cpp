#include "Ini.h"

#include "ErrorPrompts.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "platform/ErrorNumbers.h"
#include "platform/InstanceClaim.h"
#include "platform/Platform.h"

#include <QLocale>
#include <QRegularExpression>

#include <cfenv>
#include <cmath>
#include <limits>

using platform::Buttons;
using platform::Icon;

namespace config {

namespace {

    // Until the setup dialogs install their handlers, a repair cannot be offered: say so,
    // name the file to correct by hand, and count the setup as not completed.
    void setupNotAvailable()
    {
        platform::message(QStringLiteral("The setup dialog is not available in this copy of %1\n"
                                         "Please correct the settings in %2 by hand.")
                              .arg(ProgramTitle, settingsFilePath()),
            MsgTitle, Icon::Warning);
        SetupCancelled = true;
    }

    RunUserSetupHandler g_runUserSetup = setupNotAvailable;
    RunUserSetupHandler g_runSetupDialog = setupNotAvailable;

    void report(const QString& firstLine)
    {
        platform::message(setupReportText(firstLine), MsgTitle, Icon::Warning, Buttons::Ok);
    }

    void reportAndRepair(const QString& firstLine)
    {
        report(firstLine);
        RunUserSetup();
    }

    // A settings file that exists but cannot be read is reported once; the keys then read
    // as missing, and writes leave the file alone (WriteIni).
    void noteSettingsRead()
    {
        const int error = platform::profile().lastReadError();
        if (error == 0) {
            SettingsReadFailureReported = false;
            return;
        }
        if (SettingsReadFailureReported)
            return;
        SettingsReadFailureReported = true;
        platform::message(QStringLiteral("Unable to read the settings file \"%1\" (Error # %2).\n"
                                         "%3 leaves the file as it is, so that none of the "
                                         "settings in it is lost. Please check the disk and the "
                                         "file's permissions.")
                              .arg(settingsFilePath())
                              .arg(error)
                              .arg(ProgramTitle),
            MsgTitle, Icon::Warning);
    }

    int noteSettingsWrite(int error)
    {
        if (error == 0)
            return 0;
        const int readError = platform::profile().lastReadError();
        const QString text = readError != 0
            ? QStringLiteral("Your settings were not saved: the settings file \"%1\" could not be "
                             "read (Error # %2), and saving it unread would lose the settings "
                             "it holds.\nPlease check the disk and the file's permissions.")
                  .arg(settingsFilePath())
                  .arg(readError)
            : QStringLiteral("Your settings were not saved: the settings file \"%1\" could not be "
                             "written (Error # %2). It keeps the settings it held before.")
                  .arg(settingsFilePath())
                  .arg(error);
        platform::message(text, MsgTitle, Icon::Warning);
        return error;
    }

    // Reads a boolean key into `value`; invalid text is reported and repaired.
    void readBoolean(const QString& key, bool& value, const QString& reportLine)
    {
        const int parsed = booleanValue(GetIni(CurrentScreenName, key));
        if (parsed < 0) {
            value = false;
            reportAndRepair(reportLine);
        } else {
            value = parsed == 1;
        }
    }

} // namespace

QString GetIni(const QString& section, const QString& key)
{
    const QString value = platform::profile().read(section, key).left(MaxSettingLength);
    noteSettingsRead();
    return value.isEmpty() ? QStringLiteral("?") : value;
}

int WriteIni(const QString& section, const QString& key, const QString& value)
{
    return noteSettingsWrite(platform::profile().write(section, key, value));
}

int deleteIniSection(const QString& section)
{
    return noteSettingsWrite(platform::profile().removeSection(section));
}

// The old key list passed through 255 characters, so that about twenty screen names
// were the most the program could see and a setup that added more overwrote the
// last key. Every key of the section is taken here.
void readUserList()
{
    const QStringList keys = platform::profile().keys(UsersSection);
    noteSettingsRead();
    if (keys.isEmpty()) {
        UserList.clear();
        UserCount = 0;
        return;
    }
    LoadUserList(keys);
}

void LoadUserList(const QStringList& keyList)
{
    UserList.clear();
    for (const QString& key : keyList)
        UserList.append(GetIni(UsersSection, key));
    UserCount = int(keyList.size());
}

bool isReservedDeviceName(const QString& name)
{
    static const QStringList devices { QStringLiteral("clock$"), QStringLiteral("con"),
        QStringLiteral("aux"), QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4"), QStringLiteral("lpt1"),
        QStringLiteral("lpt2"), QStringLiteral("lpt3") };
    return devices.contains(name.toLower());
}

void ValidDosName(const QString& name)
{
    if (isReservedDeviceName(name)) {
        NameIsValid = false;
        return;
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        if (name.size() > 8 || name.isEmpty())
            NameIsValid = false;
        return;
    }
    const QString base = name.left(dot);
    const QString extension = name.mid(dot + 1);
    if (extension.contains(QLatin1Char('.')) || base.size() > 8 || base.isEmpty()
        || extension.size() > 3 || extension.isEmpty())
        NameIsValid = false;
}

bool archiveNameIsValid(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9._^$~#%&{}@'`()-]$"));
    NameIsValid = true;
    for (const QChar c : name) {
        if (c != QLatin1Char('!') && !allowed.match(QString(c)).hasMatch()) {
            NameIsValid = false;
            return false;
        }
    }
    ValidDosName(name);
    return NameIsValid;
}

int booleanValue(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("-1")
        || lower == QLatin1String("1") || lower == QLatin1String("on"))
        return 1;
    if (lower == QLatin1String("false") || lower == QLatin1String("0")
        || lower == QLatin1String("off"))
        return 0;
    return -1;
}

QString signedDecimal(qint64 value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QString RemoveSpaces(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

QString screenNameFolder(const QString& screenName)
{
    QString folder = RemoveSpaces(screenName).toLower();
    for (QChar& c : folder) {
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.')
            c = u'_';
    }
    // A leading dot would hide the folder, and "." or ".." would name another one.
    if (folder.startsWith(u'.'))
        folder[0] = u'_';
    return folder.isEmpty() ? QStringLiteral("_") : folder;
}

QString archiveFolderOwner(const QString& folder, const QString& exceptName)
{
    const QString wanted = platform::canonicalLocation(folder);
    for (const QString& key : platform::profile().keys(UsersSection)) {
        const QString name = GetIni(UsersSection, key);
        if (name == QLatin1String("?") || name.compare(exceptName, Qt::CaseInsensitive) == 0)
            continue;
        const QString path = GetIni(name, ArchivePathKey);
        if (path != QLatin1String("?") && platform::canonicalLocation(path) == wanted)
            return name;
    }
    return QString();
}

QString newArchiveFolder(const QString& base, const QString& screenName)
{
    const QString folder = platform::joinPath(base, screenNameFolder(screenName));
    QString candidate = folder;
    for (int n = 2; !archiveFolderOwner(candidate, screenName).isEmpty(); ++n)
        candidate = folder + QLatin1Char('-') + QString::number(n);
    return candidate;
}

bool isNumberText(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text.trimmed()).hasMatch();
}

std::optional<qint64> numericValue(const QString& text, qint64 min, qint64 max)
{
    if (!isNumberText(text))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Half to even, as the old integer conversions rounded (2.5 gives 2, 3.5 gives 4).
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(oldMode);
    // The 64-bit range is checked in doubles, where its bounds are -2^63 and 2^63 exactly
    // (INT64_MAX itself becomes 2^63), before the value is converted; the caller's range
    // is checked on the converted whole number.
    constexpr double Limit = 9223372036854775808.0;
    if (!(rounded >= -Limit && rounded < Limit))
        return std::nullopt;
    const qint64 whole = qint64(rounded);
    if (whole < min || whole > max)
        return std::nullopt;
    return whole;
}

std::optional<bool> directoryFound(const QString& path)
{
    if (path == QLatin1String("?"))
        return false;
    for (;;) {
        platform::FileInfo info;
        const int error = platform::files().info(path, info);
        if (error == platform::ErrNone)
            return info.isDirectory;
        if (error == platform::ErrFileNotFound || error == platform::ErrPathNotFound)
            return false;
        if (DriveErrorAction(error) != DriveAction::Retry)
            return std::nullopt;
    }
}

QString settingsFilePath() { return platform::profile().filePath(); }

QString setupReportText(const QString& firstLine)
{
    return firstLine
        + QStringLiteral("\nPlease enter the correct information in the setup dialog box.");
}

void RunUserSetup() { g_runUserSetup(); }

void setRunUserSetupHandler(RunUserSetupHandler handler)
{
    g_runUserSetup = handler ? handler : setupNotAvailable;
}

void runSetupDialog() { g_runSetupDialog(); }

void setRunSetupDialogHandler(RunUserSetupHandler handler)
{
    g_runSetupDialog = handler ? handler : setupNotAvailable;
}

void VerifyIniInfo()
{
    // The archive directory must exist: it holds the archives, address lists and letters.
    User.ArchivePath = GetIni(CurrentScreenName, ArchivePathKey);
    if (!directoryFound(User.ArchivePath).value_or(false)) {
        if (User.ArchivePath == QLatin1String("?"))
            report(QStringLiteral("The Archive Path is unknown!"));
        else
            report(QStringLiteral("The Archive Path: \"%1\" is invalid.").arg(User.ArchivePath));
        RunUserSetup();
        const std::optional<bool> found = directoryFound(User.ArchivePath);
        if (!found)
            shutDownWith(ShuttingDown);
        if (!*found)
            unexpectedError(0, QStringLiteral("VerifyIniInfo"));
    }

    // Letter and archive file names are appended to the directory, so it ends with a separator.
    User.ArchivePath = platform::withTrailingSeparator(User.ArchivePath);

    // The archive file names must pass the archive-name rule.
    User.InArchiveName = GetIni(CurrentScreenName, IncomingArchiveKey);
    if (User.InArchiveName == QLatin1String("?") || !archiveNameIsValid(User.InArchiveName)) {
        reportAndRepair(
            QStringLiteral("The Archive filename for your incoming mail is missing or invalid"));
        if (User.InArchiveName == QLatin1String("?"))
            User.InArchiveName = QStringLiteral("inmail.txt");
    }
    User.OutArchiveName = GetIni(CurrentScreenName, OutgoingArchiveKey);
    if (User.OutArchiveName == QLatin1String("?") || !archiveNameIsValid(User.OutArchiveName)) {
        reportAndRepair(
            QStringLiteral("The Archive filename for your outgoing mail is missing or invalid"));
        if (User.OutArchiveName == QLatin1String("?"))
            User.OutArchiveName = QStringLiteral("outmail.txt");
    }

    // Where the on-line panel sits. Text that is no number reads as 0; a number of any
    // size outside 0 to 7 is reported (the old conversion let a huge one pass unseen).
    const QString buttons = GetIni(CurrentScreenName, OnlineButtonsKey);
    if (buttons == QLatin1String("?")) {
        reportAndRepair(
            QStringLiteral("Your selection for the online buttons location is missing."));
    } else {
        const std::optional<qint64> location
            = isNumberText(buttons) ? numericValue(buttons, 0, 7) : std::optional<qint64>(0);
        if (!location)
            reportAndRepair(QStringLiteral(
                "Your selection for the online buttons location is missing or invalid."));
        else
            User.OnlineButtons = qint16(*location);
    }
    // The panel has eight places only; whatever the repair left outside them means the first.
    if (User.OnlineButtons < 0 || User.OnlineButtons > 7)
        User.OnlineButtons = 0;

    // The archive size limit. A negative limit is as useless as none.
    if (auto size = numericValue(GetIni(CurrentScreenName, MaxArchiveSizeKey),
            std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
        User.MaxArchiveSize = qint32(*size);
    if (User.MaxArchiveSize <= 0) {
        reportAndRepair(QStringLiteral("The maximum archive filesize is missing or invalid"));
        if (User.MaxArchiveSize <= 0)
            User.MaxArchiveSize = 30000;
    }

    // The three preferences of archiving and log-on are booleans; a missing or unreadable one is
    // reported and repaired.
    readBoolean(ArchiveIncomingKey, User.ArchiveIncoming,
        QStringLiteral("Your preference for archiving the incoming mail is missing from the .ini "
                       "File or invalid"));
    readBoolean(ArchiveOutgoingKey, User.ArchiveOutgoing,
        QStringLiteral("Your preference for archiving the outgoing mail is missing from the .ini "
                       "File or invalid"));
    readBoolean(AutoLogonKey, User.AutoLogon,
        QStringLiteral("Your preference for Auto-Logon is missing from the .ini File or invalid"));

    // Anything but a true value means a 1.x client, without a word.
    User.Waol20 = booleanValue(GetIni(CurrentScreenName, Waol20Key)) == 1;
}

} // namespace config

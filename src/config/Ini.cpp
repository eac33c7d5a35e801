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

    // Without the setup dialogs a repair cannot be offered: say so, name the file to correct
    // by hand, and count the setup as not completed.
    SetupAnswer setupNotAvailable()
    {
        platform::message(QStringLiteral("The setup dialog is not available in this copy of %1\n"
                                         "Please correct the settings in %2 by hand.")
                              .arg(ProgramTitle, settingsFilePath()),
            MsgTitle, Icon::Warning);
        return SetupAnswer::Cancelled;
    }

    void report(const QString& firstLine)
    {
        platform::message(setupReportText(firstLine), MsgTitle, Icon::Warning, Buttons::Ok);
    }

    // A settings file that exists but cannot be read is reported once; the keys then read
    // as missing, and writes leave the file alone (WriteIni).
    void noteSettingsRead()
    {
        const int error = platform::profile().lastReadError();
        if (error == 0) {
            Run.SettingsReadFailureReported = false;
            return;
        }
        if (Run.SettingsReadFailureReported)
            return;
        Run.SettingsReadFailureReported = true;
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

    const QString Missing = QStringLiteral("?");

    // The start-up's rules for one key each: the value, and the problem when there is one.
    class SectionReader {
    public:
        explicit SectionReader(const QString& screenName, UserSettingsRead& read)
            : m_name(screenName)
            , m_read(read)
        {
        }

        QString get(const QString& key) const { return GetIni(m_name, key); }

        void problem(SettingsProblem kind, const QString& text, const QString& stored)
        {
            m_read.problems.append({ kind, text, stored });
        }

        QString archiveName(
            const QString& key, SettingsProblem kind, const QString& text, const QString& fallback)
        {
            const QString name = get(key);
            if (name == Missing || !archiveNameIsValid(name))
                problem(kind, text, name);
            // An invalid name is kept: the user is told and may repair it.
            return name == Missing ? fallback : name;
        }

        // A missing or unreadable boolean is false.
        bool boolean(const QString& key, SettingsProblem kind, const QString& text)
        {
            const QString value = get(key);
            const int parsed = booleanValue(value);
            if (parsed < 0)
                problem(kind, text, value);
            return parsed == 1;
        }

    private:
        const QString& m_name;
        UserSettingsRead& m_read;
    };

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
QStringList readUserList()
{
    const QStringList keys = platform::profile().keys(UsersSection);
    noteSettingsRead();
    QStringList users;
    for (const QString& key : keys)
        users.append(GetIni(UsersSection, key));
    return users;
}

bool isReservedDeviceName(const QString& name)
{
    static const QStringList devices { QStringLiteral("clock$"), QStringLiteral("con"),
        QStringLiteral("aux"), QStringLiteral("com1"), QStringLiteral("com2"),
        QStringLiteral("com3"), QStringLiteral("com4"), QStringLiteral("lpt1"),
        QStringLiteral("lpt2"), QStringLiteral("lpt3") };
    return devices.contains(name.toLower());
}

bool ValidDosName(const QString& name)
{
    if (isReservedDeviceName(name))
        return false;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return !name.isEmpty() && name.size() <= 8;
    const QString base = name.left(dot);
    const QString extension = name.mid(dot + 1);
    return !extension.contains(QLatin1Char('.')) && !base.isEmpty() && base.size() <= 8
        && !extension.isEmpty() && extension.size() <= 3;
}

bool archiveNameIsValid(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9._^$~#%&{}@'`()-]$"));
    for (const QChar c : name) {
        if (c != QLatin1Char('!') && !allowed.match(QString(c)).hasMatch())
            return false;
    }
    return ValidDosName(name);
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

SetupAnswer runSetup(const SetupStep& step) { return step ? step() : setupNotAvailable(); }

UserSettingsRead readUserSettings(const QString& screenName, ArchiveFolderCheck check)
{
    UserSettingsRead read;
    UserSettings& user = read.settings;
    SectionReader section(screenName, read);

    const QString programPath = section.get(ProgramPathKey);
    read.programPathStored = programPath != Missing;
    user.ProgramPath = platform::withTrailingSeparator(programPath);

    // The archive directory must exist: it holds the archives, address lists and letters.
    const QString archivePath = section.get(ArchivePathKey);
    if (archivePath == Missing) {
        section.problem(SettingsProblem::ArchivePathUnknown,
            QStringLiteral("The Archive Path is unknown!"), archivePath);
    } else if (check == ArchiveFolderCheck::Look) {
        const std::optional<bool> found = directoryFound(archivePath);
        if (!found.value_or(false))
            section.problem(found ? SettingsProblem::ArchivePathInvalid
                                  : SettingsProblem::ArchivePathUnreachable,
                QStringLiteral("The Archive Path: \"%1\" is invalid.").arg(archivePath),
                archivePath);
    }
    // Letter and archive file names are appended to the directory, so it ends with a separator.
    user.ArchivePath = platform::withTrailingSeparator(archivePath);

    // The archive file names must pass the archive-name rule.
    user.InArchiveName
        = section.archiveName(IncomingArchiveKey, SettingsProblem::IncomingArchiveName,
            QStringLiteral("The Archive filename for your incoming mail is missing or invalid"),
            QStringLiteral("inmail.txt"));
    user.OutArchiveName
        = section.archiveName(OutgoingArchiveKey, SettingsProblem::OutgoingArchiveName,
            QStringLiteral("The Archive filename for your outgoing mail is missing or invalid"),
            QStringLiteral("outmail.txt"));

    // Where the on-line panel sits, one of its eight places. Text that is no number reads as
    // 0; a number of any size outside 0 to 7 is a problem (the old conversion let a huge one
    // pass unseen), and means the first place.
    const QString buttons = section.get(OnlineButtonsKey);
    if (buttons == Missing) {
        section.problem(SettingsProblem::OnlineButtonsMissing,
            QStringLiteral("Your selection for the online buttons location is missing."), buttons);
    } else {
        const std::optional<qint64> location
            = isNumberText(buttons) ? numericValue(buttons, 0, 7) : std::optional<qint64>(0);
        if (location)
            user.OnlineButtons = qint16(*location);
        else
            section.problem(SettingsProblem::OnlineButtonsInvalid,
                QStringLiteral(
                    "Your selection for the online buttons location is missing or invalid."),
                buttons);
    }

    // The archive size limit, a signed 32-bit number. A limit of 0 or less is as useless as
    // none.
    const QString size = section.get(MaxArchiveSizeKey);
    const std::optional<qint64> limit = numericValue(
        size, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    if (limit && *limit > 0) {
        user.MaxArchiveSize = qint32(*limit);
    } else {
        section.problem(SettingsProblem::MaxArchiveSize,
            QStringLiteral("The maximum archive filesize is missing or invalid"), size);
        user.MaxArchiveSize = 30000;
    }

    // The three preferences of archiving and log-on.
    user.ArchiveIncoming = section.boolean(ArchiveIncomingKey, SettingsProblem::ArchiveIncoming,
        QStringLiteral("Your preference for archiving the incoming mail is missing from the .ini "
                       "File or invalid"));
    user.ArchiveOutgoing = section.boolean(ArchiveOutgoingKey, SettingsProblem::ArchiveOutgoing,
        QStringLiteral("Your preference for archiving the outgoing mail is missing from the .ini "
                       "File or invalid"));
    user.AutoLogon = section.boolean(AutoLogonKey, SettingsProblem::AutoLogon,
        QStringLiteral("Your preference for Auto-Logon is missing from the .ini File or invalid"));

    // Anything but a true value means a 1.x client, without a word.
    user.Waol20 = booleanValue(section.get(Waol20Key)) == 1;

    // The reply rules compare the suffix in lower case.
    const QString suffix = section.get(ServiceMailSuffixKey);
    user.ServiceMailSuffix = suffix == Missing ? DefaultServiceMailSuffix : suffix.toLower();
    return read;
}

void useUserSettings(const QString& screenName, const UserSettings& settings)
{
    CurrentScreenName = screenName;
    User = settings;
}

void VerifyIniInfo(const SetupStep& repair)
{
    auto firstOf
        = [](const UserSettingsRead& read, auto isWanted) -> std::optional<SettingsReport> {
        for (const SettingsReport& problem : read.problems) {
            if (isWanted(problem.kind))
                return problem;
        }
        return std::nullopt;
    };
    auto isArchivePath = [](SettingsProblem kind) {
        return kind == SettingsProblem::ArchivePathUnknown
            || kind == SettingsProblem::ArchivePathInvalid
            || kind == SettingsProblem::ArchivePathUnreachable;
    };

    // Without its archive directory the program cannot go on.
    UserSettingsRead read = readUserSettings(CurrentScreenName);
    if (const auto problem = firstOf(read, isArchivePath)) {
        report(problem->text);
        runSetup(repair);
        read = readUserSettings(CurrentScreenName);
        if (read.has(SettingsProblem::ArchivePathUnreachable))
            shutDownWith(ShuttingDown);
        if (firstOf(read, isArchivePath))
            unexpectedError(0, QStringLiteral("VerifyIniInfo"));
    }

    // Each other problem is reported and repaired in turn, in the order the section is read;
    // a repair may have mended the ones after it as well. The directory has passed and is not
    // looked at again.
    for (int kind = int(SettingsProblem::IncomingArchiveName);
         kind <= int(SettingsProblem::AutoLogon); ++kind) {
        const auto problem
            = firstOf(read, [kind](SettingsProblem found) { return int(found) == kind; });
        if (!problem)
            continue;
        report(problem->text);
        runSetup(repair);
        read = readUserSettings(CurrentScreenName, ArchiveFolderCheck::Skip);
    }
    useUserSettings(CurrentScreenName, read.settings);
}

QString setupReportText(const QString& firstLine)
{
    return firstLine
        + QStringLiteral("\nPlease enter the correct information in the setup dialog box.");
}

} // namespace config

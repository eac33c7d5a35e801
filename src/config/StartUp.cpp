#include "StartUp.h"

#include "ErrorPrompts.h"
#include "Ini.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "platform/Platform.h"
#include "platform/wine/WineLaunch.h"

#include <QProcessEnvironment>

using platform::Answer;
using platform::Buttons;
using platform::DefaultButton;
using platform::Icon;

namespace config {

namespace {

    const QString MustCompleteSetup
        = QStringLiteral("You MUST complete the setup procedure to continue.");

    QString settingsDirectory()
    {
        const QString path = settingsFilePath();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : path.left(slash + 1);
    }

    LogInResult stop(const NameDialogSteps& dialog)
    {
        dialog.show();
        return LogInResult::Stopped;
    }

    // One look at ArchivePath for a pattern, under the load's error handling: the user may
    // retry a drive that is not ready; anything else ends the program in its words.
    QStringList lookInArchivePath(const QString& pattern)
    {
        for (;;) {
            QStringList names;
            const int error = platform::files().list(User.ArchivePath, pattern, names);
            if (error == 0)
                return names;
            const DriveAction action = DriveErrorAction(error);
            if (action == DriveAction::Retry)
                continue;
            if (action == DriveAction::PathNotFound) {
                if (platform::message(FloppyCheckText, ProgramTitle, Icon::Warning,
                        Buttons::RetryCancel, DefaultButton::First)
                    == Answer::Retry)
                    continue;
                shutDownWith(QStringLiteral("Shutting Down."));
            }
            unexpectedError(error, QStringLiteral("MDIForm_Load"));
        }
    }

} // namespace

int matchScreenName(const QString& typed, const QStringList& users)
{
    const QString wanted = RemoveSpaces(typed).toLower();
    for (qsizetype i = 0; i < users.size(); ++i) {
        if (RemoveSpaces(users[i]).toLower() == wanted)
            return int(i);
    }
    return -1;
}

bool settingsFileExists()
{
    bool found = false;
    return platform::files().exists(settingsFilePath(), found) == 0 && found;
}

namespace {

    // The client's program file in `programPath`, "waol.exe" in any letter case; empty when
    // there is none or the look-up fails.
    QString clientProgramFile(const QString& programPath)
    {
        QStringList names;
        const QString directory = platform::withTrailingSeparator(programPath);
        if (platform::files().list(directory, QStringLiteral("waol.exe"), names) != 0
            || names.isEmpty())
            return QString();
        return directory + names.first();
    }

} // namespace

bool clientProgramFound(const QString& programPath)
{
    return !clientProgramFile(programPath).isEmpty();
}

QString clientStartProblem(const QString& programPath)
{
    const QString file = clientProgramFile(programPath);
    if (file.isEmpty())
        return QString();
    return platform::wine::startProblem(file, QProcessEnvironment::systemEnvironment());
}

LogInResult logIn(
    const QString& typedName, const NameDialogSteps& dialog, const SetupDialogs& setups)
{
    // The typed name is the user in use from here on.
    CurrentScreenName = typedName;
    // This copy holds the single instance for its settings now: a temporary file beside
    // the settings file is what a crash left of a settings or setup write.
    removeTemporaryFiles(settingsDirectory());

    if (!settingsFileExists()) {
        // Without a settings file this is the first run: the user sets the preferences before
        // anything else.
        Run.FirstRun = true;
        platform::message(
            QStringLiteral("Welcome to %1 Please take a moment to set your preferences. "
                           "Click OK to run setup.")
                .arg(ProgramTitle),
            MsgTitle, Icon::Information);
        dialog.hide();
        if (runSetup(setups.setupDialog) == SetupAnswer::Cancelled) {
            platform::message(MustCompleteSetup, MsgTitle, Icon::Information);
            return stop(dialog);
        }
    } else {
        // A known screen name takes its stored spelling; an unknown one is set up as a new screen
        // name.
        const QStringList users = readUserList();
        const int match = matchScreenName(CurrentScreenName, users);
        if (match >= 0)
            CurrentScreenName = users[match];
        if (match < 0) {
            dialog.show();
            const Answer answer
                = platform::message(QStringLiteral("This Screen Name - %1 hasn't been established. "
                                                   "\nDo you want to set up a new one?")
                                        .arg(CurrentScreenName),
                    ProgramTitle, Icon::Question, Buttons::YesNoCancel, DefaultButton::First);
            if (answer != Answer::Yes)
                return LogInResult::Stopped;
            dialog.hide();
            const SetupAnswer setup = runSetup(setups.setupDialog);
            dialog.show();
            if (setup == SetupAnswer::Cancelled)
                return LogInResult::Stopped;
        }
    }

    // The client program must be where the settings say, since every log-on starts it from there.
    // Only the client's directory is taken up here; the rest is checked by the main window's
    // load (VerifyIniInfo), which takes up the whole section.
    User.ProgramPath
        = readUserSettings(CurrentScreenName, ArchiveFolderCheck::Skip).settings.ProgramPath;
    if (!clientProgramFound(User.ProgramPath)) {
        platform::message(QStringLiteral("Can't find waol.exe in the directory specified"),
            MsgTitle, Icon::Warning);
        dialog.hide();
        if (runSetup(setups.userSetup) == SetupAnswer::Cancelled) {
            platform::message(MustCompleteSetup, MsgTitle, Icon::Information);
            return stop(dialog);
        }
    }

    // Every check passed: the main window may open.
    return LogInResult::OpenMainWindow;
}

void lookForLeftoverMail(const LeftoverMailSteps& steps)
{
    // One listing serves every look below until something changes the names it looks at: an
    // archive can hold thousands of letters, and each listing reads every name.
    QStringList names = lookInArchivePath(QStringLiteral("*"));
    // The directory is there now. A session's end that a crash cut short is carried out
    // before anything else: the queue files it deletes belong to letters already sent.
    if (steps.completeSessionEnd && steps.completeSessionEnd())
        names = lookInArchivePath(QStringLiteral("*"));
    removeTemporaryFilesAmong(User.ArchivePath, names);
    auto matching = [&names](const QString& pattern) {
        QStringList found;
        for (const QString& name : std::as_const(names)) {
            if (platform::matchesDosPattern(name, pattern))
                found << name;
        }
        return found;
    };
    if (!matching(QStringLiteral("~o$t*.bby")).isEmpty())
        steps.oldMail();
    // Recovery names "~in???.byy" left by a recovery that was itself stopped hold
    // letters as well; the recovery takes them back with the rest.
    const QStringList recoveryNames = matching(QStringLiteral("~in???.byy"));
    if (!matching(QStringLiteral("~in???.bby")).isEmpty() || !recoveryNames.isEmpty()) {
        if (platform::message(QStringLiteral("Old incoming mail detected! Attempt to recover it?"),
                ProgramTitle, Icon::Question, Buttons::YesNo, DefaultButton::First)
            == Answer::Yes)
            steps.recoverMail();
        else {
            deleteSessionIncomingFiles();
            for (const QString& name : recoveryNames)
                platform::files().remove(platform::joinPath(User.ArchivePath, name));
        }
    }
    // Neither way changes the next-session names.
    if (!matching(QStringLiteral("~in$?*.bby")).isEmpty())
        steps.oldInMail();
}

namespace {
    QString temporaryFilePattern()
    {
        return QLatin1String(platform::FileSystem::TempPrefix) + QLatin1Char('*');
    }
}

void removeTemporaryFiles(const QString& directory)
{
    QStringList names;
    if (!directory.isEmpty()
        && platform::files().list(directory, temporaryFilePattern(), names) == 0)
        removeTemporaryFilesAmong(directory, names);
}

void removeTemporaryFilesAmong(const QString& directory, const QStringList& names)
{
    const QString pattern = temporaryFilePattern();
    for (const QString& name : names) {
        if (platform::matchesDosPattern(name, pattern))
            platform::files().remove(platform::joinPath(directory, name));
    }
}

void deleteSessionIncomingFiles()
{
    QStringList names;
    if (User.ArchivePath.isEmpty()
        || platform::files().list(User.ArchivePath, QStringLiteral("~in???.bby"), names) != 0)
        return;
    for (const QString& name : names)
        platform::files().remove(platform::joinPath(User.ArchivePath, name));
}

} // namespace config

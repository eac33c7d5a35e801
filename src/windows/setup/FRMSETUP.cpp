#include "windows/setup/FRMSETUP.h"

#include "windows/kit/BorderLines.h"
#include "windows/kit/HelpContext.h"
#include "windows/setup/FRMUSRST.h"
#include "windows/setup/SetupBoxes.h"
#include "windows/setup/SetupGeometry.h"

#include "client/ClientDriver.h"
#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "config/Signatures.h"
#include "config/StartUp.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"
#include "platform/ProgramFiles.h"
#include "windows/frame/Commands.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <limits>
#include <optional>

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace windows {

namespace {

    // The client's folder that the preferences confirmed last in this run: the preferences
    // of a name whose own folder is missing start there, also in a later use of the setup.
    // Written only by frmSetup::preferencesConfirmed.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    QString g_lastConfirmedProgramPath;

    QString withSlash(const QString& path) { return platform::withTrailingSeparator(path); }

    const QString ArchiveRepairRequest
        = QStringLiteral("\nPlease enter the correct information in the setup dialog boxes.");

    // A name in a button's caption: its "&" shown as itself, not as a mnemonic.
    QString captionName(const QString& name)
    {
        QString shown = name;
        return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }

    // A screen name is also the name of its section in the settings file; one the file
    // cannot hold would come back as another name, or as none. Says so and returns false.
    bool screenNameCanBeStored(const QString& name)
    {
        QString problem;
        switch (platform::sectionNameProblem(name)) {
        case platform::SectionNameProblem::None:
            return true;
        case platform::SectionNameProblem::Empty:
            problem = QStringLiteral("Please type a screen name first.");
            break;
        case platform::SectionNameProblem::ClosingBracket:
            problem = QStringLiteral("A screen name can't contain \"]\". Please type it again "
                                     "without it.");
            break;
        case platform::SectionNameProblem::OuterBlank:
            problem = QStringLiteral("A screen name can't begin or end with a blank. Please type "
                                     "it again without them.");
            break;
        case platform::SectionNameProblem::ControlCharacter:
            problem = QStringLiteral("A screen name can't contain tabs, line breaks or other "
                                     "control characters. Please type it again.");
            break;
        }
        platform::message(problem, config::MsgTitle, Icon::Information);
        return false;
    }

    // Reads the whole letter and writes it under a temporary name that is renamed to
    // `to` only when every byte is on the disk, so that a full disk leaves no stub
    // that a retry would take for the letter.
    int copyWhole(const QString& from, const QString& to)
    {
        QByteArray letter;
        if (int err = platform::files().readAll(from, letter))
            return err;
        return platform::files().writeAtomic(to, letter);
    }

} // namespace

frmSetup::frmSetup(platform::ProgramPlace program, QWidget* parent)
    : QDialog(parent)
    , m_place(std::move(program))
{
    setWindowTitle(QStringLiteral("Setup Postlyne!"));
    // Fixed border, no control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The controls in the order of the design table; the tab order follows it.
    lblUser = new QLabel(QStringLiteral("&Screen Name:"), this);
    cboUsers = new QComboBox(this);
    cboUsers->setEditable(true);
    cboUsers->setInsertPolicy(QComboBox::NoInsert);
    cboUsers->setCompleter(nullptr);
    cboUsers->setDuplicatesEnabled(true);
    lblUser->setBuddy(cboUsers);
    cmdAddUser = new QPushButton(QStringLiteral("&Add New User"), this);
    cmdEditUser = new QPushButton(QStringLiteral("&Edit User"), this);
    cmdDeleteUser = new QPushButton(QStringLiteral("&Delete User"), this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    lblSetupHelp = new QLabel(QStringLiteral("Push F1 for Help on Setup"), this);
    lblSetupHelp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    for (QPushButton* button : { cmdAddUser, cmdEditUser, cmdDeleteUser, cmdOK, cmdCancel })
        button->setAutoDefault(false);
    cmdOK->setDefault(true);
    cmdAddUser->setEnabled(false);
    cmdEditUser->setEnabled(false);
    cmdDeleteUser->setEnabled(false);
    cmdOK->setEnabled(false);

    // Design geometry in twips.
    place(lblUser, 240, 240, 2250, 255);
    place(cboUsers, 240, 540, 2400, 360);
    place(cmdAddUser, 2880, 210, 2250, 390);
    place(cmdEditUser, 2880, 690, 2250, 390);
    place(cmdDeleteUser, 2880, 1170, 2250, 390);
    place(cmdOK, 240, 1170, 1140, 390);
    place(cmdCancel, 1500, 1170, 1140, 390);
    place(lblSetupHelp, 120, 1740, 5130, 270);
    setFixedSize(twipsToPixelsX(5370), twipsToPixelsY(2130));
    const std::pair<QWidget*, const char*> named[]
        = { { lblUser, "lblUser" }, { cboUsers, "cboUsers" }, { cmdAddUser, "cmdAddUser" },
              { cmdEditUser, "cmdEditUser" }, { cmdDeleteUser, "cmdDeleteUser" },
              { cmdOK, "cmdOK" }, { cmdCancel, "cmdCancel" }, { lblSetupHelp, "lblSetupHelp" } };
    for (const auto& [control, name] : named)
        control->setObjectName(QLatin1String(name));

    auto* help = new HelpLine(this, lblSetupHelp);
    help->add(cboUsers, QStringLiteral("Type a new screen name or select one from the list"));
    help->add(cmdAddUser, QStringLiteral("Click to add the new Screen Name"));
    help->add(cmdEditUser, QStringLiteral("Click to edit the selected Screen Name's choices"));
    help->add(cmdDeleteUser, QStringLiteral("Click to remove the selected Screen Name"));
    help->add(cmdOK, QStringLiteral("Click to save your changes"));
    help->add(cmdCancel, QStringLiteral("Click here to cancel any changes"));

    setHelpContext(this, HelpContext);
    installHelpKey();

    cboUsers->lineEdit()->installEventFilter(this);
    connect(cboUsers, &QComboBox::editTextChanged, this, [this] { cboUsers_Change(); });
    connect(cboUsers, &QComboBox::activated, this, &frmSetup::cboUsers_Click);
    connect(cmdAddUser, &QPushButton::clicked, this, &frmSetup::cmdAddUser_Click);
    connect(cmdEditUser, &QPushButton::clicked, this, &frmSetup::cmdEditUser_Click);
    connect(cmdDeleteUser, &QPushButton::clicked, this, &frmSetup::cmdDeleteUser_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::cmdCancel_Click);

    centreOnScreen(this);
    Form_Load();
}

frmSetup::~frmSetup() = default;

void frmSetup::Form_Load()
{
    const QStringList users = config::readUserList();
    if (users.isEmpty()) {
        // The box-changed rule captions the Add button after the name.
        setScreenName(config::CurrentScreenName);
    } else {
        const QSignalBlocker blocker(cboUsers);
        for (const QString& name : users) {
            if (name != QLatin1String("?"))
                cboUsers->addItem(name);
        }
        cboUsers->setCurrentIndex(-1);
        cboUsers->setEditText(QString());
        cmdAddUser->setText(QStringLiteral("&Add New User"));
    }
    m_setupDirty = false;
}

void frmSetup::setScreenName(const QString& name)
{
    if (cboUsers->currentText() == name) {
        // Setting the same text is still a change made by the program.
        cboUsers_Change();
        return;
    }
    cboUsers->setEditText(name);
}

QStringList frmSetup::listedNames() const
{
    QStringList names;
    for (int i = 0; i < cboUsers->count(); ++i)
        names.append(cboUsers->itemText(i));
    return names;
}

void frmSetup::cboUsers_Change()
{
    m_setupDirty = false;
    cmdEditUser->setEnabled(false);
    cmdEditUser->setText(QStringLiteral("&Edit"));
    cmdDeleteUser->setEnabled(false);
    cmdOK->setEnabled(false);
    const QString text = cboUsers->currentText();
    if (!text.isEmpty()) {
        cmdAddUser->setEnabled(true);
        showAddCaption(text);
    } else {
        // No name is left to add: the caption must not name one that is gone.
        cmdAddUser->setEnabled(false);
        cmdAddUser->setText(QStringLiteral("&Add New User"));
        cmdAddUser->setToolTip(QString());
    }
}

void frmSetup::showAddCaption(const QString& name)
{
    // A name longer than the button holds is cut with an ellipsis; the tool tip shows it whole.
    const QFontMetrics metrics = cmdAddUser->fontMetrics();
    const int frame = cmdAddUser->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, cmdAddUser)
        + 2 * cmdAddUser->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, cmdAddUser);
    const int room
        = cmdAddUser->width() - frame - metrics.horizontalAdvance(QStringLiteral("Add ''"));
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(room, 0));
    cmdAddUser->setText(QStringLiteral("&Add '") + captionName(shown) + QLatin1Char('\''));
    cmdAddUser->setToolTip(shown == name ? QString() : name);
}

void frmSetup::cboUsers_Click(int index)
{
    if (index < 0)
        return;
    const QString name = cboUsers->itemText(index);
    cmdEditUser->setText(QStringLiteral("&Edit '") + captionName(name) + QLatin1Char('\''));
    cmdEditUser->setEnabled(true);
    cmdAddUser->setEnabled(false);
    cmdDeleteUser->setEnabled(true);
    cmdOK->setEnabled(false);
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cboUsers->lineEdit() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isCharacter = !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (isCharacter && cboUsers->currentText().size() >= config::MaxScreenNameLength) {
            platform::system().beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSetup::cmdAddUser_Click()
{
    // A name that differs from a stored one only in letter case or blanks is that name.
    const int stored = config::matchScreenName(cboUsers->currentText(), listedNames());
    if (stored >= 0) {
        setScreenName(cboUsers->itemText(stored));
        const Answer answer = platform::message(
            QStringLiteral("This user already exists, do you want to edit its setup?"),
            config::MsgTitle, Icon::Question, Buttons::YesNoCancel);
        if (answer != Answer::Yes)
            return;
    } else if (cboUsers->currentText().size() > config::MaxScreenNameLength) {
        // Typing stops at the limit, but a pasted name or one from the command line can be
        // longer. A name already stored keeps working whatever its length.
        platform::message(QStringLiteral("A screen name has at most %1 characters. Please type "
                                         "a shorter one.")
                              .arg(config::MaxScreenNameLength),
            config::MsgTitle, Icon::Information);
        return;
    }
    m_helpAfterPreferences = true;
    showPreferences();
}

void frmSetup::cmdEditUser_Click()
{
    m_helpAfterPreferences = false;
    showPreferences();
}

void frmSetup::showPreferences()
{
    if (!screenNameCanBeStored(cboUsers->currentText()))
        return;
    m_editScreenName = cboUsers->currentText();
    // The dialog gives way to the preferences dialog; showModal() brings it back.
    m_next = Next::Preferences;
    if (isVisible())
        done(QDialog::Rejected);
}

config::SetupAnswer frmSetup::showModal()
{
    for (;;) {
        if (m_next == Next::Preferences) {
            m_next = Next::Stay;
            m_setupDirty = true;
            frmUserSetup preferences(
                m_editScreenName, int(listedNames().size()), m_place, g_lastConfirmedProgramPath);
            if (const auto confirmed = preferences.showModal())
                preferencesConfirmed(m_editScreenName, *confirmed);
            if (m_helpAfterPreferences)
                lblSetupHelp->setText(
                    QStringLiteral("Click 'OK' to memorize or 'Cancel' to back out."));
        }
        const int result = runModal(*this);
        if (m_next != Next::Preferences)
            return result == QDialog::Accepted ? config::SetupAnswer::Done
                                               : config::SetupAnswer::Cancelled;
    }
}

void frmSetup::prepareEditOfCurrentName()
{
    setScreenName(config::CurrentScreenName);
    cmdEditUser->setEnabled(true);
    cmdEditUser_Click();
}

void frmSetup::preferencesConfirmed(const QString& name, const PendingUserSettingsRecord& settings)
{
    m_editScreenName = name;
    m_pending = settings;
    g_lastConfirmedProgramPath = settings.ProgramPath;
    cmdEditUser->setEnabled(false);
    cmdAddUser->setEnabled(false);
    cmdOK->setEnabled(true);
}

void frmSetup::cmdDeleteUser_Click()
{
    m_editScreenName = cboUsers->currentText();
    const QString& name = m_editScreenName;
    if (name == config::CurrentScreenName) {
        platform::message(QStringLiteral("You can't delete the screen name you're currently using"),
            config::ProgramTitle, Icon::Information);
        return;
    }
    const Answer answer = platform::message(
        QStringLiteral("You have chosen to delete ") + name + QStringLiteral(" Are you sure?"),
        config::ProgramTitle, Icon::Question, Buttons::YesNoCancel);
    if (answer != Answer::Yes)
        return;

    // A failure has been reported; the name stays listed as long as "Users" holds it.
    if (config::deleteIniSection(name) != 0 || config::deleteIniSection(config::UsersSection) != 0)
        return;
    int index = cboUsers->currentIndex();
    if (index < 0 || cboUsers->itemText(index) != name)
        index = cboUsers->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    {
        const QSignalBlocker blocker(cboUsers);
        if (index >= 0)
            cboUsers->removeItem(index);
    }
    for (int i = 0; i < cboUsers->count(); ++i) {
        if (config::WriteIni(
                config::UsersSection, config::screenNameKey(i + 1), cboUsers->itemText(i))
            != 0)
            break;
    }

    // The deleted name leaves the box, and with it any preferences confirmed for it,
    // so that OK cannot write the deleted name back.
    setScreenName(QString());
    cmdEditUser->setText(QStringLiteral("&Edit"));
    cmdEditUser->setEnabled(false);
    cmdDeleteUser->setEnabled(false);
    cmdOK->setEnabled(true);
}

void frmSetup::cmdOK_Click()
{
    if (m_setupDirty) {
        const Answer answer = platform::message(QStringLiteral("Adding/Updating user choices for ")
                + m_editScreenName + QStringLiteral(" to ") + config::ProgramTitle
                + QStringLiteral(" Quit Setup?"),
            config::MsgTitle, Icon::Question, Buttons::YesNoCancel);
        if (answer == Answer::Cancel) {
            cmdAddUser->setEnabled(false);
            cmdEditUser->setEnabled(false);
            return;
        }
        if (answer == Answer::No) {
            cmdAddUser->setEnabled(false);
            cmdAddUser->setText(QStringLiteral("&Add New User"));
            cmdEditUser->setEnabled(false);
            cmdOK->setEnabled(false);
            setScreenName(QString());
            SaveUserSettings(m_editScreenName, m_pending);
            return;
        }
        // Settings that were not saved cannot pass the closing check: the dialog stays.
        if (!SaveUserSettings(m_editScreenName, m_pending))
            return;
    }
    closeChecked();
}

void frmSetup::cmdCancel_Click()
{
    m_next = Next::Stay;
    QDialog::done(QDialog::Rejected);
}

void frmSetup::reject() { cmdCancel_Click(); }

void frmSetup::closeEvent(QCloseEvent* event)
{
    // The dialog has no control box; a close from the window manager counts as Cancel.
    event->ignore();
    cmdCancel_Click();
}

void frmSetup::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceBorderLines(this);
}

// The closing check and the reload are for the name in use, in its stored spelling. At the
// log-in of a name that is not set up yet the user may set up another one instead (a listed
// name, or another text in the box before Add); the log-in then goes on with the name this
// setup stored last, whose settings are the ones just written.
QString frmSetup::nameToCheck() const
{
    const int listed = config::matchScreenName(config::CurrentScreenName, listedNames());
    if (listed >= 0)
        return cboUsers->itemText(listed);
    return m_savedName.isEmpty() ? config::CurrentScreenName : m_savedName;
}

void frmSetup::closeChecked()
{
    const QString name = nameToCheck();
    const std::optional<config::UserSettings> settings = closingCheck(name);
    if (!settings)
        return;
    config::useUserSettings(name, *settings);
    if (config::Run.FirstRun)
        CopyFirstRunLetter(m_place.programDirectory);
    m_next = Next::Stay;
    QDialog::done(QDialog::Accepted);
}

bool frmSetup::SaveUserSettings(const QString& name, const PendingUserSettingsRecord& p)
{
    if (!screenNameCanBeStored(name))
        return false;
    const QStringList users = config::readUserList();
    const bool known = std::any_of(users.cbegin(), users.cend(),
        [&](const QString& user) { return user.compare(name, Qt::CaseInsensitive) == 0; });

    if (!known) {
        // The new key follows the number of keys present; a hand-edited file with a
        // gap in its numbering would have that key overwritten, so take the next free one.
        const QStringList keys = platform::profile().keys(config::UsersSection);
        int number = int(users.size()) + 1;
        auto taken = [&](int n) {
            const QString key = config::screenNameKey(n);
            return std::any_of(keys.cbegin(), keys.cend(),
                [&](const QString& k) { return k.compare(key, Qt::CaseInsensitive) == 0; });
        };
        while (taken(number))
            ++number;
        if (config::WriteIni(config::UsersSection, config::screenNameKey(number), name) != 0)
            return false;
        const QSignalBlocker blocker(cboUsers);
        const QString text = cboUsers->currentText();
        cboUsers->addItem(name);
        cboUsers->setCurrentIndex(-1);
        cboUsers->setEditText(text);
    }

    if (name == config::CurrentScreenName && withSlash(p.ProgramPath) != config::User.ProgramPath
        && client::lookUpClient() != 0) {
        platform::message(
            QStringLiteral("Postlyne Setup has detected a copy of waol.exe running! Please verify "
                           "that the currently running copy of waol.exe is the right one. If not, "
                           "remember to close it before logging on."),
            config::ProgramTitle, Icon::Information);
    }

    const QList<QPair<QString, QString>> values {
        { config::ProgramPathKey, p.ProgramPath },
        { config::AutoLogonKey, p.AutoLogon },
        { config::ArchiveIncomingKey, p.ArchiveIncoming },
        { config::ArchiveOutgoingKey, p.ArchiveOutgoing },
        { config::ArchivePathKey, p.ArchivePath },
        { config::IncomingArchiveKey, p.IncomingArchive },
        { config::OutgoingArchiveKey, p.OutgoingArchive },
        { config::MaxArchiveSizeKey, p.MaxArchiveSize },
        { config::OnlineButtonsKey, config::signedDecimal(p.OnlineButtons) },
        { config::Waol20Key, config::signedDecimal(p.Waol20 ? -1 : 0) },
    };
    for (const auto& [key, value] : values) {
        // The first failure has been reported; the rest would fail the same way.
        if (config::WriteIni(name, key, value) != 0)
            return false;
    }
    // Only the signatures that were changed; the others stay as they are, hand-written ones too.
    for (int i = 0; i < config::SignatureCount; ++i) {
        if (p.Signatures[i]
            && config::WriteIni(name, config::signatureKey(i + 1), *p.Signatures[i]) != 0)
            return false;
    }
    m_savedName = name;
    return true;
}

std::optional<config::UserSettings> frmSetup::closingCheck(const QString& name)
{
    using config::SettingsProblem;
    const config::UserSettingsRead read = config::readUserSettings(name);
    auto refuse = [](const QString& text, Icon icon = Icon::Warning) {
        platform::message(text, config::MsgTitle, icon);
        return std::nullopt;
    };

    // The client's directory must hold "waol.exe", and it must be a program that can be started.
    // A name with no directory stored is named, never its missing value as a path.
    if (!read.programPathStored) {
        const QString text = config::matchScreenName(name, listedNames()) < 0
            ? QStringLiteral("The screen name '%1' is not set up yet. Please add it, or choose "
                             "Cancel to log on with another name.")
            : QStringLiteral("Can't find waol.exe: the preferences of '%1' name no directory for "
                             "it! Please try again.");
        return refuse(text.arg(name));
    }
    const QString& programPath = read.settings.ProgramPath;
    if (!config::clientProgramFound(programPath))
        return refuse(QStringLiteral("Can't find waol.exe in '") + programPath
            + QStringLiteral("'! Please try again."));
    if (const QString problem = config::clientStartProblem(programPath); !problem.isEmpty())
        return refuse(QStringLiteral("Can't start waol.exe in '") + programPath
            + QStringLiteral("'!\n") + problem);

    // Every problem the start-up would report keeps the dialog open, in the setup's words
    // where it has its own.
    for (const config::SettingsReport& problem : read.problems) {
        switch (problem.kind) {
        case SettingsProblem::ArchivePathUnknown:
            return refuse(
                QStringLiteral("The preferences of '%1' name no directory for your archive files!")
                    .arg(name)
                + ArchiveRepairRequest);
        case SettingsProblem::ArchivePathInvalid:
        case SettingsProblem::ArchivePathUnreachable:
            return refuse(QStringLiteral("The path to your archive files: \"") + problem.stored
                + QStringLiteral("\" is invalid!") + ArchiveRepairRequest);
        case SettingsProblem::IncomingArchiveName:
            platform::system().beep();
            return refuse(QStringLiteral("Your incoming archive's filename: \"")
                    + m_pending.IncomingArchive
                    + QStringLiteral("\" is not a valid DOS filename! Please try again."),
                Icon::Information);
        case SettingsProblem::OutgoingArchiveName:
            platform::system().beep();
            return refuse(QStringLiteral("Your outgoing archive's filename: \"")
                    + m_pending.OutgoingArchive
                    + QStringLiteral("\" is not a valid DOS filename. Please try again."),
                Icon::Information);
        case SettingsProblem::MaxArchiveSize:
            return refuse(QStringLiteral("The maximum archive filesize is invalid."));
        case SettingsProblem::OnlineButtonsMissing:
        case SettingsProblem::OnlineButtonsInvalid:
        case SettingsProblem::ArchiveIncoming:
        case SettingsProblem::ArchiveOutgoing:
        case SettingsProblem::AutoLogon:
            return refuse(config::setupReportText(problem.text));
        }
    }
    return read.settings;
}

void CopyFirstRunLetter(const QString& programDirectory)
{
    for (;;) {
        QStringList letters;
        int err
            = platform::files().list(config::User.ArchivePath, QStringLiteral("*.bby"), letters);
        if (err == platform::ErrNone) {
            if (!letters.isEmpty()) {
                config::Run.FirstRun = false;
                return;
            }
            err = copyWhole(platform::joinPath(programDirectory, QStringLiteral("readme.txt")),
                config::User.ArchivePath + QStringLiteral("~in$n000.bby"));
            if (err == platform::ErrNone)
                return;
        }
        if (config::OpenSaveErrorAction(err) != config::OpenSaveAction::Retry) {
            config::Run.FirstRun = false;
            return;
        }
    }
}

platform::ProgramPlace thisProgram()
{
    // The folder that holds the first-run letter: beside the executable in a build
    // tree, the installation's data folder once installed.
    return platform::thisProgramPlace(
        QFileInfo(platform::findProgramFile(QStringLiteral("readme.txt"))).absolutePath());
}

config::SetupDialogs setupDialogs(const platform::ProgramPlace& place)
{
    return { [place] {
                frmSetup dialog(place);
                dialog.prepareEditOfCurrentName();
                return dialog.showModal();
            },
        [place] {
            frmSetup dialog(place);
            dialog.setScreenName(config::CurrentScreenName);
            return dialog.showModal();
        } };
}

config::SetupDialogs setupDialogs() { return setupDialogs(thisProgram()); }

config::SetupAnswer showSetupDialog()
{
    frmSetup dialog;
    return dialog.showModal();
}

} // namespace windows

/*
 * Lets the user edit one screen name's preferences and hands the confirmed values back as a
 * record. The constructor builds the controls with their defaults, then lays the stored settings
 * over them, so a setting that is missing or fails its check leaves the default standing. Each
 * directory tree is paired with a drive box and a path label: a chosen drive moves the tree, and
 * the tree's change signal updates the other two. Typing is filtered key by key, while names,
 * folders and signatures are checked when OK is pressed. OK collects into a local record and
 * copies it to the shared member just before closing, so a refused check or a Cancel leaves that
 * member as it was.
 */
#include "windows/setup/FRMUSRST.h"

#include "windows/kit/BorderLines.h"
#include "windows/kit/HelpContext.h"
#include "windows/setup/FRMSETUP.h"
#include "windows/setup/SetupBoxes.h"
#include "windows/setup/SetupGeometry.h"
#include "windows/setup/SetupSignatures.h"

#include "config/ErrorPrompts.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"
#include "config/StartUp.h"
#include "platform/ErrorNumbers.h"
#include "platform/InstanceClaim.h"
#include "platform/Platform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

using platform::Icon;

namespace windows {

namespace {

    // These three texts are put in the boxes by buildControls and remain there when Form_Load
    // finds no usable stored value. Both names fit the 12 characters the name boxes accept.
    const QString DefaultInArchive = QStringLiteral("inmail.txt");
    const QString DefaultOutArchive = QStringLiteral("outmail.txt");
    const QString DefaultMaxSize = QStringLiteral("30000");

    // Where each location option sits in the ring that stands for the client's window:
    // going up from 0 walks clockwise from the bottom-right corner.
    struct RingPlace {
        // Both count from 0 at the top left and go up to 2. The middle cell, column 1 and row 1,
        // has no option.
        int column, row;
    };
    // The index in this table is the number kept in OnlineButtons, so reordering the entries would
    // move the panel for settings already stored. Index 3, for example, is column 0, row 1: the
    // middle of the left edge.
    constexpr RingPlace Ring[8]
        = { { 2, 2 }, { 1, 2 }, { 0, 2 }, { 0, 1 }, { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 } };

    // Cuts the path at its left end, so the innermost directory stays readable. The cut depends on
    // the label's present width, so the label must have been placed before a path is shown in it.
    QString elidedPath(const QLabel* label, const QString& path)
    {
        return label->fontMetrics().elidedText(path, Qt::ElideLeft, label->width() - 6);
    }

    // The label may hold a shortened text, so the full path goes into the tooltip. Code that needs
    // the path takes it from the directory box, not from this label.
    void showPath(QLabel* label, const QString& path)
    {
        label->setText(elidedPath(label, path));
        label->setToolTip(path);
    }

    // Tells typed characters from editing keys. Backspace and the arrows give no printable text,
    // and combinations with Ctrl or Alt are left out, so shortcuts such as Ctrl+V are not judged
    // as characters. The empty test must come first, because at(0) needs at least one character.
    bool isPrintableKey(const QKeyEvent* key)
    {
        return !key->text().isEmpty() && key->text().at(0).isPrint()
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

} // namespace

// The accepted codes are '!', '#' to ')', '-', '.', the digits, '@' to 'Z', '^' to '{', '}' and
// '~'. Space (32), '*' (42), '/' (47), ':' (58) and the backslash (92) are among those refused.
// The validator pattern in buildControls spells out the same set, so a change to one must be made
// in the other.
bool isArchiveNameCharacter(QChar c)
{
    const ushort code = c.unicode();
    return code == 33 || (code >= 35 && code <= 41) || code == 45 || code == 46
        || (code >= 48 && code <= 57) || (code >= 64 && code <= 90) || (code >= 94 && code <= 122)
        || code == 123 || code == 125 || code == 126;
}

// The order of the calls matters: the control pointers have no value until buildControls has run,
// centring needs the size it fixes, and Form_Load fills the controls it made. An empty
// lastProgramPath means that no client directory has been confirmed yet in this setup.
frmUserSetup::frmUserSetup(const QString& screenName, int namesInSetupList,
    const platform::ProgramPlace& program, const QString& lastProgramPath, QWidget* parent)
    : QDialog(parent)
    , m_screenName(screenName)
    , m_namesInSetupList(namesInSetupList)
    , m_defaults(platform::defaultFolders(program))
    , m_lastProgramPath(lastProgramPath)
{
    setWindowTitle(screenName);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    centreOnScreen(this);
    Form_Load();
}

// The controls are children of the dialog or of its frames, so Qt deletes them with it and nothing
// is released by hand here.
frmUserSetup::~frmUserSetup() = default;

// Positions inside a frame count from that frame's own corner, which is why they start again near
// 180 in each. The signals are connected at the end, once every control they touch exists.
void frmUserSetup::buildControls()
{
    // "Auto-Archiving"
    fraArchive = new QGroupBox(QStringLiteral("Auto-Archiving"), this);
    place(fraArchive, 120, 120, 4350, 5640);
    lblSaveAll = new QLabel(QStringLiteral("Save all:"), fraArchive);
    place(lblSaveAll, 180, 330, 1200, 255);
    chkIncoming = new QCheckBox(QStringLiteral("&Incoming Mail"), fraArchive);
    place(chkIncoming, 180, 630, 1800, 300);
    lblInTo = new QLabel(QStringLiteral("to:"), fraArchive);
    place(lblInTo, 2070, 675, 300, 255);
    txtInMailFileName = new QLineEdit(DefaultInArchive, fraArchive);
    place(txtInMailFileName, 2430, 630, 1710, 330);
    chkOutgoing = new QCheckBox(QStringLiteral("O&utgoing Mail"), fraArchive);
    // Outgoing mail starts ticked and incoming mail starts clear; these states last unless
    // Form_Load finds a valid stored choice.
    chkOutgoing->setChecked(true);
    place(chkOutgoing, 180, 1050, 1800, 300);
    lblOutTo = new QLabel(QStringLiteral("to:"), fraArchive);
    place(lblOutTo, 2070, 1095, 300, 255);
    txtOutMailFileName = new QLineEdit(DefaultOutArchive, fraArchive);
    place(txtOutMailFileName, 2430, 1050, 1710, 330);
    lblArchiveIn = new QLabel(QStringLiteral("i&n:"), fraArchive);
    place(lblArchiveIn, 180, 1530, 330, 255);
    lblArchivePath = new QLabel(fraArchive);
    lblArchivePath->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(lblArchivePath, 540, 1500, 3600, 300);
    dirArchive = new DirectoryBox(fraArchive);
    place(dirArchive, 180, 1890, 3960, 3090);
    // The buddy gives the label's underlined letter a target: Alt+N moves the focus to the
    // directory tree, which has no caption of its own.
    lblArchiveIn->setBuddy(dirArchive);
    drvArchive = new DriveBox(fraArchive);
    place(drvArchive, 180, 5100, 3960, 360);

    // "WAOL Information"
    fraWaol = new QGroupBox(QStringLiteral("WAOL Information"), this);
    place(fraWaol, 4590, 120, 4800, 3540);
    lblVersion = new QLabel(QStringLiteral("&Version"), fraWaol);
    place(lblVersion, 180, 360, 810, 255);
    optVersion[0] = new QRadioButton(QStringLiteral("WAOL 1.x"), fraWaol);
    place(optVersion[0], 1050, 330, 1500, 300);
    optVersion[1] = new QRadioButton(QStringLiteral("WAOL 2.x"), fraWaol);
    place(optVersion[1], 2700, 330, 1500, 300);
    optVersion[0]->setChecked(true);
    lblVersion->setBuddy(optVersion[0]);
    // The ids equal the array indexes, 0 for 1.x and 1 for 2.x, and the group keeps the two
    // options exclusive.
    m_versions = new QButtonGroup(this);
    m_versions->addButton(optVersion[0], 0);
    m_versions->addButton(optVersion[1], 1);
    lblLocation = new QLabel(QStringLiteral("&Location of WAOL.EXE:"), fraWaol);
    place(lblLocation, 180, 750, 4440, 255);
    lblProgPath = new QLabel(fraWaol);
    lblProgPath->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(lblProgPath, 180, 1020, 4440, 300);
    dirWAOLPath = new DirectoryBox(fraWaol);
    place(dirWAOLPath, 180, 1380, 4440, 1560);
    lblLocation->setBuddy(dirWAOLPath);
    drvWAOLPath = new DriveBox(fraWaol);
    place(drvWAOLPath, 180, 3030, 4440, 360);

    // "Other Options"
    fraOther = new QGroupBox(QStringLiteral("Other Options"), this);
    place(fraOther, 4590, 3750, 4800, 2010);
    chkAutoLogon = new QCheckBox(QStringLiteral("Use &Auto-Logon"), fraOther);
    place(chkAutoLogon, 180, 330, 2100, 300);
    lblMaxFileSize
        = new QLabel(QStringLiteral("&Maximum Size for Archive Files in Bytes"), fraOther);
    lblMaxFileSize->setWordWrap(true);
    place(lblMaxFileSize, 180, 690, 2100, 720);
    txtMaxFileSize = new QLineEdit(DefaultMaxSize, fraOther);
    // Nine digits reach 999999999 at most, which still fits a signed 32-bit integer. Form_Load
    // applies the same limit, so a larger stored size leaves the default in the box rather than
    // being cut short.
    txtMaxFileSize->setMaxLength(9);
    place(txtMaxFileSize, 180, 1470, 1500, 330);
    lblMaxFileSize->setBuddy(txtMaxFileSize);
    fraOnLine = new QGroupBox(QStringLiteral("OnLine &Button Location"), fraOther);
    place(fraOnLine, 2370, 180, 2250, 1710);
    // The client's window, with the eight places of the on-line panel round its edge.
    auto* clientWindow = new QFrame(fraOnLine);
    // Made before the option buttons, so that they are stacked above it and stay visible where
    // they overlap its edge. The parent fraOnLine owns it, so no member is kept.
    clientWindow->setFrameStyle(QFrame::Box | QFrame::Plain);
    place(clientWindow, 675, 495, 900, 840);
    m_locations = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        optOnLine[i] = new QRadioButton(fraOnLine);
        optOnLine[i]->setToolTip(QStringLiteral("Place %1").arg(i));
        optOnLine[i]->setAccessibleName(QStringLiteral("OnLine Button Location %1").arg(i));
        // The steps put each button's centre on the frame's outline. Column 0 has its centre at
        // 540 + 135 = 675, the frame's left edge, and column 2 at 540 + 900 + 135 = 1575, its
        // right edge (675 + 900). Rows work alike, with 495 at the top and 1335 at the bottom.
        // Moving the frame means changing these offsets too.
        place(optOnLine[i], 540 + Ring[i].column * 450, 360 + Ring[i].row * 420, 270, 270);
        // The id is the ring index, which cmdOK_Click reads back through checkedId as the number
        // to store.
        m_locations->addButton(optOnLine[i], i);
    }
    optOnLine[0]->setChecked(true);

    // The signatures, below the design's three frames.
    fraSignatures = new SignaturesBox(this);
    place(fraSignatures, 120, 5880, 9270, 2550);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    place(cmdOK, 6150, 8550, 1500, 420);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    place(cmdCancel, 7890, 8550, 1500, 420);
    // Push buttons in a QDialog become the default when they gain the focus. Without these two
    // lines, Enter on a focused Cancel would cancel instead of confirming.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdOK->setDefault(true);
    lblUserSetupHelp = new QLabel(QStringLiteral("Push F1 for help on User Setup"), this);
    lblUserSetupHelp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    place(lblUserSetupHelp, 120, 9090, 7050, 300);
    lblGenericHelp = new QLabel(QStringLiteral("Push F1 for more help"), this);
    lblGenericHelp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblGenericHelp->setAlignment(Qt::AlignCenter);
    place(lblGenericHelp, 7260, 9090, 2130, 300);
    // Leaves a margin of 120 at the right, since the widest rows end at 9390, and matches the 120
    // at the left.
    setFixedSize(twipsToPixelsX(9510), twipsToPixelsY(9510));

    // Every control by its design name; the arrays' members numbered from 0.
    const std::pair<QWidget*, const char*> named[] = { { fraArchive, "fraArchive" },
        { lblSaveAll, "lblSaveAll" }, { chkIncoming, "chkIncoming" }, { lblInTo, "lblInTo" },
        { txtInMailFileName, "txtInMailFileName" }, { chkOutgoing, "chkOutgoing" },
        { lblOutTo, "lblOutTo" }, { txtOutMailFileName, "txtOutMailFileName" },
        { lblArchiveIn, "lblArchiveIn" }, { lblArchivePath, "lblArchivePath" },
        { dirArchive, "dirArchive" }, { drvArchive, "drvArchive" }, { fraOther, "fraOther" },
        { chkAutoLogon, "chkAutoLogon" }, { lblMaxFileSize, "lblMaxFileSize" },
        { txtMaxFileSize, "txtMaxFileSize" }, { fraOnLine, "fraOnLine" }, { fraWaol, "fraWaol" },
        { lblVersion, "lblVersion" }, { lblLocation, "lblLocation" },
        { lblProgPath, "lblProgPath" }, { dirWAOLPath, "dirWAOLPath" },
        { drvWAOLPath, "drvWAOLPath" }, { cmdOK, "cmdOK" }, { cmdCancel, "cmdCancel" },
        { lblUserSetupHelp, "lblUserSetupHelp" }, { lblGenericHelp, "lblGenericHelp" } };
    for (const auto& [control, name] : named)
        control->setObjectName(QLatin1String(name));
    for (int i = 0; i < 8; ++i)
        optOnLine[i]->setObjectName(QStringLiteral("optOnLine%1").arg(i));
    for (int i = 0; i < 2; ++i)
        optVersion[i]->setObjectName(QStringLiteral("optVersion%1").arg(i));

    // Tab order of the design: the three frames in turn, the signatures, then OK and Cancel.
    QWidget* order[]
        = { chkIncoming, txtInMailFileName, chkOutgoing, txtOutMailFileName, dirArchive, drvArchive,
              chkAutoLogon, txtMaxFileSize, optOnLine[0], optVersion[0], dirWAOLPath, drvWAOLPath,
              fraSignatures->firstInTabOrder(), fraSignatures->lastInTabOrder(), cmdOK, cmdCancel };
    // setTabOrder links two widgets at a time, so the loop starts at 1 and ties each to the one
    // before. The first button stands for each option group; the arrow keys move within it.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QLineEdit* box : { txtInMailFileName, txtOutMailFileName }) {
        // Twelve is eight characters, a dot and three more. The limit does not prove the 8.3 form,
        // which is checked in confirmArchiveName when OK is pressed.
        box->setMaxLength(12);
        // The filter sees a key before the box does, so the user gets a beep and a message where
        // the validator alone would refuse the character silently.
        box->installEventFilter(this);
        // Pasted text obeys the same characters as typed text.
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[!#-)\\-.0-9@-Z^-{}~]*")), box));
    }
    txtMaxFileSize->installEventFilter(this);
    // Covers pasted text, which does not pass the key filter as typed characters.
    txtMaxFileSize->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), txtMaxFileSize));

    // The dialog owns the help line, which watches focus changes across the application. It looks
    // for a text on the focused widget and then on its parents, so one entry for a tree or a frame
    // also serves the widgets inside it.
    auto* help = new HelpLine(this, lblUserSetupHelp);
    help->add(chkAutoLogon, QStringLiteral("Check if you use WAOL's Auto-Logon."));
    help->add(chkIncoming, QStringLiteral("Check to archive all INCOMING mail automatically."));
    help->add(chkOutgoing, QStringLiteral("Check to archive all OUTGOING mail automatically."));
    help->add(cmdCancel,
        QStringLiteral("Click to cancel any changes to this screen name's preferences."));
    help->add(cmdOK, QStringLiteral("Click to memorize your preference settings."));
    help->add(dirArchive,
        QStringLiteral("Choose the directory for your archive and address book files."));
    help->add(
        drvArchive, QStringLiteral("Choose the drive for your archive and address book files."));
    help->add(
        dirWAOLPath, QStringLiteral("Choose the directory for this screen name's WAOL software."));
    help->add(
        drvWAOLPath, QStringLiteral("Choose the drive for this screen name's WAOL software."));
    for (QRadioButton* option : optOnLine)
        help->add(option, QStringLiteral("Choose location in WAOL's window."));
    for (QRadioButton* option : optVersion)
        help->add(option, QStringLiteral("Choose WAOL Version."));
    help->add(txtInMailFileName, QStringLiteral("INCOMING mail archive's filename."));
    help->add(txtOutMailFileName, QStringLiteral("OUTGOING mail archive's filename."));
    help->add(txtMaxFileSize, QStringLiteral("You'll be advised when archives exceed this size."));
    fraSignatures->addHelp(help);

    setHelpContext(this, HelpContext);
    installHelpKey();

    // The clicked signal, unlike toggled, is not sent by setChecked, so loading a stored tick does
    // not raise the auto-logon warning.
    connect(chkAutoLogon, &QCheckBox::clicked, this, &frmUserSetup::chkAutoLogon_Click);
    // driveChosen comes from the user's choice in the list. showDriveOf does not send it, so the
    // lambdas below can set the drive box without starting a circle of changes.
    connect(drvArchive, &DriveBox::driveChosen, this, &frmUserSetup::drvArchive_Change);
    connect(drvWAOLPath, &DriveBox::driveChosen, this, &frmUserSetup::drvWAOLPath_Change);
    // setPath sends this signal when the directory really changes, whether by a drive, a double
    // click or OK on a highlighted entry, so the label and the drive box follow from one place.
    connect(dirArchive, &DirectoryBox::pathChanged, this, [this](const QString& path) {
        showPath(lblArchivePath, path);
        drvArchive->showDriveOf(path);
    });
    connect(dirWAOLPath, &DirectoryBox::pathChanged, this, [this](const QString& path) {
        showPath(lblProgPath, path);
        drvWAOLPath->showDriveOf(path);
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmUserSetup::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserSetup::cmdCancel_Click);
}

// Works from weakest to strongest choice: a directory that can be opened replaces the one before
// it, and one that cannot leaves the boxes where they were.
void frmUserSetup::Form_Load()
{
    const QString& name = m_screenName;
    // The section by the start-up's rules; the archive directory is looked at by its boxes.
    const config::UserSettingsRead read
        = config::readUserSettings(name, config::ArchiveFolderCheck::Skip);
    const config::UserSettings& stored = read.settings;
    using config::SettingsProblem;
    const platform::DefaultFolders& defaults = m_defaults;
    // Returns 0 on success. setPath checks and lists the directory before it touches the tree, so
    // after an error both boxes still agree on the former directory.
    auto setBoth = [](DirectoryBox* directory, DriveBox* drive, const QString& path) {
        const int err = directory->setPath(path);
        if (err == 0)
            drive->showDriveOf(directory->path());
        return err;
    };

    // Both pairs of boxes start on the current directory.
    const QString current = platform::files().currentDirectory();
    // Gives both pairs a starting point to fall back on if none of the later directories can be
    // opened.
    setBoth(dirArchive, drvArchive, current);
    setBoth(dirWAOLPath, drvWAOLPath, current);

    // The client's directory, or the default one when the stored one is missing or gone.
    if (!read.programPathStored || setBoth(dirWAOLPath, drvWAOLPath, stored.ProgramPath) != 0)
        setBoth(dirWAOLPath, drvWAOLPath, defaults.client);
    // For a name with no stored directory, the later candidate wins: the default, then the one in
    // config::User, then the one confirmed last in this setup. Results are ignored on purpose,
    // since a candidate that fails leaves the previous one in place.
    if (!read.programPathStored) {
        if (!config::User.ProgramPath.isEmpty())
            setBoth(dirWAOLPath, drvWAOLPath, config::User.ProgramPath);
        if (!m_lastProgramPath.isEmpty())
            setBoth(dirWAOLPath, drvWAOLPath, m_lastProgramPath);
    }
    // Set directly, because pathChanged is sent on a change of directory and the label should not
    // depend on one having happened.
    showPath(lblProgPath, dirWAOLPath->path());

    // The archive directory; a disk that is not ready may be inserted and retried.
    for (;;) {
        // A stored path already known to be unusable is not tried; it is given an error number so
        // that it takes the same route as a path that fails to open.
        const int err = read.has(SettingsProblem::ArchivePathUnknown)
            ? int(platform::ErrPathNotFound)
            : setBoth(dirArchive, drvArchive, stored.ArchivePath);
        if (err == 0)
            break;
        // Retry runs the round again with the same stored path. Any other answer falls through to
        // the offered folder, which is tried once and ends the loop.
        if (config::DriveErrorAction(err) == config::DriveAction::Retry)
            continue;
        // Each name is offered a folder of its own, so that no name sees another's letters;
        // it is made when first offered. Where that fails, the boxes stay on the current
        // directory and the user chooses another.
        const QString own = config::newArchiveFolder(defaults.archive, name);
        // The folder must be made before it is shown, because setPath refuses a directory that
        // does not exist.
        platform::makePrivateDirectories(platform::files(), own);
        setBoth(dirArchive, drvArchive, own);
        break;
    }
    showPath(lblArchivePath, dirArchive->path());

    // The values the section holds; where it holds none that passes, the box keeps its own.
    optOnLine[stored.OnlineButtons]->setChecked(true);
    // Index 1 is the 2.x option. Checking it clears the other through the button group.
    optVersion[stored.Waol20 ? 1 : 0]->setChecked(true);
    if (!read.has(SettingsProblem::IncomingArchiveName))
        txtInMailFileName->setText(stored.InArchiveName);
    if (!read.has(SettingsProblem::OutgoingArchiveName))
        txtOutMailFileName->setText(stored.OutArchiveName);
    // The size box holds nine digits.
    if (!read.has(SettingsProblem::MaxArchiveSize) && stored.MaxArchiveSize <= 999999999)
        txtMaxFileSize->setText(QString::number(stored.MaxArchiveSize));
    if (!read.has(SettingsProblem::ArchiveIncoming))
        chkIncoming->setChecked(stored.ArchiveIncoming);
    // Without a valid stored value this box stays ticked, while the incoming one above stays
    // clear.
    if (!read.has(SettingsProblem::ArchiveOutgoing))
        chkOutgoing->setChecked(stored.ArchiveOutgoing);
    if (!read.has(SettingsProblem::AutoLogon))
        chkAutoLogon->setChecked(stored.AutoLogon);

    fraSignatures->load(name);
}

// The record is copied out on acceptance. After a Cancel the result is empty, even though
// confirmed() can still return values from an earlier OK.
std::optional<PendingUserSettingsRecord> frmUserSetup::showModal()
{
    if (runModal(*this) != QDialog::Accepted)
        return std::nullopt;
    return m_confirmed;
}

// Installed on the two name boxes and the size box. Keys that are not printable and events other
// than key presses go on to the base class untouched.
bool frmUserSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isPrintableKey(key))
        return QDialog::eventFilter(watched, event);
    // Looks at the first character of the key's text; the validators on the boxes judge whatever
    // is finally inserted.
    const QChar c = key->text().at(0);
    if (watched == txtInMailFileName || watched == txtOutMailFileName) {
        if (!isArchiveNameCharacter(c)) {
            platform::system().beep();
            platform::message(
                QStringLiteral(
                    "The archive filename can contain only valid DOS filename characters."),
                config::MsgTitle, Icon::Information);
            // Returning true ends the key's journey here, so the box keeps its text and cursor.
            return true;
        }
    } else if (watched == txtMaxFileSize) {
        // Compares with '0' and '9' directly, because QChar::isDigit would also accept the digits
        // of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            platform::system().beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmUserSetup::chkAutoLogon_Click()
{
    // Warns when the box is ticked, not when it is cleared, and leaves the tick in place. A list
    // of one name gives no warning; a list of two does. The visibility test keeps it silent before
    // the dialog is shown.
    if (chkAutoLogon->isChecked() && isVisible() && m_namesInSetupList > 1) {
        platform::system().beep();
        platform::message(
            QStringLiteral(
                "Using Auto-Logon is NOT recommended in multiple user setups! Click OK and "
                "push F1 for more info."),
            config::MsgTitle, Icon::Warning);
    }
}

void frmUserSetup::drvArchive_Change(const QString& root)
{
    driveChanged(drvArchive, dirArchive, root);
}

void frmUserSetup::drvWAOLPath_Change(const QString& root)
{
    driveChanged(drvWAOLPath, dirWAOLPath, root);
}

// Moves a tree to the root of the chosen drive. On success the tree's own signal updates the label
// and the drive box. On failure the tree has kept its old directory, so the drive box can be set
// back from it: choosing an unreadable drive while the tree is in a home directory shows that home
// directory's drive again.
void frmUserSetup::driveChanged(DriveBox* drive, DirectoryBox* directory, const QString& root)
{
    for (;;) {
        int err = platform::volumes().check(root);
        // The directory is opened only once the volume check passes, and an error from either step
        // leads to the same retry question. A retry repeats both steps.
        if (err == 0)
            err = directory->setPath(root);
        if (err == 0)
            return;
        if (config::DriveErrorAction(err) != config::DriveAction::Retry)
            break;
    }
    // A drive that cannot be read: the drive box goes back to its directory's drive.
    drive->showDriveOf(directory->path());
}

// Fills pending before the check, so it holds the refused text too; the caller then returns and
// drops the record it belongs to. A refused name is left selected, ready to be typed over.
bool frmUserSetup::confirmArchiveName(QLineEdit* box, QString& pending)
{
    pending = box->text();
    if (config::ValidDosName(pending))
        return true;
    platform::system().beep();
    platform::message(QLatin1Char('"') + pending
            + QStringLiteral("\" is not a valid DOS filename. Please try again."),
        config::MsgTitle, Icon::Information);
    box->setFocus();
    box->selectAll();
    return false;
}

// Each failed check returns with the dialog still open, so the user can correct one thing and
// press OK again, which repeats the checks from the top.
void frmUserSetup::cmdOK_Click()
{
    // A highlighted entry is opened first; OK again confirms.
    if (dirArchive->hasOtherHighlighted()) {
        dirArchive->openHighlighted();
        return;
    }
    // One tree is opened per press. With other entries highlighted in both, the first OK opens the
    // archive entry, the second opens the client entry, and the third goes on to the checks.
    if (dirWAOLPath->hasOtherHighlighted()) {
        dirWAOLPath->openHighlighted();
        return;
    }

    PendingUserSettingsRecord p;
    // The client's directory must hold "waol.exe".
    p.ProgramPath = dirWAOLPath->path();
    // Presence is tested before the start check, so a missing program and one that cannot run get
    // different messages.
    if (!config::clientProgramFound(p.ProgramPath)) {
        platform::message(
            QStringLiteral("Can't find waol.exe in \"") + p.ProgramPath + QStringLiteral("\"!"),
            config::MsgTitle, Icon::Warning);
        dirWAOLPath->setFocus();
        return;
    }
    // Found, it must also be a program that can be started, or every log-on fails.
    if (const QString problem = config::clientStartProblem(p.ProgramPath); !problem.isEmpty()) {
        platform::message(QStringLiteral("Can't start waol.exe in \"") + p.ProgramPath
                + QStringLiteral("\"!\n") + problem,
            config::MsgTitle, Icon::Warning);
        dirWAOLPath->setFocus();
        return;
    }
    // The check boxes, the panel's location and the client version are taken as they stand:
    // no choice of theirs can be wrong.
    auto boolean = [](const QCheckBox* box) {
        return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    };
    p.ArchiveIncoming = boolean(chkIncoming);
    p.ArchiveOutgoing = boolean(chkOutgoing);
    p.AutoLogon = boolean(chkAutoLogon);
    // checkedId returns -1 when no button is checked; max turns that into place 0. The other ids
    // run from 0 to 7 and fit the 16-bit field.
    p.OnlineButtons = qint16(std::max(0, m_locations->checkedId()));
    p.Waol20 = optVersion[1]->isChecked();
    p.ArchivePath = dirArchive->path();
    if (!confirmArchiveFolder(p.ArchivePath))
        return;
    // The archive names as 8.3 names.
    if (!confirmArchiveName(txtInMailFileName, p.IncomingArchive))
        return;
    if (!confirmArchiveName(txtOutMailFileName, p.OutgoingArchive))
        return;
    // The size box takes digits only, so its text is taken as it stands; the setup dialog writes
    // what was confirmed.
    p.MaxArchiveSize = txtMaxFileSize->text();
    // An empty result means the signatures were not confirmed, so the dialog stays open and
    // nothing gathered so far is kept.
    const std::optional<SignatureValues> signatures = fraSignatures->confirm();
    if (!signatures)
        return;
    p.Signatures = *signatures;
    // Must be set before the dialog closes, because showModal returns this member once the modal
    // run ends as accepted.
    m_confirmed = p;
    QDialog::done(QDialog::Accepted);
}

// Returns true when the folder may be used: it is the name's own stored folder, no other name has
// it, or the user agrees to share it.
bool frmUserSetup::confirmArchiveFolder(const QString& folder)
{
    // A folder the name has already keeps: a setup made before every name had a folder of its
    // own stays as it was, and no file is moved.
    const QString stored = config::GetIni(m_screenName, config::ArchivePathKey);
    // A stored "?" is not treated as a folder. Otherwise both paths are brought to their canonical
    // location first, so two spellings of one folder count as the same.
    if (stored != QLatin1String("?")
        && platform::canonicalLocation(stored) == platform::canonicalLocation(folder))
        return true;
    const QString owner = config::archiveFolderOwner(folder, m_screenName);
    if (owner.isEmpty())
        return true;
    // The three texts go into a single arg call, which replaces them in one pass; with chained
    // calls, a "%2" inside a folder's name would be taken for a placeholder. The second button,
    // No, is the default, so a plain Enter does not share the folder.
    const platform::Answer answer = platform::message(
        QStringLiteral("The folder \"%1\" is already the archive folder of %2. Screen names that "
                       "share a folder see each other's kept mail and queued letters, and a "
                       "log-on would type the letters of one under the other.\nUse it for %3 all "
                       "the same?")
            .arg(folder, owner, m_screenName),
        config::MsgTitle, Icon::Question, platform::Buttons::YesNo,
        platform::DefaultButton::Second);
    if (answer == platform::Answer::Yes)
        return true;
    dirArchive->setFocus();
    return false;
}

// Calls done directly. Calling reject() here would come straight back through the override below
// and never end.
void frmUserSetup::cmdCancel_Click() { QDialog::done(QDialog::Rejected); }

// QDialog calls this for Escape, so that key takes the same path as the Cancel button.
void frmUserSetup::reject() { cmdCancel_Click(); }

void frmUserSetup::closeEvent(QCloseEvent* event)
{
    // No control box: a close from the window manager is a Cancel.
    event->ignore();
    cmdCancel_Click();
}

// The base class handles the new size first, and the border lines are then placed to match it.
void frmUserSetup::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceBorderLines(this);
}

} // namespace windows

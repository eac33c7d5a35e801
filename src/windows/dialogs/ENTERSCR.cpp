#include "windows/dialogs/ENTERSCR.h"

#include "windows/frame/Commands.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"
#include "windows/kit/ProgramIcon.h"

#include "client/ClientState.h"
#include "config/Ini.h"
#include "config/Settings.h"
#include "config/StartUp.h"
#include "platform/Platform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace windows {

namespace {

    // The design in twips (client area 4080 x 1500).
    constexpr int DialogWidth = 4080, DialogHeight = 1500;

} // namespace

bool isAddressListNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return u == 33 || (u >= 35 && u <= 41) || u == 45 || (u >= 48 && u <= 57)
        || (u >= 64 && u <= 90) || (u >= 94 && u <= 122) || u == 123 || u == 125 || u == 126;
}

EnterScreenName::EnterScreenName(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("EnterScreenName"));
    setWindowTitle(StartUpCaption);
    setWindowIcon(programIcon());
    // Fixed border, no control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixelsX(DialogWidth), twipsToPixelsY(DialogHeight));

    lblScreenName = new QLabel(QStringLiteral("Please Enter Your Screen Name"), this);
    lblScreenName->setObjectName(QStringLiteral("lblScreenName"));
    lblScreenName->setAlignment(Qt::AlignCenter);
    lblScreenName->setGeometry(twipsRect(120, 120, 3840, 255));

    txtScreenName = new QLineEdit(this);
    txtScreenName->setObjectName(QStringLiteral("txtScreenName"));
    txtScreenName->setMaxLength(config::MaxScreenNameLength);
    txtScreenName->setGeometry(twipsRect(600, 435, 2880, 315));

    cmdBegin = new QPushButton(QStringLiteral("&OK"), this);
    cmdBegin->setObjectName(QStringLiteral("cmdBegin"));
    cmdBegin->setDefault(true);
    cmdBegin->setAutoDefault(true);
    cmdBegin->setGeometry(twipsRect(600, 930, 1335, 375));

    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(twipsRect(2145, 930, 1335, 375));

    setTabOrder(txtScreenName, cmdBegin);
    setTabOrder(cmdBegin, cmdCancel);
    txtScreenName->setFocus();

    createBorderLines(this, m_lines);
    placeBorderLines(this, m_lines);
    placeOnScreen();

    txtScreenName->installEventFilter(this);
    connect(cmdBegin, &QPushButton::clicked, this, &EnterScreenName::cmdBegin_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &EnterScreenName::cmdCancel_Click);
}

void EnterScreenName::placeOnScreen()
{
    // Centred across, a third of the free height above.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
            area.top() + (area.height() - height()) / 3);
    }
}

void EnterScreenName::setAddressListMode()
{
    cmdBegin->setText(QStringLiteral("&OK"));
    setWindowTitle(AddressListCaption);
    lblScreenName->setText(QStringLiteral("Enter Name of New List"));
    txtScreenName->setMaxLength(8);
    txtScreenName->clear();
    // Pasted text obeys the same rule as typed characters.
    txtScreenName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[!#-)\\-0-9@-Z^-{}~]*")), txtScreenName));
    setHelpContext(this, AddressListHelpContext);
    m_characterMessageShown = false;
}

QString EnterScreenName::askNewAddressListName(QWidget* parent)
{
    EnterScreenName dialog(parent);
    dialog.setAddressListMode();
    return dialog.exec() == QDialog::Accepted ? dialog.txtScreenName->text() : QString();
}

void EnterScreenName::startUp(const QString& commandLineName)
{
    placeOnScreen();
    setHelpContext(this, StartUpHelpContext);
    if (!commandLineName.isEmpty()) {
        // A name longer than the box holds is kept whole: the box limits typing only.
        txtScreenName->setMaxLength(qMax(config::MaxScreenNameLength, int(commandLineName.size())));
        txtScreenName->setText(commandLineName);
        cmdBegin_Click();
        return;
    }
    show();
    raise();
    activateWindow();
}

void EnterScreenName::cmdBegin_Click()
{
    if (!inStartUpMode()) {
        // Device names are refused without a word; the caller checks the rest.
        if (config::isReservedDeviceName(txtScreenName->text()))
            return;
        accept();
        return;
    }
    QPointer<EnterScreenName> self(this);
    const config::LogInResult result = config::logIn(txtScreenName->text(),
        { [self] {
             if (self) {
                 self->show();
                 self->raise();
                 self->activateWindow();
             }
         },
            [self] {
                if (self)
                    self->hide();
            } },
        setupDialogs());
    if (!self)
        return;
    if (result == config::LogInResult::OpenMainWindow)
        openMainWindow();
    else if (!isVisible())
        show();
}

void EnterScreenName::openMainWindow()
{
    QPointer<EnterScreenName> self(this);
    loadFrameWindow([self] {
        if (self) {
            self->hide();
            self->deleteLater();
        }
    });
}

void EnterScreenName::cmdCancel_Click()
{
    if (inStartUpMode()) {
        hide();
        emit programCancelled();
        return;
    }
    QDialog::reject();
}

void EnterScreenName::reject()
{
    // Escape and the window manager's close act as Cancel.
    cmdCancel_Click();
}

void EnterScreenName::closeEvent(QCloseEvent* event)
{
    event->ignore();
    cmdCancel_Click();
}

void EnterScreenName::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeBorderLines(this, m_lines);
}

bool EnterScreenName::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtScreenName || event->type() != QEvent::KeyPress || inStartUpMode())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that carry no character (arrows, Home, the buttons' Enter and Escape) are not typing.
    if (text.isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
        || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    bool accepted = true;
    for (QChar c : text)
        accepted = accepted && isAddressListNameCharacter(c);
    if (accepted)
        return false;
    platform::system().beep();
    if (!m_characterMessageShown) {
        m_characterMessageShown = true;
        platform::message(
            QStringLiteral(
                "The Address List's name can contain only valid DOS filename characters"),
            config::MsgTitle, platform::Icon::Information);
    }
    return true;
}

void startProgram(const QString& commandLineName)
{
    // Every subsystem's state starts from its start values; the mail state and the
    // windows layer's get theirs from the main window's load.
    config::resetSettingsState();
    client::resetClientState();
    auto* dialog = new EnterScreenName;
    QObject::connect(dialog, &EnterScreenName::programCancelled, QCoreApplication::instance(),
        [] { QCoreApplication::exit(0); });
    dialog->startUp(commandLineName);
}

} // namespace windows

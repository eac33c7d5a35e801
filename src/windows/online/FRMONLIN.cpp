#include "windows/online/FRMONLIN.h"

#include "windows/frame/Commands.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"

#include "client/ClientDriver.h"
#include "client/GetMail.h"
#include "client/Logon.h"
#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace windows {

namespace {

    // How long a window shown at the start or the end of a session may take to appear.
    constexpr int ShowWaitMs = 1000;

    // Waits until the window just shown is on the screen and, with `active`, has
    // the focus: the window manager acts on a shown window when it gets to it, and
    // the focus it gives then must not come after the caller has activated the
    // client. The timer wakes the wait to look at the clock.
    void awaitShown(QWidget* window, bool active)
    {
        auto shown = [&] {
            return window->windowHandle() && window->windowHandle()->isExposed()
                && (!active || window->isActiveWindow());
        };
        QElapsedTimer clock;
        clock.start();
        QTimer wake;
        wake.start(10);
        while (!shown() && clock.elapsed() < ShowWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The light-grey lines of the panel's outline and of its inner frame.
    class OutlineLine : public QWidget {
    public:
        explicit OutlineLine(QWidget* parent)
            : QWidget(parent)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(rect(), QColor(Qt::lightGray));
        }
    };

    QPushButton* makeButton(
        const QString& caption, const char* name, QRect geometry, QWidget* parent)
    {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setAutoDefault(false);
        return button;
    }

    // The panel's presses tell apart the left, right and middle buttons only.
    bool isPanelButton(Qt::MouseButton button)
    {
        return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
    }

    // The keys a press is told apart by: Shift, Ctrl and Alt (not the keypad's or
    // the Meta key's modifiers).
    Qt::KeyboardModifiers heldShiftKeys(Qt::KeyboardModifiers modifiers)
    {
        return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    }

} // namespace

frmOnLine::frmOnLine(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmOnLine"));
    setWindowTitle(OnlinePanelCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpContext(this, HelpOnlinePanel);
    setFixedSize(twipsToPixelsX(2280), twipsToPixelsY(960));
    QPalette colours = palette();
    // The application workspace colour: the background of the frame's client area.
    colours.setColor(QPalette::Window, colours.color(QPalette::Dark));
    setPalette(colours);
    setAutoFillBackground(true);

    lblStatus = new QLabel(client::LoggingOnText, this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(twipsRect(225, 90, 1830, 400));
    lblStatus->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblStatus->setWordWrap(true);
    QPalette text = lblStatus->palette();
    text.setColor(QPalette::WindowText, text.color(QPalette::ButtonText));
    lblStatus->setPalette(text);

    cmdGetMail
        = makeButton(QStringLiteral("&Copy"), "cmdGetMail", twipsRect(120, 525, 975, 350), this);
    cmdLogOff
        = makeButton(QStringLiteral("&Log Off"), "cmdLogOff", twipsRect(1200, 525, 975, 350), this);
    cmdContinue = makeButton(
        QStringLiteral("&Continue"), "cmdContinue", twipsRect(720, 525, 975, 345), this);
    cmdContinue->hide();
    cmdUnstick
        = makeButton(QStringLiteral("&Cancel"), "cmdUnstick", twipsRect(720, 525, 975, 350), this);
    cmdUnstick->hide();

    tmrOnLine = new QTimer(this);
    tmrOnLine->setObjectName(QStringLiteral("tmrOnLine"));
    tmrOnLine->setInterval(5000);
    m_watch = new QTimer(this);
    m_watch->setInterval(ClientWatchMs);

    const char* lineNames[8] = { "linOutlineTop", "linOutlineLeft", "linOutlineRight",
        "linOutlineBottom", "linFormTop", "linFormLeft", "linFormRight", "linFormBottom" };
    for (int i = 0; i < 8; ++i) {
        outline[i] = new OutlineLine(this);
        outline[i]->setObjectName(QString::fromLatin1(lineNames[i]));
    }

    setTabOrder(cmdGetMail, cmdLogOff);
    setTabOrder(cmdLogOff, cmdContinue);
    setTabOrder(cmdContinue, cmdUnstick);

    connect(cmdContinue, &QPushButton::clicked, this, &frmOnLine::cmdContinue_Click);
    connect(cmdGetMail, &QPushButton::clicked, this, &frmOnLine::cmdGetMail_Click);
    connect(cmdLogOff, &QPushButton::clicked, this, &frmOnLine::cmdLogOff_Click);
    connect(cmdUnstick, &QPushButton::clicked, this, &frmOnLine::cmdUnstick_Click);
    connect(tmrOnLine, &QTimer::timeout, this, &frmOnLine::tmrOnLine_Timer);
    connect(m_watch, &QTimer::timeout, this, &frmOnLine::watchClient);
    lblStatus->installEventFilter(this);
    cmdGetMail->installEventFilter(this);
    cmdLogOff->installEventFilter(this);
    cmdUnstick->installEventFilter(this);

    placeOutline();
}

frmOnLine::~frmOnLine() = default;

void frmOnLine::setCapturing(bool capturing)
{
    cmdUnstick->setVisible(capturing);
    cmdGetMail->setVisible(!capturing);
    cmdLogOff->setVisible(!capturing);
}

QString frmOnLine::status() const { return lblStatus->text(); }

void frmOnLine::setStatus(const QString& text) { lblStatus->setText(text); }

void frmOnLine::Form_Load()
{
    m_loaded = true;
    setCapturing(false);
    cmdContinue->setVisible(!config::User.AutoLogon);
    if (!config::User.AutoLogon) {
        cmdGetMail->hide();
        cmdLogOff->hide();
    }
    if (!client::placePanel())
        return;
    m_watch->start();
    lblStatus->move(width() / 2 - lblStatus->width() / 2, lblStatus->y());
    // Above every window, the client's included, without moving or resizing.
    platform::windowSystem().makeTopmost(this);
}

void frmOnLine::Form_Click() { client::placePanel(); }

void frmOnLine::Form_DblClick()
{
    if (cmdUnstick->isVisible())
        return;
    client::nextPanelLocation();
}

void frmOnLine::Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (button == Qt::LeftButton && shift == Qt::ShiftModifier && !cmdUnstick->isVisible())
        showMinimized();
}

void frmOnLine::Form_Resize() { placeOutline(); }

void frmOnLine::Form_Unload()
{
    QWidget* frame = frameWindow();
    if (!frame)
        return;
    showFrameWindow();
    // The frame takes the focus that a shown window gets before the client is
    // activated for the log-off keys; otherwise "(%{F4})y" could close Postlyne's
    // frame instead of the client.
    awaitShown(frame, true);
}

void frmOnLine::cmdContinue_Click()
{
    cmdGetMail->show();
    cmdLogOff->show();
    cmdContinue->hide();
    client::lookUpClient();
    client::placePanel();
}

void frmOnLine::cmdGetMail_Click()
{
    if (client::runningCapture() || !client::placePanel())
        return;
    QPointer<frmOnLine> self(this);
    client::Capture* capture = client::GetMail();
    if (capture && capture->running()) {
        connect(capture, &client::Capture::finished, this, [this] { tmrOnLine->start(); });
        return;
    }
    if (self)
        tmrOnLine->start();
}

void frmOnLine::cmdGetMail_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (button == Qt::LeftButton && shift == Qt::AltModifier)
        cmdGetMail_Click();
}

void frmOnLine::cmdLogOff_Click()
{
    lblStatus->setText(client::LoggingOffText);
    close();
    client::logOff();
}

void frmOnLine::cmdLogOff_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (button != Qt::LeftButton || shift != Qt::AltModifier)
        return;
    lblStatus->setText(QStringLiteral("Switching to ") + config::ProgramTitle);
    platform::message(client::VerifyOnlineText, config::MsgTitle, platform::Icon::Warning);
    close();
    client::FinishSession();
}

void frmOnLine::cmdUnstick_Click()
{
    if (client::Capture* capture = client::runningCapture())
        capture->cancel();
    client::placePanel();
}

void frmOnLine::cmdUnstick_MouseDown(Qt::MouseButton button)
{
    if (isPanelButton(button))
        cmdUnstick_Click();
}

void frmOnLine::tmrOnLine_Timer()
{
    if (lblStatus->text() == client::SavedText)
        lblStatus->setText(client::idleStatusText());
    tmrOnLine->stop();
}

void frmOnLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A panel shown without showOnlinePanel still runs its Load once.
    if (!m_loaded)
        Form_Load();
}

void frmOnLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmOnLine::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (m_closed)
        return;
    m_closed = true;
    m_watch->stop();
    // A capture does not outlive its panel.
    if (client::Capture* capture = client::runningCapture())
        capture->cancel();
    Form_Unload();
}

void frmOnLine::watchClient()
{
    // A capture watches the client itself.
    if (!client::runningCapture())
        client::clientStillThere();
}

void frmOnLine::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    Form_MouseDown(event->button(), heldShiftKeys(event->modifiers()));
}

void frmOnLine::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Form_Click();
}

void frmOnLine::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Form_DblClick();
}

bool frmOnLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblStatus) {
        // The label answers the mouse as the panel does.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            mousePressEvent(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool click = m_pressed && mouse->button() == Qt::LeftButton
                && lblStatus->rect().contains(mouse->position().toPoint());
            m_pressed = false;
            if (click)
                Form_Click();
            return true;
        }
        case QEvent::MouseButtonDblClick:
            mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
            return true;
        default:
            return false;
        }
    }
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::MouseButton button = mouse->button();
    const Qt::KeyboardModifiers shift = heldShiftKeys(mouse->modifiers());
    // The presses that act on their own take the press away from the button, so
    // that no Click follows them as well.
    const bool altLeft = button == Qt::LeftButton && shift == Qt::AltModifier;
    if (watched == cmdGetMail && altLeft) {
        cmdGetMail_MouseDown(button, shift);
        return true;
    }
    if (watched == cmdLogOff && altLeft) {
        cmdLogOff_MouseDown(button, shift);
        return true;
    }
    if (watched == cmdUnstick && isPanelButton(button)) {
        cmdUnstick_MouseDown(button);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmOnLine::placeOutline()
{
    const int w = width();
    const int h = height();
    auto place = [](QWidget* line, int left, int top, int right, int bottom) {
        line->setGeometry(left, top, qMax(1, right - left + 1), qMax(1, bottom - top + 1));
    };
    // Along the panel's edges.
    place(outline[0], 0, 0, w - 1, 0);
    place(outline[1], 0, 0, 0, h - 1);
    place(outline[2], w - 1, 0, w - 1, h - 1);
    place(outline[3], 0, h - 1, w - 1, h - 1);
    // The inner frame, 4 pixels inside.
    const int in = 4;
    place(outline[4], in, in, w - 1 - in, in);
    place(outline[5], in, in, in, h - 1 - in);
    place(outline[6], w - 1 - in, in, w - 1 - in, h - 1 - in);
    place(outline[7], in, h - 1 - in, w - 1 - in, h - 1 - in);
}

frmOnLine* onlinePanel()
{
    // The panel is a window of its own; one that is closing is on its way out.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* panel = qobject_cast<frmOnLine*>(window);
        if (panel && !panel->m_closed)
            return panel;
    }
    return nullptr;
}

frmOnLine* showOnlinePanel()
{
    QPointer<frmOnLine> panel = onlinePanel();
    if (!panel) {
        panel = new frmOnLine;
        // The client is activated after the panel is shown and keeps the focus:
        // the user reads and types in the client, and only clicks on the panel.
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->winId();
    }
    // Load places and raises the native window before it is shown, so that the
    // panel appears on the client's window and not first in a corner; it runs at
    // every showing, as the panel's state starts afresh with each session.
    panel->Form_Load();
    if (!panel || panel != onlinePanel())
        return nullptr;
    panel->show();
    awaitShown(panel, false);
    return panel.data();
}

void AolLogon()
{
    // The log-on copies every queued letter.
    finishQueueRestore();
    installSessionWindows();
    client::AolLogon();
    // The letters typed into the client show so in the Outbox.
    outboxChanged();
}

void aolLogonAlreadyOnline()
{
    finishQueueRestore();
    installSessionWindows();
    client::aolLogonAlreadyOnline();
    outboxChanged();
}

bool connectMenuLookUp()
{
    client::lookUpClient();
    return client::Session.ClientHwnd != 0;
}

} // namespace windows

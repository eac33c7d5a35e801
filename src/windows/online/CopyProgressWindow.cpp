#include "windows/online/CopyProgressWindow.h"

#include "client/SessionWindows.h"
#include "config/Settings.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace windows {

namespace {

    // The window's width; its height follows from its lines.
    constexpr int WindowWidth = 330;

    // The window's paints and the press of its button, not the sockets: the client's
    // helper and the programs Postlyne watches are read by the copying itself.
    constexpr QEventLoop::ProcessEventsFlags OwnEventsOnly = QEventLoop::ExcludeSocketNotifiers;

    // How long the window manager may take to put the window on the screen.
    constexpr int ShowWaitMs = 500;

    // Waits until the window just shown is on the screen: the copying gives the event
    // loop no time of its own, so a window exposed only later would stay blank until the
    // next step, and a first letter under Wine can take seconds.
    void awaitExposed(QWidget* window)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer wake;
        wake.start(10);
        while (!(window->windowHandle() && window->windowHandle()->isExposed())
            && clock.elapsed() < ShowWaitMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | OwnEventsOnly);
    }

    // The window shows what it was told at once, before the next keys go to the client.
    void paintNow(QWidget* window)
    {
        QCoreApplication::processEvents(OwnEventsOnly);
        if (window->windowHandle() && window->windowHandle()->isExposed())
            window->repaint();
    }

    bool isUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

} // namespace

QString copyingLetterText(int number, int count)
{
    return QStringLiteral("Copying letter %1 of %2 to the client").arg(number).arg(count);
}

QString copyStepText(client::CopyStep step, const QString& attachment)
{
    const QString file = attachment.section(QLatin1Char('/'), -1);
    switch (step) {
    case client::CopyStep::Composition:
        return QStringLiteral("Opening a composition window");
    case client::CopyStep::To:
        return QStringLiteral("Filling in To");
    case client::CopyStep::CC:
        return QStringLiteral("Filling in CC");
    case client::CopyStep::Subject:
        return QStringLiteral("Filling in the subject");
    case client::CopyStep::Text:
        return QStringLiteral("Pasting the letter text");
    case client::CopyStep::AttachButton:
        return QStringLiteral("Going to the attach button for %1").arg(file);
    case client::CopyStep::FileDialog:
        return QStringLiteral("Attaching %1 in the client's file dialog").arg(file);
    }
    return QString();
}

CopyProgressWindow::CopyProgressWindow()
    : QWidget(nullptr,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("CopyProgressWindow"));
    setWindowTitle(config::ProgramTitle + QStringLiteral(" - Copying"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* lines = new QVBoxLayout(frame);

    lblCopying = new QLabel(frame);
    lblCopying->setObjectName(QStringLiteral("lblCopying"));
    QFont bold = lblCopying->font();
    bold.setBold(true);
    lblCopying->setFont(bold);
    lblStep = new QLabel(frame);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setWordWrap(true);
    barLetters = new QProgressBar(frame);
    barLetters->setObjectName(QStringLiteral("barLetters"));
    barLetters->setTextVisible(false);
    barLetters->setMaximumHeight(12);
    lblKeyboard = new QLabel(LeaveKeyboardText, frame);
    lblKeyboard->setObjectName(QStringLiteral("lblKeyboard"));
    lblKeyboard->setWordWrap(true);
    cmdStop = new QPushButton(StopAfterLetterCaption, frame);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    // A button with the focus would take keys meant for the client.
    cmdStop->setFocusPolicy(Qt::NoFocus);
    cmdStop->setAutoDefault(false);

    lines->addWidget(lblCopying);
    lines->addWidget(lblStep);
    lines->addWidget(barLetters);
    lines->addWidget(lblKeyboard);
    lines->addWidget(cmdStop, 0, Qt::AlignRight);

    connect(cmdStop, &QPushButton::clicked, this, &CopyProgressWindow::cmdStop_Click);

    // The longest texts give the height, so that the window keeps its size and place.
    lblCopying->setText(copyingLetterText(888, 888));
    lblStep->setText(copyStepText(client::CopyStep::FileDialog, QString(24, QLatin1Char('x'))));
    setFixedWidth(WindowWidth);
    setFixedHeight(
        heightForWidth(WindowWidth) > 0 ? heightForWidth(WindowWidth) : sizeHint().height());
}

CopyProgressWindow::~CopyProgressWindow() = default;

void CopyProgressWindow::showLetter(int number, int count)
{
    m_number = number;
    lblCopying->setText(copyingLetterText(number, count));
    barLetters->setRange(0, count * client::CopyStepCount);
    barLetters->setValue((number - 1) * client::CopyStepCount);
}

void CopyProgressWindow::showStep(client::CopyStep step, const QString& attachment)
{
    lblStep->setText(copyStepText(step, attachment));
    barLetters->setValue((m_number - 1) * client::CopyStepCount + int(step));
}

void CopyProgressWindow::cmdStop_Click()
{
    m_stopAsked = true;
    cmdStop->setEnabled(false);
    cmdStop->setText(StoppingCaption);
}

WindowsCopyProgress::WindowsCopyProgress() = default;

WindowsCopyProgress::~WindowsCopyProgress() { delete m_window; }

std::optional<platform::WindowRect> WindowsCopyProgress::letterStarts(
    int number, int count, const platform::WindowRect& client)
{
    if (!m_window) {
        m_window = new CopyProgressWindow;
        qApp->installEventFilter(this);
    }
    m_window->showLetter(number, count);
    platform::WindowRect panel;
    const bool panelShown = client::sessionWindows().panelRect(panel);
    const platform::WindowRect place
        = client::progressPlace(client, panelShown ? std::optional(panel) : std::nullopt,
            m_window->size(), QSize(config::Screen.ScreenPixelsX, config::Screen.ScreenPixelsY));
    m_window->move(place.left, place.top);
    if (!m_window->isVisible()) {
        m_window->winId();
        platform::windowSystem().makeTopmost(m_window);
        m_window->show();
        awaitExposed(m_window);
    }
    paintNow(m_window);
    return place;
}

void WindowsCopyProgress::stepReached(client::CopyStep step, const QString& attachment)
{
    if (!m_window)
        return;
    m_window->showStep(step, attachment);
    // The step is painted, and a press of the button is seen.
    paintNow(m_window);
}

bool WindowsCopyProgress::stopRequested()
{
    QCoreApplication::processEvents(OwnEventsOnly);
    return m_window && m_window->stopAsked();
}

void WindowsCopyProgress::copyingEnds()
{
    qApp->removeEventFilter(this);
    delete m_window;
}

bool WindowsCopyProgress::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window || !isUserInput(event->type()) || !watched->isWidgetType())
        return false;
    // Only the mouse reaches the stop button; everything else waits for the copying.
    const bool mouse = event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseButtonDblClick;
    if (mouse && static_cast<QWidget*>(watched)->window() == m_window)
        return false;
    // A close that is taken away must be refused too, or the window closes anyway.
    event->ignore();
    return true;
}

} // namespace windows

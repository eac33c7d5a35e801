#include "windows/dialogs/APPEND.h"

#include "windows/dialogs/SAVOPEN.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/HelpContext.h"

#include "config/Settings.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace windows {

namespace {
    constexpr int StripHeightTwips = 795;
    constexpr int ButtonWidthTwips = 2055;
    constexpr int ButtonHeightTwips = 375;
}

frmAppend::frmAppend(FileOpenSave* fileDialog)
    : QDialog(fileDialog ? static_cast<QWidget*>(fileDialog) : QApplication::activeWindow(),
        Qt::Dialog | Qt::FramelessWindowHint)
    , m_fileDialog(fileDialog)
{
    setObjectName(QStringLiteral("frmAppend"));
    setWindowTitle(QStringLiteral("File Already Exists!"));
    setHelpContext(this, HelpFileDialog);
    setModal(true);

    // The strip wears the colours of an active caption.
    QPalette strip = palette();
    strip.setColor(QPalette::Window, strip.color(QPalette::Active, QPalette::Highlight));
    strip.setColor(QPalette::WindowText, strip.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(strip);
    setAutoFillBackground(true);

    lblAppend = new QLabel(QStringLiteral("File Already Exists!"), this);
    lblAppend->setObjectName(QStringLiteral("lblAppend"));
    QFont bold = QApplication::font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    lblAppend->setFont(bold);
    lblAppend->setAlignment(Qt::AlignCenter);
    lblAppend->adjustSize();

    QFont buttonFont = QApplication::font();
    buttonFont.setPointSizeF(8.25);
    const QSize buttonSize(twipsToPixelsX(ButtonWidthTwips), twipsToPixelsY(ButtonHeightTwips));
    auto makeButton = [&](const QString& caption, const char* name) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setFont(buttonFont);
        button->setPalette(QApplication::palette());
        button->resize(buttonSize);
        button->setAutoDefault(false);
        return button;
    };
    cmdAppend = makeButton(QStringLiteral("&Append"), "cmdAppend");
    cmdOverwrite = makeButton(QStringLiteral("&Overwrite"), "cmdOverwrite");
    cmdCancel = makeButton(QStringLiteral("&Cancel"), "cmdCancel");
    cmdCancel->setDefault(true);
    setTabOrder(cmdAppend, cmdOverwrite);
    setTabOrder(cmdOverwrite, cmdCancel);

    connect(cmdAppend, &QPushButton::clicked, this, &frmAppend::cmdAppend_Click);
    connect(cmdOverwrite, &QPushButton::clicked, this, &frmAppend::cmdOverwrite_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAppend::cmdCancel_Click);

    // The strip's load: the dialog's border lines vanish for the rest of its life
    // and its own buttons wait until the strip has an answer.
    if (m_fileDialog) {
        m_fileDialog->hideBorderLines();
        m_fileDialog->setButtonsEnabled(false);
    }

    const QRect dialog
        = m_fileDialog ? m_fileDialog->frameGeometry() : QRect(0, 0, twipsToPixelsX(6495), 0);
    const QSize screen(config::Screen.ScreenPixelsX, config::Screen.ScreenPixelsY);
    setGeometry(placement(dialog, screen, twipsToPixelsY(StripHeightTwips)));
    placeControls();
}

frmAppend::~frmAppend() = default;

QRect frmAppend::placement(const QRect& dialog, const QSize& screen, int height)
{
    const int width = dialog.width();
    int left = dialog.left();
    if (left < 0)
        left = 0;
    else if (dialog.left() > screen.width() - dialog.width())
        left = screen.width() - width;
    const int top = dialog.top() < screen.height() - dialog.height() - height
        ? dialog.top() + dialog.height()
        : dialog.top() - height;
    return QRect(left, top, width, height);
}

void frmAppend::placeControls()
{
    const int p4 = 4;
    lblAppend->move((width() - lblAppend->width()) / 2, 3);
    const int buttonTop = height() - cmdAppend->height() - p4;
    cmdAppend->move(p4, buttonTop);
    cmdOverwrite->move((width() - cmdOverwrite->width()) / 2, buttonTop);
    cmdCancel->move(width() - cmdCancel->width() - p4, buttonTop);
}

void frmAppend::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    raise();
    cmdCancel->setFocus();
}

void frmAppend::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void frmAppend::cmdAppend_Click()
{
    m_choice = SaveAppend;
    accept();
}

void frmAppend::cmdOverwrite_Click()
{
    m_choice = SaveOverwrite;
    accept();
}

void frmAppend::cmdCancel_Click()
{
    m_choice = SaveCancel;
    QDialog::reject();
}

void frmAppend::reject() { cmdCancel_Click(); }

void frmAppend::done(int result)
{
    if (m_fileDialog)
        m_fileDialog->setButtonsEnabled(true);
    QDialog::done(result);
}

SaveChoiceValue askAppendOrOverwrite(FileOpenSave* fileDialog)
{
    frmAppend strip(fileDialog);
    runModal(strip);
    return strip.choice();
}

} // namespace windows

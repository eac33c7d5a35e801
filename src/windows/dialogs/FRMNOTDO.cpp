#include "windows/dialogs/FRMNOTDO.h"

#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"

#include "config/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace windows {

frmNotDone::frmNotDone(QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow(),
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
            | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmNotDone"));
    setWindowTitle(config::MsgTitle);
    setModal(true);
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    setFont(font);
    setFixedSize(twipsToPixelsX(4215), twipsToPixelsY(1455));

    lblDoneWriting
        = new QLabel(QStringLiteral("About to log on! Are you done with this letter?"), this);
    lblDoneWriting->setObjectName(QStringLiteral("lblDoneWriting"));
    lblDoneWriting->setAlignment(Qt::AlignCenter);
    lblDoneWriting->setGeometry(twipsRect(150, 120, 3945, 195));
    cmdYesCopy = new QPushButton(QStringLiteral("&Yes, Copy to WAOL"), this);
    cmdYesCopy->setObjectName(QStringLiteral("cmdYesCopy"));
    cmdYesCopy->setGeometry(twipsRect(960, 480, 2175, 375));
    cmdYesCopy->setDefault(true);
    cmdNoEdit = new QPushButton(QStringLiteral("No, &Return to Editing"), this);
    cmdNoEdit->setObjectName(QStringLiteral("cmdNoEdit"));
    cmdNoEdit->setGeometry(twipsRect(120, 960, 1935, 375));
    cmdNoEdit->setAutoDefault(false);
    cmdNoSave = new QPushButton(QStringLiteral("No, &Save for Later"), this);
    cmdNoSave->setObjectName(QStringLiteral("cmdNoSave"));
    cmdNoSave->setGeometry(twipsRect(2160, 960, 1935, 375));
    cmdNoSave->setAutoDefault(false);
    setTabOrder(cmdYesCopy, cmdNoEdit);
    setTabOrder(cmdNoEdit, cmdNoSave);
    centreLabel();

    connect(cmdYesCopy, &QPushButton::clicked, this, [this] { choose(NotDoneChoice::Copy); });
    connect(cmdNoEdit, &QPushButton::clicked, this, [this] { choose(NotDoneChoice::Edit); });
    connect(cmdNoSave, &QPushButton::clicked, this, [this] { choose(NotDoneChoice::Later); });
}

frmNotDone::~frmNotDone() = default;

void frmNotDone::useQuitWording()
{
    lblDoneWriting->setText(QStringLiteral("About to quit, save this letter?"));
    cmdYesCopy->setText(QStringLiteral("&Save For Next Session"));
    cmdNoSave->setText(QStringLiteral("&Discard Letter"));
    centreLabel();
}

void frmNotDone::centreLabel()
{
    // The label sizes itself to its text and stays centred on the design's line.
    const QRect design = twipsRect(150, 120, 3945, 195);
    const int width = qMax(design.width(), lblDoneWriting->sizeHint().width());
    lblDoneWriting->setGeometry((this->width() - width) / 2, design.y(), width, design.height());
}

void frmNotDone::choose(NotDoneChoice choice)
{
    m_choice = choice;
    accept();
}

void frmNotDone::reject() { }

void frmNotDone::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    PlaceBorderLines(this);
    const QSize screen(config::Screen.ScreenPixelsX, config::Screen.ScreenPixelsY);
    const QSize outer = frameGeometry().size();
    move(qMax(0, (screen.width() - outer.width()) / 2),
        qMax(0, (screen.height() - outer.height()) / 2));
    cmdYesCopy->setFocus();
}

void frmNotDone::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceBorderLines(this);
}

NotDoneChoice showNotDone(NotDoneWording wording)
{
    // A new dialog each time: closing it discards a changed wording.
    frmNotDone dialog;
    if (wording == NotDoneWording::Quit)
        dialog.useQuitWording();
    runModal(dialog);
    return dialog.choice();
}

} // namespace windows

/*
 * Builds and shows the modal about box, laid out in twips that are converted to pixels. The
 * constructor creates the widgets and border lines, then Form_Load centres the box and fills two
 * labels with facts from the platform layer. Those labels stand side by side, so the two text
 * functions must keep the same number and order of lines.
 */
#include "windows/dialogs/ABOUTBOX.h"

#include "windows/frame/Commands.h"
#include "windows/kit/BorderLines.h"
#include "windows/kit/DesignKit.h"
#include "windows/kit/ProgramIcon.h"

#include "config/Settings.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace windows {

namespace {

    // Starts from the application's font, so only size and weight differ between the labels and
    // the family stays the desktop's.
    QFont uiFont(double points, bool bold)
    {
        QFont font = QApplication::font();
        font.setPointSizeF(points);
        font.setBold(bold);
        return font;
    }

    // Fills its whole rectangle with a fixed grey, so its geometry alone sets the line's length
    // and thickness.
    class DarkLine : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(rect(), QColor(128, 128, 128));
        }
    };

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Postlyne!"));
    // Fixed border, no control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // At 15 twips per pixel this is 367 by 152 pixels.
    setFixedSize(twipsToPixelsX(5505), twipsToPixelsY(2280));
    // "System" 9.75 point was a small bitmap font; the desktop's font in its plain face at
    // 8 points takes the same room, so that the three lines of facts fit their labels.
    setFont(uiFont(8, false));

    Pic_ApplicationIcon = new QLabel(this);
    Pic_ApplicationIcon->setObjectName(QStringLiteral("Pic_ApplicationIcon"));
    Pic_ApplicationIcon->setPixmap(programIcon().pixmap(twipsToPixelsX(480), twipsToPixelsY(480)));
    Pic_ApplicationIcon->setGeometry(twipsRect(120, 120, 480, 480));

    lblAppName = new QLabel(config::ProgramTitle, this);
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    lblAppName->setFont(uiFont(18, true));
    lblAppName->move(twipsToPixelsX(720), twipsToPixelsY(120));
    // Comes after setFont, because the size is worked out from the text in the current font.
    lblAppName->adjustSize();

    Lbl_Version = new QLabel(QStringLiteral("Version 1.1"), this);
    Lbl_Version->setObjectName(QStringLiteral("Lbl_Version"));
    Lbl_Version->setFont(uiFont(9.75, true));
    Lbl_Version->move(twipsToPixelsX(360), twipsToPixelsY(660));
    Lbl_Version->adjustSize();

    Lbl_Microsoft = new QLabel(QStringLiteral("By the Postlyne developers"), this);
    Lbl_Microsoft->setObjectName(QStringLiteral("Lbl_Microsoft"));
    Lbl_Microsoft->setFont(uiFont(9.75, true));
    Lbl_Microsoft->setGeometry(twipsRect(720, 960, 3855, 240));

    lin_HorizontalLine1 = new DarkLine(this);
    lin_HorizontalLine1->setObjectName(QStringLiteral("lin_HorizontalLine1"));
    // The width is the difference of the two converted end points, so the right end lands exactly
    // on the converted 4320 whatever the rounding: 288 - 48 = 240 pixels at 15 twips per pixel.
    // The thickness is 2 pixels at any scale.
    lin_HorizontalLine1->setGeometry(
        twipsToPixelsX(720), twipsToPixelsY(1320), twipsToPixelsX(4320) - twipsToPixelsX(720), 2);

    Lbl_Info = new QLabel(this);
    Lbl_Info->setObjectName(QStringLiteral("Lbl_Info"));
    Lbl_Info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lbl_Info->setGeometry(twipsRect(720, 1545, 1875, 600));

    // Has the same top, height and alignment as Lbl_Info, which keeps each value level with its
    // caption.
    Lbl_InfoValues = new QLabel(this);
    Lbl_InfoValues->setObjectName(QStringLiteral("Lbl_InfoValues"));
    Lbl_InfoValues->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Lbl_InfoValues->setGeometry(twipsRect(2760, 1545, 1410, 600));

    Cmd_OK = new QPushButton(QStringLiteral("OK"), this);
    Cmd_OK->setObjectName(QStringLiteral("Cmd_OK"));
    Cmd_OK->setGeometry(twipsRect(4350, 1800, 1035, 360));
    Cmd_OK->setDefault(true);
    connect(Cmd_OK, &QPushButton::clicked, this, &QDialog::accept);

    createBorderLines(this, m_lines);
    placeBorderLines(this, m_lines);
    // Comes last because it writes to the labels created above and centres the box by its final
    // size.
    Form_Load();
}

QString AboutBox::infoText(unsigned winFlags)
{
    const QString mode = winFlags & platform::WinFlagEnhancedMode
        ? QStringLiteral("386 Enhanced Mode")
        : QStringLiteral("Standard Mode");
    return mode + QStringLiteral("\nFree Memory:\nMath Co-processor:");
}

// The leading line break leaves the first row blank, since the mode beside it has no value. With
// the coprocessor flag set, 1048576 bytes give an empty row, "1024 KB" and "Present". The division
// drops any part of a kilobyte, so 2047 bytes show as 1 KB.
QString AboutBox::infoValuesText(unsigned winFlags, qint64 freeBytes)
{
    const QString coprocessor = winFlags & platform::WinFlagCoprocessor ? QStringLiteral("Present")
                                                                        : QStringLiteral("None");
    return QStringLiteral("\n%1 KB\n").arg(freeBytes / 1024) + coprocessor;
}

void AboutBox::Form_Load()
{
    // The box stands in the middle of the screen, whatever window opened it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The screen's own origin is added because it need not be at 0, 0. A box of 367 by 152 on
        // a 1920 by 1080 screen at the origin goes to 776, 464.
        move(area.left() + (area.width() - width()) / 2,
            area.top() + (area.height() - height()) / 2);
    }
    // The facts are read each time the box opens, so that the free memory shown is current.
    const unsigned flags = platform::system().winFlags();
    Lbl_Info->setText(infoText(flags));
    Lbl_InfoValues->setText(infoValuesText(flags, platform::system().freeMemoryBytes()));
}

void AboutBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The border lines follow the box's size, so they are placed again after each resize.
    placeBorderLines(this, m_lines);
}

void showAboutBox()
{
    QWidget* owner = QApplication::activeWindow();
    // No window is active when the program lacks the focus; the frame then serves as the parent.
    if (!owner)
        owner = frameWindow();
    // A new box is built for each call and destroyed on return, so Form_Load reads the facts
    // afresh every time.
    AboutBox box(owner);
    box.exec();
}

} // namespace windows

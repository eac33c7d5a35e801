// The production backends of the seams that Qt serves: message boxes, system
// facts and the end of the program.
#include "Platform.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include <cstdio>
#include <unistd.h>

namespace platform {

namespace {

    // Qt's standard button fixes the role, and with it the place in the button row; the wording
    // comes from caption(). The return after the switch serves a value that no case names.
    QMessageBox::StandardButton standardButton(Answer answer)
    {
        switch (answer) {
        case Answer::Ok:
            return QMessageBox::Ok;
        case Answer::Cancel:
            return QMessageBox::Cancel;
        case Answer::Yes:
            return QMessageBox::Yes;
        case Answer::No:
            return QMessageBox::No;
        case Answer::Retry:
            return QMessageBox::Retry;
        case Answer::Abort:
            return QMessageBox::Abort;
        case Answer::Ignore:
            return QMessageBox::Ignore;
        }
        return QMessageBox::Ok;
    }

    // The captions with their access keys, as the old message boxes showed them.
    QString caption(Answer answer)
    {
        // A value that no case names gets an empty caption, so a new Answer needs an entry here as
        // well as in standardButton().
        switch (answer) {
        case Answer::Ok:
            return QStringLiteral("OK");
        case Answer::Cancel:
            return QStringLiteral("Cancel");
        case Answer::Yes:
            return QStringLiteral("&Yes");
        case Answer::No:
            return QStringLiteral("&No");
        case Answer::Retry:
            return QStringLiteral("&Retry");
        case Answer::Abort:
            return QStringLiteral("&Abort");
        case Answer::Ignore:
            return QStringLiteral("&Ignore");
        }
        return QString();
    }

    // A box with a short text is narrower than its title, and the window manager then cuts the
    // title
    // ("Postl... sage"). The boxes of old grew to show their title whole: so does this one, with
    // room for the caption's icon and buttons beside the title.
    void keepTitleWhole(QMessageBox& mb)
    {
        // QMessageBox works out its own size from its layout, so a minimum width set on the box
        // itself would not last. The width is forced from inside the layout instead; when that is
        // not a grid, the box keeps its usual size.
        auto* grid = qobject_cast<QGridLayout*>(mb.layout());
        if (!grid)
            return;
        QFont titleFont = mb.font();
        titleFont.setBold(true);
        const int caption = mb.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &mb);
        // Measured in bold, since a title bar may draw it so. A title 200 pixels wide under a
        // title bar 20 high asks for 200 + 5 * 20 = 300 pixels.
        const int width = QFontMetrics(titleFont).horizontalAdvance(mb.windowTitle()) + 5 * caption;
        // A new last row across all columns, with no height of its own: it can widen the grid but
        // moves no existing item to another cell. The layout takes ownership of the spacer.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }

    // A box lies over the active window, or in the middle of the screen when that
    // is hidden, minimised or off the screen (a panel whose client has gone).
    QWidget* boxParent()
    {
        QWidget* active = QApplication::activeWindow();
        if (!active || !active->isVisible() || active->isMinimized())
            return nullptr;
        QScreen* screen = active->screen();
        if (!screen || !screen->geometry().contains(active->frameGeometry()))
            return nullptr;
        return active;
    }

    class QtMessageBoxes : public MessageBoxes {
    public:
        Answer show(const MessageBox& box) override
        {
            QMessageBox mb(boxParent());
            mb.setText(box.text);
            mb.setWindowTitle(box.title);
            switch (box.icon) {
            case Icon::None:
                mb.setIcon(QMessageBox::NoIcon);
                break;
            case Icon::Information:
                mb.setIcon(QMessageBox::Information);
                break;
            case Icon::Warning:
                mb.setIcon(QMessageBox::Warning);
                break;
            case Icon::Question:
                mb.setIcon(QMessageBox::Question);
                break;
            case Icon::Stop:
                mb.setIcon(QMessageBox::Critical);
                break;
            }
            const QVector<Answer> answers = answersOf(box.buttons);
            QVector<QPushButton*> buttons;
            for (Answer a : answers) {
                QPushButton* b = mb.addButton(standardButton(a));
                b->setText(caption(a));
                buttons.append(b);
            }
            mb.setDefaultButton(buttons.value(int(box.defaultButton), buttons.first()));
            // Escape gives Cancel or No where the box has one, as the old boxes did.
            if (answers.contains(Answer::Cancel))
                mb.setEscapeButton(buttons[answers.indexOf(Answer::Cancel)]);
            else if (answers.size() == 1)
                mb.setEscapeButton(buttons.first());
            keepTitleWhole(mb);
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            mb.exec();
            QApplication::restoreOverrideCursor();
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                if (mb.clickedButton() == buttons[i])
                    return answers[i];
            }
            return answers.contains(Answer::Cancel) ? Answer::Cancel : answers.last();
        }
    };

    class QtSystem : public System {
    public:
        QSize screenPixels() override
        {
            QScreen* s = QGuiApplication::primaryScreen();
            return s ? s->size() : QSize(1024, 768);
        }
        int twipsPerPixelX() override { return twipsPerPixel(true); }
        int twipsPerPixelY() override { return twipsPerPixel(false); }
        int frameWidth() override { return frameMetric(); }
        int frameHeight() override { return frameMetric(); }
        int captionHeight() override
        {
            QStyle* style = QApplication::style();
            return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
        }
        qint64 freeMemoryBytes() override
        {
            // MemAvailable: what the system can hand out without swapping.
            QFile meminfo(QStringLiteral("/proc/meminfo"));
            if (meminfo.open(QIODevice::ReadOnly)) {
                while (!meminfo.atEnd()) {
                    QByteArray line = meminfo.readLine();
                    if (line.startsWith("MemAvailable:"))
                        return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
                }
            }
            long pages = ::sysconf(_SC_AVPHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
            return pages > 0 && size > 0 ? qint64(pages) * size : 0;
        }
        unsigned winFlags() override
        {
            // Every system Postlyne runs on is a protected-mode system with a
            // floating-point unit (required by the C++ ABI on x86-64 and arm64).
            return WinFlagEnhancedMode | WinFlagCoprocessor;
        }
        void beep() override { QApplication::beep(); }
        void setBusyCursor(bool busy) override
        {
            // A program without windows (a benchmark, a tool) has no pointer to change.
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                return;
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                while (QApplication::overrideCursor())
                    QApplication::restoreOverrideCursor();
        }
        QDateTime currentDateTime() override { return QDateTime::currentDateTime(); }

    private:
        static int twipsPerPixel(bool horizontal)
        {
            // A twip is 1/1440 inch: 96 dots per inch give 15 twips per pixel, 120 give 12 and 144
            // give 10. A missing screen or a density of zero or less counts as 96, which also
            // keeps the division defined.
            QScreen* s = QGuiApplication::primaryScreen();
            double dpi
                = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
            if (dpi <= 0)
                dpi = 96.0;
            // Rounding would give 0 at very high densities (1440 / 3000 = 0.48), so the result is
            // held at 1 or more and can serve as a divisor.
            return qMax(1, qRound(1440.0 / dpi));
        }
        static int frameMetric()
        {
            // One style metric serves both width and height. It is at least 1 even for a style
            // that draws no frame, and 4 when there is no style.
            QStyle* style = QApplication::style();
            return style ? qMax(1, style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth)) : 4;
        }
    };

    class QtProcess : public Process {
    public:
        [[noreturn]] void endAtOnce(int exitCode) override
        {
            // _exit() skips exit handlers, static destructors and the flushing of stdio, so
            // buffered output would be lost without this call. Data still held in a QFile's own
            // buffer is not covered by it.
            std::fflush(nullptr);
            ::_exit(exitCode);
        }
    };

} // namespace

std::unique_ptr<MessageBoxes> createQtMessageBoxes() { return std::make_unique<QtMessageBoxes>(); }

std::unique_ptr<System> createQtSystem() { return std::make_unique<QtSystem>(); }

std::unique_ptr<Process> createQtProcess() { return std::make_unique<QtProcess>(); }

} // namespace platform

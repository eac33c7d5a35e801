#include "windows/frame/MdiChild.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

namespace windows {

MdiChild::MdiChild(QWidget* parent)
    : QWidget(parent)
    , m_menuBar(new QMenuBar(this))
{
    // The bar only holds the menus; the frame shows them in its own bar while this child
    // is active. Hidden explicitly, its shortcuts count only while the frame shows them.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->hide();
}

MdiChild::~MdiChild() = default;

QMdiSubWindow* MdiChild::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void MdiChild::repeatLayoutOnceShown(const std::function<void()>& layout)
{
    QMdiSubWindow* sub = subWindow();
    if (!isVisible() && !isHidden() && sub && sub->isVisible())
        QTimer::singleShot(0, this, [this, layout] {
            if (isVisible())
                layout();
        });
}

void MdiChild::closeDecided()
{
    m_closeDecided = true;
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void MdiChild::closeEvent(QCloseEvent* event)
{
    if (!m_closeDecided && !closingDecision(CloseReason::Window)) {
        event->ignore();
        return;
    }
    m_closeDecided = true;
    event->accept();
}

} // namespace windows

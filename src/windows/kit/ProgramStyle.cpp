#include "windows/kit/ProgramStyle.h"

#include <QApplication>
#include <QStyleFactory>

namespace windows {

namespace {

    // The icons of a title bar and its system menu, and the arrow of a menu bar too narrow
    // for its menus: every sub-window and every window's menu bar takes them as it is made,
    // and they look the same for every window.
    bool isSharedIcon(QStyle::StandardPixmap icon)
    {
        switch (icon) {
        case QStyle::SP_TitleBarMenuButton:
        case QStyle::SP_TitleBarMinButton:
        case QStyle::SP_TitleBarMaxButton:
        case QStyle::SP_TitleBarCloseButton:
        case QStyle::SP_TitleBarNormalButton:
        case QStyle::SP_TitleBarShadeButton:
        case QStyle::SP_TitleBarUnshadeButton:
        case QStyle::SP_TitleBarContextHelpButton:
        case QStyle::SP_ToolBarHorizontalExtensionButton:
        case QStyle::SP_ToolBarVerticalExtensionButton:
            return true;
        default:
            return false;
        }
    }

} // namespace

ProgramStyle::ProgramStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

QIcon ProgramStyle::standardIcon(
    StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // With an option the icon may follow its state; only the plain requests are shared.
    if (option || !isSharedIcon(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    auto known = m_sharedIcons.find(standardIcon);
    if (known == m_sharedIcons.end())
        known = m_sharedIcons
                    .emplace(standardIcon, QProxyStyle::standardIcon(standardIcon, nullptr, widget))
                    .first;
    return known->second;
}

void installProgramStyle() { QApplication::setStyle(new ProgramStyle); }

} // namespace windows

#pragma once

#include <QProxyStyle>

#include <map>

namespace windows {

// The desktop's own style, with the icons that every sub-window and menu bar asks for as
// it is made (title bar, system menu, menu bar extension) loaded once for the whole
// program: a style loads them from their image files on each request.
class ProgramStyle : public QProxyStyle {
public:
    // Wraps a fresh copy of the style the application uses now.
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;

private:
    mutable std::map<StandardPixmap, QIcon> m_sharedIcons;
};

// Makes ProgramStyle the application's style.
void installProgramStyle();

} // namespace windows

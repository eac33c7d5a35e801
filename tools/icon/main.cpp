// postlyne-icon: writes the program's icon into an icon theme folder, as the desktop
// expects it: PNG pictures of the usual sizes and one SVG drawing, each painted by the
// same routine that paints the windows' icon at run time.
#include "windows/kit/ProgramIcon.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int PngSizes[] = { 16, 24, 32, 48, 64, 128, 256 };
// The drawing's own grid; the SVG is scaled from it.
constexpr int SvgSize = 32;

bool writePng(const QString& theme, const QString& name, int size)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
    if (!QDir().mkpath(folder))
        return false;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        windows::paintProgramIcon(painter, size);
    }
    return image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
}

bool writeSvg(const QString& theme, const QString& name)
{
    const QString folder = theme + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setSize(QSize(SvgSize, SvgSize));
    svg.setViewBox(QRect(0, 0, SvgSize, SvgSize));
    svg.setTitle(QStringLiteral("Postlyne"));
    svg.setDescription(QStringLiteral("A sealed letter"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    windows::paintProgramIcon(painter, SvgSize);
    return painter.end();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: postlyne-icon THEME-FOLDER ICON-NAME\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    bool written = writeSvg(theme, name);
    for (int size : PngSizes)
        written = writePng(theme, name, size) && written;
    if (!written) {
        std::fprintf(stderr, "postlyne-icon: could not write the icon into %s\n", argv[1]);
        return 1;
    }
    return 0;
}

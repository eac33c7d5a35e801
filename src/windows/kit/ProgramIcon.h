#pragma once

#include <QIcon>

class QPainter;

namespace windows {

// Postlyne's icon: a sealed letter, drawn rather than shipped so that every window and
// the about box show the same picture at any size.
QIcon programIcon();

// Paints that picture into the square from (0, 0) to (size, size). The icon files that
// an installation puts into the desktop's icon theme are painted by it too.
void paintProgramIcon(QPainter& painter, qreal size);

} // namespace windows

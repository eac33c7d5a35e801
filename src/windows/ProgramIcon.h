#pragma once

#include <QIcon>

namespace windows {

// Postlyne's icon: a sealed letter, drawn rather than shipped so that every window and
// the about box show the same picture at any size.
QIcon ProgramIcon();

} // namespace windows

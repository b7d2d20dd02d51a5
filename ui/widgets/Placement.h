#pragma once
// Placing the program's own windows and panels within the room they have.
#include <QRect>

#include <algorithm>

// `r` moved into `area` as far as it fits; a rectangle larger than the area
// keeps its top left corner in it.
inline QRect InsideOf(const QRect& area, QRect r)
{
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

#pragma once
// Placing the program's own windows and panels within the room they have.
#include <QRect>

#include <algorithm>
#include <span>
#include <vector>

// `r` moved into `area` as far as it fits; a rectangle larger than the area
// keeps its top left corner in it.
inline QRect InsideOf(const QRect& area, QRect r)
{
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

// The parts of `area` that no obstacle covers, each as large as it can grow
// (they may overlap one another); none when the obstacles cover it all.
std::vector<QRect> FreeRects(const QRect& area, std::span<const QRect> obstacles);

#pragma once
// Placing the program's own windows and panels within the room they have.
#include <QRect>
#include <QSize>

#include <algorithm>
#include <span>
#include <vector>

class QWidget;

// `r` moved into `area` as far as it fits; a rectangle larger than the area
// keeps its top left corner in it.
inline QRect InsideOf(const QRect& area, QRect r)
{
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height())));
    return r;
}

// Room kept free around a window's client area on every side, for the frame
// and title bar a window manager draws around it.
inline constexpr int FrameRoom = 40;

// Where a window shown maximised goes back to when the user restores it: its
// client area of `size` centred on `centre` and moved onto the screen's
// `available` area, smaller where it would not leave FrameRoom around it.
QRect RestoredGeometry(const QRect& available, QSize size, QPoint centre);

// The window maximised, going back to `restored` (RestoredGeometry) when the
// user restores it; its least size yields to `restored`. Where no window
// manager maximises it, it covers the screen's available area itself. Shows
// the window unless `show` is false (a window being shown already).
void PlaceMaximized(QWidget& window, const QRect& restored, bool show = true);

// The parts of `area` that no obstacle covers, each as large as it can grow
// (they may overlap one another); none when the obstacles cover it all.
std::vector<QRect> FreeRects(const QRect& area, std::span<const QRect> obstacles);

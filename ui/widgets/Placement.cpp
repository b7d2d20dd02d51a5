/*
 * Works out where windows go. RestoredGeometry gives a rectangle inside a screen's available area,
 * with FrameRoom kept around it, and PlaceMaximized takes that rectangle as the size the window
 * returns to. Without a window manager, PlaceMaximized covers the available area itself. FreeRects
 * finds the largest rectangles of an area that no obstacle touches.
 */
#include "ui/widgets/Placement.h"

#include "platform/WindowSystem.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect RestoredGeometry(const QRect& available, QSize size, QPoint centre)
{
    const QRect room = available.adjusted(FrameRoom, FrameRoom, -FrameRoom, -FrameRoom);
    // The size is clipped to the room and kept at least 1x1, so moveCenter and InsideOf work on a
    // valid rectangle. With available 0,0 1920x1080 the room is 40,40 1840x1000, so a 2000x800
    // request becomes 1840x800.
    QRect r(QPoint(), size.boundedTo(room.size()).expandedTo(QSize(1, 1)));
    r.moveCenter(centre);
    return InsideOf(room, r);
}

void PlaceMaximized(QWidget& window, const QRect& restored, bool show)
{
    // Lowering the least size first stops it from enlarging the window beyond `restored` when the
    // geometry is set.
    window.setMinimumSize(window.minimumSize().boundedTo(restored.size()));
    const QScreen* screen = window.screen();
    // With a window manager running, or with no screen, the window gets `restored` and the manager
    // applies the maximised state. Otherwise the window is given the available area directly.
    window.setGeometry(platform::windowManagerRunning() || !screen ? restored : screen->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    if (show)
        window.show();
}

std::vector<QRect> FreeRects(const QRect& area, std::span<const QRect> obstacles)
{
    const auto free = [&](const QRect& r) {
        return area.contains(r) &&
               std::none_of(obstacles.begin(), obstacles.end(), [&r](const QRect& o) { return o.intersects(r); });
    };
    // A free rectangle that cannot grow has each side on a side of the area or
    // against an obstacle: every such choice of four sides is tried.
    std::vector<int> lefts{area.left()}, rights{area.right()}, tops{area.top()}, bottoms{area.bottom()};
    for (const QRect& o : obstacles) {
        // Each obstacle adds the edges just outside it as candidates: QRect(10,10,5,5) has right()
        // 14, so 15 becomes a candidate left edge. n obstacles give (n+1)^4 candidates, and each
        // free test scans every obstacle.
        lefts.push_back(o.right() + 1);
        rights.push_back(o.left() - 1);
        tops.push_back(o.bottom() + 1);
        bottoms.push_back(o.top() - 1);
    }
    std::vector<QRect> largest;
    for (const int l : lefts)
        for (const int r : rights)
            for (const int t : tops)
                for (const int b : bottoms) {
                    const QRect c(QPoint(l, t), QPoint(r, b));
                    // Pairing unrelated edges often gives an inverted or covered rectangle, so
                    // most candidates are dropped here.
                    if (!c.isValid() || !free(c))
                        continue;
                    // A rectangle is kept only if it cannot grow by one pixel on any side.
                    const bool grows = free(c.adjusted(-1, 0, 0, 0)) || free(c.adjusted(0, 0, 1, 0)) ||
                                       free(c.adjusted(0, -1, 0, 0)) || free(c.adjusted(0, 0, 0, 1));
                    // Obstacles that share an edge coordinate produce the same candidate more than
                    // once, so repeats are skipped.
                    if (!grows && std::find(largest.begin(), largest.end(), c) == largest.end())
                        largest.push_back(c);
                }
    return largest;
}

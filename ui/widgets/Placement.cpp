#include "ui/widgets/Placement.h"

#include <algorithm>

std::vector<QRect> FreeRects(const QRect& area, std::span<const QRect> obstacles)
{
    // Every free rectangle that cannot grow has its sides on the area's sides
    // or against an obstacle: each such choice of four sides is tried.
    std::vector<int> lefts{area.left()}, rights{area.right()}, tops{area.top()}, bottoms{area.bottom()};
    for (const QRect& o : obstacles) {
        lefts.push_back(o.right() + 1);
        rights.push_back(o.left() - 1);
        tops.push_back(o.bottom() + 1);
        bottoms.push_back(o.top() - 1);
    }
    const auto clear = [&](const QRect& r) {
        return std::none_of(obstacles.begin(), obstacles.end(), [&r](const QRect& o) { return o.intersects(r); });
    };
    std::vector<QRect> free;
    for (const int l : lefts)
        for (const int r : rights)
            for (const int t : tops)
                for (const int b : bottoms) {
                    const QRect c(QPoint(l, t), QPoint(r, b));
                    if (c.isValid() && area.contains(c) && clear(c))
                        free.push_back(c);
                }
    std::vector<QRect> largest;
    for (const QRect& c : free) {
        const bool inside = std::any_of(free.begin(), free.end(), [&c](const QRect& o) { return o != c && o.contains(c); });
        if (!inside && std::find(largest.begin(), largest.end(), c) == largest.end())
            largest.push_back(c);
    }
    return largest;
}

/*
 * Scrolls the current city's map one step in a direction from 0 to 3 and repaints it, ignoring
 * calls that arrive while a scroll is running.
 */
#include "directory/Town.h"

#include "map/control/Geovant.h"

#include <QScopedValueRollback>

namespace {

constexpr int kScrollPixels = 20;
bool scrolling = false; // every map lives on the GUI thread

} // namespace

void TTown::ScrollMap(int direction)
{
    if (scrolling || !Map || direction < 0 || direction > 3)
        return;
    // The rollback clears the flag on every way out, a throw included.
    const QScopedValueRollback guard(scrolling, true);
    Map->ScrollBy(direction, kScrollPixels, kScrollPixels);
    Map->Redraw();
    Map->repaint();
}

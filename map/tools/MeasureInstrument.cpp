#include "map/tools/MeasureInstrument.h"

#include "map/control/Geovant.h"

bool TMeasureInstrument::DoubleClick()
{
    Map.MeasurePoints.clear();
    Map.update();
    return true;
}

void TMeasureInstrument::KeyDown(int, TShiftState)
{
    // The moving end point takes the place of the last fixed one.
    std::vector<TSinglePoint>& points = Map.MeasurePoints;
    if (points.size() > 2) {
        points.erase(points.end() - 2);
        Map.update();
    }
}

void TMeasureInstrument::Reset()
{
    Map.MeasurePoints.clear();
}

#pragma once
// The shape of a raised polygon in the pseudo-3D view: the roof is the
// footprint shifted by the height, turned by the view angle, and every edge
// of the footprint gives one wall between the ground and the roof. The walls
// come in drawing order, the farthest from the reference line first, so that
// the nearer ones and the roof cover them.
#include "map/Geometry.h"

#include <QPointF>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct TZybWall {
    // Distance of the crossing of the wall's diagonals from the reference line.
    double Key = 0;
    // Roof j, roof j + 1, ground j + 1, ground j.
    std::array<TPoint, 4> Corners{};
    // Turned away from the viewer on a convex footprint: wholly behind the
    // roof and the walls that face the viewer, so an opaque building hides it.
    bool Hidden = false;
};

class TZybExtrusion {
public:
    // Larger footprints are drawn flat.
    static constexpr int MaxPoints = 100;

    // The shift of a roof `height` pixels high at `angle` degrees: 0 leans to
    // the right, 90 upwards.
    static TPoint RoofOffset(int32_t height, int angle);

    // Builds the roof and the walls of a footprint given in window pixels;
    // false, and nothing built, for more than MaxPoints points.
    bool Build(std::span<const TPoint> footprint, int32_t height, int angle,
               const std::pair<QPointF, QPointF>& reference);

    std::span<const TPoint> Roof() const { return FRoof; }
    // In drawing order.
    std::span<const TZybWall> Walls() const { return FWalls; }

private:
    std::vector<TPoint> FRoof;
    std::vector<TZybWall> FWalls;
};

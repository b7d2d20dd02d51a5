/*
 * Outlines the region with the region pen while the region instrument is current and two or more
 * points exist; the polygon closes back to its first point.
 */
#include "map/overlays/RegionOverlay.h"

#include "map/control/Geovant.h"
#include "map/tools/RegionInstrument.h"

#include <QPainter>
#include <QPolygonF>

void TRegionOverlay::DrawRegion(QImage& screen)
{
    const std::vector<TSinglePoint>& points = Map.RegionPoints;
    if (points.size() < 2 || !dynamic_cast<const TRegionInstrument*>(&Map.CurrentInstrument()))
        return;
    QPolygonF polygon;
    for (const TSinglePoint& p : points)
        polygon << WindowPoint(p);
    const TZybMapOptions& options = Map.Options;
    QPainter p(&screen);
    p.setPen(options.SelectRegionPen());
    // Only in this mode are antialiasing and fill used; the brush keeps its style and takes the
    // region alpha, 0 clear to 255 opaque.
    if (options.UseGDIPlus()) {
        p.setRenderHint(QPainter::Antialiasing);
        QBrush brush = options.SelectRegionBrush();
        QColor colour = brush.color();
        colour.setAlpha(options.SelectRegionAlpha());
        brush.setColor(colour);
        p.setBrush(brush);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    p.drawPolygon(polygon);
}

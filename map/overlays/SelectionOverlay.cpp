/*
 * Draws the selection marks. With ShowRegion and two or more selected indices, it draws an XOR
 * frame around the bounding box of all their frames. For the selected object it draws the object's
 * own XOR frame and the handles chosen by TypeOperand. Both frames go through one lambda that
 * draws a solid and then a dotted pass.
 */
#include "map/overlays/SelectionOverlay.h"

#include "map/control/Geovant.h"

#include <QPainter>

#include <algorithm>
#include <utility>

void TSelectionOverlay::Paint(QImage& screen)
{
    const TZybMapOptions& options = Map.Options;
    const std::vector<int>& selection = Map.SelectedObjects;
    // The region frame needs ShowRegion and at least two selected indices.
    const bool region = options.ShowRegion() && selection.size() > 1;
    if (!region && !Map.SelectedObject)
        return;
    QPainter p(&screen);
    const TColor background = Map.BackgroundColor();
    const auto xorFrame = [&](const QPolygonF& frame) {
        const auto state = SavedState(p);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // Dot gaps take the brush colour, the inverse of the background; the
        // dots the background colour, each combined with what lies beneath.
        p.setPen(QPen(ToQColor(InvertedColor(background)), 1, Qt::SolidLine));
        p.drawPolygon(frame);
        p.setPen(QPen(ToQColor(background ^ InvertedColor(background)), 1, Qt::DotLine));
        p.drawPolygon(frame);
    };
    if (region) {
        const TZybMapList& objects = Map.Objects();
        // The extremes start inverted so that the first point sets them; when no valid index has
        // frame points, x1 stays above x2 and no frame is drawn.
        float x1 = 1e30f, y1 = 1e30f, x2 = -1e30f, y2 = -1e30f;
        for (int i : selection) {
            // Selected indices outside the object list are skipped.
            if (i < 0 || size_t(i) >= objects.size())
                continue;
            for (const TSinglePoint& c : objects[size_t(i)].Frame) {
                x1 = std::min(x1, c.X);
                y1 = std::min(y1, c.Y);
                x2 = std::max(x2, c.X);
                y2 = std::max(y2, c.Y);
            }
        }
        if (x1 <= x2 && y1 <= y2)
            xorFrame(QPolygonF({WindowPoint({x1, y1}), WindowPoint({x2, y1}), WindowPoint({x2, y2}),
                                WindowPoint({x1, y2})}));
    }
    if (!Map.SelectedObject)
        return;
    const TZYBMapObjectMem& buffer = Map.Buffer;
    QPolygonF frame;
    for (const TSinglePoint& c : buffer.Frame)
        frame << WindowPoint(c);
    // Selecting two or more objects suppresses the object's own frame, leaving only the region
    // frame.
    if (options.BorderSelectedObject() && selection.size() < 2)
        xorFrame(frame);
    // A locked object, when locking is honoured, gets no handles, and neither does any object
    // while editing is off.
    if ((buffer.Locked != 0 && options.mpLocked()) || !options.mpEdit())
        return;
    const double s = options.SizeRect();
    // A handle is a square of side 2 * SizeRect centred on its point: SizeRect 3 gives 6 by 6
    // pixels.
    const auto square = [&](QPointF c) { return QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s); };
    // The saved state undoes the composition mode, pen and brush that the cases below change.
    const auto state = SavedState(p);
    switch (Map.TypeOperand()) {
    case 0: {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::black);
        // Eight handles are drawn, on the four corners and the four edge midpoints; this needs at
        // least four frame points.
        for (int i = 0; i < 4; ++i) {
            p.drawRect(square(frame[i]));
            p.drawRect(square((frame[i] + frame[(i + 1) % 4]) / 2));
        }
        break;
    }
    case 1: {
        const quint8 kind = buffer.Kind;
        // Bitmaps, ellipses, groups, texts and notes, and objects without a point list, get no
        // node handles.
        if (kind == cBitmap || kind == cEllipse || kind == cGroup || kind == cText || kind == cZametka ||
            !buffer.Points)
            break;
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const TZybPoints& pts = *buffer.Points;
        const bool bezier = kind == cBezier || kind == cBezierFill;
        for (size_t i = 0; i < pts.size(); ++i) {
            const QPointF c = WindowPoint(pts[i]);
            // Bezier points run in threes: phase 0 is an anchor, drawn as a plain square; for
            // example index 4 belongs to anchor 3, while index 5 goes to anchor 6 or to the last
            // point if the list ends sooner.
            const size_t phase = i % 3;
            if (!bezier || phase == 0) {
                p.setPen(QPen(Qt::white, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(square(c));
                continue;
            }
            // The first control point belongs to the anchor before it, the second to the one after.
            const size_t anchor = phase == 1 ? i - 1 : std::min(i + 1, pts.size() - 1);
            p.setPen(QPen(Qt::white, 1, Qt::DashLine));
            p.drawLine(c, WindowPoint(pts[anchor]));
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::blue);
            p.drawRect(square(c));
        }
        break;
    }
    case 2: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // Rotation mode rings the four corners with circles of radius SizeRect + 2.
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(frame[i], s + 2, s + 2);
        // Notes get no centre mark.
        if (buffer.Kind == cZametka)
            break;
        const QPointF centre = WindowPoint({buffer.CenterX, buffer.CenterY});
        const double arm = s + 3;
        // The centre cross and circle are drawn black and then white, one pixel right and down, so
        // they show on light and on dark map colours.
        for (const auto& [colour, shift] : {std::pair{Qt::black, 0.0}, std::pair{Qt::white, 1.0}}) {
            const QPointF c = centre + QPointF(shift, shift);
            p.setPen(QPen(colour, 1));
            p.drawEllipse(c, s, s);
            p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
            p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
        }
        break;
    }
    default:
        break;
    }
}

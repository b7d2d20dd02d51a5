/*
 * Builds map objects for the drawing tests and drives the control through a draw. The shape
 * helpers fill an object record with id, kind, points, pen and brush. load frames each object,
 * moves it into the control's list, rebuilds the spatial index and redraws. paintLog then redraws
 * again with a temporary paint callback to record what was painted, and pixelAt reads back the
 * resulting picture, so load must come first.
 */
#pragma once
// Small maps drawn by the map control in the drawing tests: a 200 x 150
// control at scale 100 with the window at the origin, objects put straight
// into its list, and what the drawing did with them.
#include "map/control/Geovant.h"

#include <QColor>

#include <memory>
#include <utility>
#include <vector>

namespace mapdraw {

inline constexpr TColor kBackground = 0x203040;

inline std::unique_ptr<TGeovant> makeMap(int w = 200, int h = 150)
{
    auto m = std::make_unique<TGeovant>();
    m->resize(w, h);
    m->SetBackgroundColor(kBackground);
    m->SetScale(100);
    m->SetXWind(0);
    m->SetYWind(0);
    return m;
}

// TypeCode is set equal to the id, giving each object its own type code; Size records the number
// of points.
inline TZYBMapObjectMem shape(quint8 kind, qint32 id, std::vector<TSinglePoint> points, qint32 plane = 0)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = kind;
    o.Plane = plane;
    o.TypeCode = id;
    o.Points = std::make_shared<TZybPoints>(std::move(points));
    o.Size = qint32(o.Points->size());
    o.Pen = {0x000000, 0, 1, 0};
    o.Brush = {0x00C0FF, 0};
    return o;
}

inline TZYBMapObjectMem box(qint32 id, float x1, float y1, float x2, float y2, qint32 plane = 0, TColor fill = 0x00C0FF)
{
    // The four corners follow the rectangle's edges in turn, so the outline never crosses itself.
    TZYBMapObjectMem o = shape(cPolygon, id, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, plane);
    o.Brush.Color = fill;
    return o;
}

inline TZYBMapObjectMem road(qint32 id, TSinglePoint a, TSinglePoint b, qint32 plane = 0)
{
    TZYBMapObjectMem o = shape(cLine, id, {a, b}, plane);
    o.Pen = {0xFFFFFF, 0, 8, 2};
    o.Brush = {0x404040, 0};
    return o;
}

inline TZYBMapObjectMem note(qint32 id, float x, float y)
{
    TZYBMapObjectMem o;
    o.ID = id;
    o.Kind = cZametka;
    o.TypeCode = id;
    o.Note = std::make_shared<TZYBMapZametka>(TZYBMapZametka{x, y, QStringLiteral("Default"), QString(), QString()});
    return o;
}

// The frame is computed before the object is moved into the list. The index is rebuilt once, after
// every object is in, and NeedRedraw is set before Redraw so the new objects are drawn.
inline void load(TGeovant& m, std::vector<TZYBMapObjectMem> objects)
{
    for (TZYBMapObjectMem& o : objects) {
        m.CalcObjectFrame(o);
        m.Objects().push_back(std::move(o));
    }
    m.Index().Rebuild();
    m.NeedRedraw = true;
    m.Redraw();
}

// (object id, casing flag) per OnPaintObject, in firing order.
inline std::vector<std::pair<int, bool>> paintLog(TGeovant& m)
{
    std::vector<std::pair<int, bool>> log;
    // The callback captures log by reference, so it is unbound before returning; a later redraw
    // would otherwise write through a dangling reference.
    m.OnPaintObject = [&log](const TZYBMapObjectMem&, const TZYBMapObjectMem& o, quint8&, TPen&, TBrush&, bool b) {
        log.emplace_back(o.ID, b);
    };
    m.NeedRedraw = true;
    m.Redraw();
    m.OnPaintObject = nullptr;
    return log;
}

inline TColor pixelAt(const TGeovant& m, int x, int y)
{
    return FromQColor(QColor(m.Picture().pixel(x, y)));
}

} // namespace mapdraw

/*
 * Keeps a distance measurement in Map.MeasurePoints, whose last point is always the moving end.
 * MouseDown adds fixed points, MouseMove moves the end, and KeyDown removes the last fixed point.
 * Left presses and end moves call DoMeasure, which fires OnMeasure with both lengths and takes
 * back the text the handler leaves. The map may be destroyed inside that event, so a QPointer is
 * checked before the map is touched again.
 */
#include "map/tools/MeasureInstrument.h"

#include "map/control/Geovant.h"
#include "platform/TextUtil.h"

#include <QPointer>

#include <cmath>

void TMeasureInstrument::MouseDown(TMouseButton button, TShiftState)
{
    std::vector<TSinglePoint>& points = Map.MeasurePoints;
    const TSinglePoint at = Map.PressMapPos();
    if (button == mbRight) {
        if (Map.Options.CancelAction() == zybRightButton)
            Clear();
        return;
    }
    if (points.empty()) {
        // The first press sets two equal points, the fixed start and the moving end, so the length
        // starts at zero.
        points = {at, at};
        FDrawing = true;
    } else {
        // The moving end is already here: it stays as a fixed point.
        points.push_back(at);
    }
    Map.update();
    DoMeasure();
}

void TMeasureInstrument::MouseMove(TShiftState)
{
    std::vector<TSinglePoint>& points = Map.MeasurePoints;
    // Fewer than two points means nothing is being measured, so moves are ignored.
    if (points.size() < 2)
        return;
    const TSinglePoint pointer{Map.GetMouseMapX(), Map.GetMouseMapY()};
    if (points.back() == pointer)
        return;
    points.back() = pointer;
    const QPointer<TGeovant> map(&Map);
    DoMeasure();
    if (map)
        Map.update();
}

void TMeasureInstrument::DoMeasure()
{
    const std::vector<TSinglePoint>& points = Map.MeasurePoints;
    const double total = Map.PolylineLength(points);
    // With exactly two points the last segment is the whole path; otherwise only the last two
    // points are measured, e.g. for A, B, C it is B to C.
    const double last =
        points.size() == 2 ? total : Map.PolylineLength(std::span(points).last(std::min<size_t>(points.size(), 2)));
    FMeasureText = QStringLiteral("L= ") + platform::formatFixed(last, 1) + QStringLiteral(" m.");
    QString text = FMeasureText;
    const QPointer<TGeovant> map(&Map);
    FireEvent(Map.OnMeasure, Map, total, last, text);
    if (map)
        FMeasureText = text;
}

void TMeasureInstrument::Clear()
{
    Map.MeasurePoints.clear();
    FDrawing = false;
    Map.update();
}

bool TMeasureInstrument::DoubleClick()
{
    Clear();
    return true;
}

void TMeasureInstrument::KeyDown(int, TShiftState)
{
    // The moving end point takes the place of the last fixed one.
    std::vector<TSinglePoint>& points = Map.MeasurePoints;
    if (points.size() > 2) {
        // With A, B, C (C moving) this removes B and leaves A, C; with only two points nothing is
        // removed, so the start stays.
        points.erase(points.end() - 2);
        Map.update();
    }
}

void TMeasureInstrument::Reset()
{
    Map.MeasurePoints.clear();
    FDrawing = false;
}

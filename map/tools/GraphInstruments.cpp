/*
 * Turns presses, moves and releases into edits of the map's graph through TZybGraph, reading and
 * writing its selection and its DrawingEdge and DraggingEdgePoint flags across calls. The vertex
 * instrument keeps its own drag state and moves the selected vertex by pixel deltas; the edge
 * instrument keeps no state of its own. Each change ends with graph.Changed().
 */
#include "map/tools/GraphInstruments.h"

#include "map/control/Geovant.h"
#include "map/overlays/Graph.h"

#include <cstdlib>

namespace {

// ScreenToMap changes x and y in place, turning a pixel into map units with the current view.
TSinglePoint mapPoint(const TGeovant& map, QPoint pixel)
{
    float x = float(pixel.x()), y = float(pixel.y());
    map.ScreenToMap(x, y);
    return {x, y};
}

} // namespace

// ---- Vertices ----------------------------------------------------------------------------

void TGraphVertexInstrument::MouseDown(TMouseButton button, TShiftState)
{
    TZybGraph& graph = Map.Graph();
    const TSinglePoint p = Map.PressMapPos();
    FDragging = false;
    // A right press on a vertex opens the vertex menu and starts no drag; a left press on one
    // starts a drag. On empty map only a left press does anything: it adds a vertex there.
    if (graph.VertexAt(p.X, p.Y) >= 0) {
        if (button == mbRight) {
            graph.Changed();
            Map.ShowMenuAt(Map.GraphVertexMenu(), Map.PressPos());
            return;
        }
    } else if (button == mbLeft) {
        TZybVertex v;
        v.X = p.X;
        v.Y = p.Y;
        graph.AddVertex(v);
    } else {
        return;
    }
    // FMoved is reset so the shake threshold applies anew to each press.
    FDragging = button == mbLeft;
    FMoved = false;
    FPressPixel = FLastPixel = Map.PressPos();
    graph.Changed();
}

void TGraphVertexInstrument::MouseMove(TShiftState)
{
    if (!FDragging || !Map.StateMouseDown)
        return;
    TZybGraph& graph = Map.Graph();
    const int index = graph.SelectedVertex();
    if (index < 0)
        return;
    const QPoint pixel = Map.MousePos();
    const QPoint moved = pixel - FPressPixel;
    // A hand that shakes on the press does not move the vertex.
    if (!FMoved && std::abs(moved.x()) <= 3 && std::abs(moved.y()) < 4)
        return;
    FMoved = true;
    // The vertex moves by the map delta between the last and the current pixel, not to the
    // pointer, so it keeps its offset from the pointer.
    const TSinglePoint from = mapPoint(Map, FLastPixel);
    const TSinglePoint to = mapPoint(Map, pixel);
    FLastPixel = pixel;
    TZybVertex v;
    graph.GetVertex(index, v);
    v.X += to.X - from.X;
    v.Y += to.Y - from.Y;
    graph.SetVertex(index, v);
    graph.UpdateVertexEdges(index);
    graph.Changed();
}

void TGraphVertexInstrument::MouseUp(TMouseButton, TShiftState, bool)
{
    FDragging = false;
}

void TGraphVertexInstrument::Reset()
{
    FDragging = false;
}

// ---- Edges -------------------------------------------------------------------------------

void TGraphEdgeInstrument::MouseDown(TMouseButton button, TShiftState shift)
{
    TZybGraph& graph = Map.Graph();
    const TSinglePoint p = Map.PressMapPos();
    // While an edge is being drawn, presses extend it instead of picking: right ends it and snaps
    // its ends, left fixes the moving point at the press and appends a new one there.
    if (graph.DrawingEdge && graph.SelectedEdge() >= 0) {
        const int edge = graph.SelectedEdge();
        if (button == mbRight) {
            graph.DrawingEdge = false;
            graph.SetSelectedEdgePoint(-1);
            graph.SnapEdgeEnds(edge);
        } else if (button == mbLeft) {
            // The moving point stays where it is; a new one follows the pointer.
            const int point = graph.SelectedEdgePoint();
            graph.SetEdgePoint(edge, point, p);
            graph.AppendEdgePoint(edge, p);
            // The appended last point becomes the one that follows the pointer.
            graph.SetSelectedEdgePoint(int(graph.Edge(edge).Points.size()) - 1);
        }
        graph.Changed();
        return;
    }
    graph.DrawingEdge = false;
    const int edge = graph.EdgeAt(p.X, p.Y);
    // With Shift held, a press on an existing edge still starts a new edge instead of picking it.
    if (edge < 0 || (shift & ssShift)) {
        if (button != mbLeft) {
            graph.Changed();
            return;
        }
        TZybEdge e;
        // A new edge starts as two points at the press; SnapEdgeEnd snaps one end at once, and
        // point 1, selected, follows the pointer until a right press ends the edge.
        e.Points = {p, p};
        const int added = graph.AddEdge(e);
        graph.SnapEdgeEnd(added, true);
        graph.SetSelectedEdgePoint(1);
        graph.DrawingEdge = true;
        graph.Changed();
        return;
    }
    graph.Changed();
    // When a point of the picked edge is selected, right opens the point menu and left starts
    // dragging it; elsewhere on the edge, right opens the edge menu.
    if (graph.SelectedEdgePoint() >= 0) {
        if (button == mbRight)
            Map.ShowMenuAt(Map.GraphEdgePointMenu(), Map.PressPos());
        else if (button == mbLeft)
            graph.DraggingEdgePoint = true;
    } else if (button == mbRight) {
        Map.ShowMenuAt(Map.GraphEdgeMenu(), Map.PressPos());
    }
}

void TGraphEdgeInstrument::MouseMove(TShiftState)
{
    TZybGraph& graph = Map.Graph();
    const int edge = graph.SelectedEdge();
    if (edge < 0)
        return;
    // While drawing, the selected point follows the pointer with no button held; dragging a point
    // needs the button down and snaps the edge's ends on every move.
    if (graph.DrawingEdge) {
        graph.SetEdgePoint(edge, graph.SelectedEdgePoint(), mapPoint(Map, Map.MousePos()));
        graph.Changed();
    } else if (graph.DraggingEdgePoint && Map.StateMouseDown) {
        graph.SetEdgePoint(edge, graph.SelectedEdgePoint(), mapPoint(Map, Map.MousePos()));
        graph.SnapEdgeEnds(edge);
        graph.Changed();
    }
}

void TGraphEdgeInstrument::MouseUp(TMouseButton, TShiftState, bool inWorkArea)
{
    TZybGraph& graph = Map.Graph();
    graph.DraggingEdgePoint = false;
    graph.DraggingEdge = false;
    // Ends are snapped again only when the release happens inside the work area.
    if (inWorkArea && graph.SelectedEdge() >= 0) {
        graph.SnapEdgeEnds(graph.SelectedEdge());
        graph.Changed();
    }
}

void TGraphEdgeInstrument::Reset()
{
    TZybGraph& graph = Map.Graph();
    // An edge being drawn ends where its points stand.
    if (graph.DrawingEdge && graph.SelectedEdge() >= 0)
        graph.SnapEdgeEnds(graph.SelectedEdge());
    graph.DrawingEdge = false;
    graph.DraggingEdgePoint = false;
    graph.DraggingEdge = false;
}

/*
 * Keeps the graph's vertices and edges in two vectors of records, each edge record carrying a
 * bounding box that picking and drawing use to skip it quickly. Records link by id: an edge names
 * its start and end vertices, and a vertex lists its edge ids, which Attach keeps free of
 * duplicates. Each method that changes an edge's points ends in Metrics, so the length and box
 * stay current. Picking converts pixel sizes to map units by the map's scale and stores hits in
 * the selection indices, which MenuCommand and Draw read. A deletion resets the indices it would
 * shift.
 */
#include "map/overlays/Graph.h"

#include "map/control/Geovant.h"
#include "map/MapRound.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

TZybGraph::TZybGraph(TGeovant& map) : FMap(map) {}

// ---- Properties ----------------------------------------------------------------------

void TZybGraph::SetVertexBrush(const TBrush& value)
{
    FVertexBrush = value;
    Changed();
}

void TZybGraph::SetVertexPen(const TPen& value)
{
    FVertexPen = value;
    Changed();
}

void TZybGraph::SetVertexSize(int value)
{
    FVertexSize = value;
    Changed();
}

void TZybGraph::SetSizePoint(int value)
{
    FSizePoint = value;
    Changed();
}

void TZybGraph::SetEdgePen(const TPen& value)
{
    FEdgePen = value;
    Changed();
}

void TZybGraph::SetVisibleVertex(bool value)
{
    FVisibleVertex = value;
    Changed();
}

void TZybGraph::SetVisibleEdge(bool value)
{
    FVisibleEdge = value;
    Changed();
}

void TZybGraph::SetVisiblePath(bool value)
{
    FVisiblePath = value;
    Changed();
}

void TZybGraph::SetShowLength(bool value)
{
    FShowLength = value;
    Changed();
}

void TZybGraph::SetPath(std::vector<qint32> edgeIds)
{
    FPath = std::move(edgeIds);
    Changed();
}

void TZybGraph::Changed()
{
    FMap.update();
}

double TZybGraph::Scale() const
{
    return FMap.SafeScale();
}

// ---- Records ---------------------------------------------------------------------------

qint32 TZybGraph::TakeId(qint32 requested)
{
    // A negative request takes the counter's value. An explicit id at or above the counter moves
    // the counter past it: with FNextId 5, a request for 9 returns 9 and sets 10, then -1 returns
    // 10 and sets 11. A request for 3 returns 3 and leaves the counter alone.
    if (requested < 0)
        return FNextId++;
    if (requested >= FNextId)
        FNextId = requested == std::numeric_limits<qint32>::max() ? requested : requested + 1;
    return requested;
}

void TZybGraph::Metrics(TEdgeRec& edge)
{
    const std::vector<TSinglePoint>& pts = edge.E.Points;
    // The length is the sum of the segment lengths and the box spans every point. For example,
    // (0,0), (3,4), (3,10) gives 5 + 6 = 11 and a box of (0,0)-(3,10). With no points both stay
    // zero.
    edge.E.Length = 0;
    edge.Box = {};
    if (pts.empty())
        return;
    TSingleRect box{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
    for (size_t i = 0; i < pts.size(); ++i) {
        box.X1 = std::min(box.X1, pts[i].X);
        box.Y1 = std::min(box.Y1, pts[i].Y);
        box.X2 = std::max(box.X2, pts[i].X);
        box.Y2 = std::max(box.Y2, pts[i].Y);
        if (i > 0)
            edge.E.Length += std::hypot(double(pts[i].X) - pts[i - 1].X, double(pts[i].Y) - pts[i - 1].Y);
    }
    edge.Box = box;
}

TZybGraph::TVertexRec* TZybGraph::VertexById(qint32 id)
{
    if (id < 0)
        return nullptr;
    const auto it = std::find_if(FVertices.begin(), FVertices.end(), [id](const TVertexRec& v) { return v.V.Id == id; });
    return it == FVertices.end() ? nullptr : &*it;
}

TZybGraph::TEdgeRec* TZybGraph::EdgeById(qint32 id)
{
    if (id < 0)
        return nullptr;
    const auto it = std::find_if(FEdges.begin(), FEdges.end(), [id](const TEdgeRec& e) { return e.E.Id == id; });
    return it == FEdges.end() ? nullptr : &*it;
}

void TZybGraph::Attach(qint32 vertexId, qint32 edgeId)
{
    TVertexRec* v = VertexById(vertexId);
    if (!v)
        return;
    std::vector<qint32>& edges = v->V.Edges;
    // Attaching twice leaves one entry, whereas Detach removes every copy of the id.
    if (std::find(edges.begin(), edges.end(), edgeId) == edges.end())
        edges.push_back(edgeId);
}

void TZybGraph::Detach(qint32 vertexId, qint32 edgeId)
{
    TVertexRec* v = VertexById(vertexId);
    if (!v)
        return;
    std::erase(v->V.Edges, edgeId);
}

int TZybGraph::AddVertex(const TZybVertex& V)
{
    TVertexRec rec;
    rec.V.Id = TakeId(V.Id);
    rec.V.X = V.X;
    rec.V.Y = V.Y;
    rec.V.Data1 = V.Data1;
    rec.V.Data2 = V.Data2;
    rec.V.Edges = V.Edges;
    FVertices.push_back(std::move(rec));
    // The new record is the last one, so its index is the count minus one.
    FSelectedVertex = VertexCount() - 1;
    return FSelectedVertex;
}

int TZybGraph::AddEdge(const TZybEdge& E)
{
    TEdgeRec rec;
    rec.E.Id = TakeId(E.Id);
    rec.E.Data = E.Data;
    rec.E.Points = E.Points;
    const qint32 id = rec.E.Id;
    // An end naming a vertex that does not exist is stored as -1. Attach on such an id finds no
    // vertex and does nothing.
    rec.E.StartVertex = VertexById(E.StartVertex) ? E.StartVertex : -1;
    rec.E.EndVertex = VertexById(E.EndVertex) ? E.EndVertex : -1;
    Metrics(rec);
    FEdges.push_back(std::move(rec));
    Attach(E.StartVertex, id);
    Attach(E.EndVertex, id);
    FSelectedEdge = EdgeCount() - 1;
    return FSelectedEdge;
}

void TZybGraph::DeleteVertex(int Index)
{
    if (Index < 0 || Index >= VertexCount())
        return;
    const qint32 id = FVertices[size_t(Index)].V.Id;
    // The detached edges keep their points where they were; only the vertex reference is cleared.
    for (TEdgeRec& e : FEdges) {
        if (e.E.StartVertex == id)
            e.E.StartVertex = -1;
        if (e.E.EndVertex == id)
            e.E.EndVertex = -1;
    }
    FVertices.erase(FVertices.begin() + Index);
    // Erasing shifts the later indices, so the selection is cleared instead of left pointing at
    // another vertex.
    FSelectedVertex = -1;
}

void TZybGraph::DeleteEdge(int Index)
{
    if (Index < 0 || Index >= EdgeCount())
        return;
    const TZybEdge& e = FEdges[size_t(Index)].E;
    const qint32 id = e.Id;
    Detach(e.StartVertex, id);
    Detach(e.EndVertex, id);
    FEdges.erase(FEdges.begin() + Index);
    // The gesture flags are cleared too, so no gesture in progress keeps an index into the shifted
    // list.
    FSelectedEdge = -1;
    FSelectedPoint = -1;
    DrawingEdge = false;
    DraggingEdgePoint = false;
}

void TZybGraph::Clear()
{
    FVertices.clear();
    FEdges.clear();
    FSelectedVertex = -1;
    FSelectedEdge = -1;
    FSelectedPoint = -1;
    DrawingEdge = false;
    DraggingEdgePoint = false;
    DraggingEdge = false;
}

int TZybGraph::VertexIndexOf(qint32 Id)
{
    for (int i = 0; i < VertexCount(); ++i)
        if (FVertices[size_t(i)].V.Id == Id)
            return FSelectedVertex = i;
    return -1;
}

int TZybGraph::EdgeIndexOf(qint32 Id)
{
    for (int i = 0; i < EdgeCount(); ++i)
        if (FEdges[size_t(i)].E.Id == Id)
            return FSelectedEdge = i;
    return -1;
}

void TZybGraph::GetVertex(int Index, TZybVertex& V) const
{
    // Out of range gives a vertex whose id is 0, not -1.
    V = Index >= 0 && Index < VertexCount() ? FVertices[size_t(Index)].V : TZybVertex{0, 0, 0, 0, 0, 0, {}, 0};
}

TZybEdge TZybGraph::Edge(int Index) const
{
    if (Index < 0 || Index >= EdgeCount())
        return TZybEdge{0, 0, {}, 0, 0, 0, 0, {}};
    return FEdges[size_t(Index)].E;
}

TSingleRect TZybGraph::EdgeBox(int Index) const
{
    return Index >= 0 && Index < EdgeCount() ? FEdges[size_t(Index)].Box : TSingleRect{};
}

void TZybGraph::SetVertex(int Index, const TZybVertex& V)
{
    if (Index < 0 || Index >= VertexCount())
        return;
    TZybVertex& v = FVertices[size_t(Index)].V;
    v.Id = V.Id;
    // Only an id at or above the counter goes through TakeId, which just moves the counter past
    // it.
    if (V.Id >= FNextId)
        TakeId(V.Id);
    v.X = V.X;
    v.Y = V.Y;
    v.Data1 = V.Data1;
    v.Data2 = V.Data2;
    v.Edges = V.Edges;
}

void TZybGraph::SetEdgePoint(int EdgeIndex, int PointIndex, TSinglePoint P)
{
    if (EdgeIndex < 0 || EdgeIndex >= EdgeCount())
        return;
    TEdgeRec& e = FEdges[size_t(EdgeIndex)];
    if (PointIndex < 0 || size_t(PointIndex) >= e.E.Points.size())
        return;
    e.E.Points[size_t(PointIndex)] = P;
    Metrics(e);
}

void TZybGraph::AppendEdgePoint(int EdgeIndex, TSinglePoint P)
{
    if (EdgeIndex < 0 || EdgeIndex >= EdgeCount())
        return;
    TEdgeRec& e = FEdges[size_t(EdgeIndex)];
    e.E.Points.push_back(P);
    Metrics(e);
}

void TZybGraph::DeleteEdgePoint(int EdgeIndex, int PointIndex)
{
    if (EdgeIndex < 0 || EdgeIndex >= EdgeCount())
        return;
    TEdgeRec& e = FEdges[size_t(EdgeIndex)];
    if (PointIndex < 0 || size_t(PointIndex) >= e.E.Points.size())
        return;
    e.E.Points.erase(e.E.Points.begin() + PointIndex);
    Metrics(e);
    // Point indices after the erased one shift, so a selected point of this edge is dropped.
    if (FSelectedEdge == EdgeIndex)
        FSelectedPoint = -1;
}

// ---- Picking ---------------------------------------------------------------------------

int TZybGraph::VertexAt(float X, float Y, float Tolerance)
{
    // A negative tolerance is the vertex size in pixels turned into map units: VertexSize 5 at
    // Scale 250 gives 5 × 100 / 250 = 2.
    const double t = Tolerance < 0 ? FVertexSize * 100.0 / Scale() : Tolerance;
    // Searching from the end finds the vertex drawn last, which is the one on top.
    for (int i = VertexCount() - 1; i >= 0; --i) {
        const TZybVertex& v = FVertices[size_t(i)].V;
        if (std::abs(double(X) - v.X) <= t && std::abs(double(Y) - v.Y) <= t)
            return FSelectedVertex = i;
    }
    return -1;
}

int TZybGraph::EdgeAt(float X, float Y)
{
    FSelectedEdge = -1;
    FSelectedPoint = -1;
    // Example: pen width 1 at Scale 100 gives (100 + 400) / 100 = 5 map units.
    const float t = float((FEdgePen.Width * 100.0 + 400.0) / Scale());
    for (int i = EdgeCount() - 1; i >= 0; --i) {
        const TEdgeRec& e = FEdges[size_t(i)];
        const TSingleRect& b = e.Box;
        // The box grown by the tolerance rejects an edge before any of its segments is tested.
        if (X < b.X1 - t || X > b.X2 + t || Y < b.Y1 - t || Y > b.Y2 + t)
            continue;
        const std::vector<TSinglePoint>& pts = e.E.Points;
        for (size_t k = 1; k < pts.size(); ++k) {
            if (PointNearSegment(pts[k - 1], pts[k], {X, Y}, t)) {
                FSelectedEdge = i;
                // Also selects the edge's point under the pointer; the return value is not needed
                // here.
                EdgePointAt(i, X, Y);
                return i;
            }
        }
    }
    return -1;
}

bool TZybGraph::EdgePointAt(int EdgeIndex, float X, float Y)
{
    FSelectedPoint = -1;
    if (EdgeIndex < 0 || EdgeIndex >= EdgeCount())
        return false;
    // Example: SizePoint 3 at Scale 100 gives a half side of (300 + 200) / 100 = 5 map units.
    const double half = (FSizePoint * 100.0 + 200.0) / Scale();
    const std::vector<TSinglePoint>& pts = FEdges[size_t(EdgeIndex)].E.Points;
    for (size_t k = 0; k < pts.size(); ++k)
        if (std::abs(double(X) - pts[k].X) <= half && std::abs(double(Y) - pts[k].Y) <= half) {
            FSelectedPoint = int(k);
            return true;
        }
    return false;
}

void TZybGraph::SnapEdgeEnd(int EdgeIndex, bool start, float Tolerance)
{
    if (EdgeIndex < 0 || EdgeIndex >= EdgeCount())
        return;
    TEdgeRec& e = FEdges[size_t(EdgeIndex)];
    if (e.E.Points.empty())
        return;
    qint32& end = start ? e.E.StartVertex : e.E.EndVertex;
    // An edge whose two ends sit on one vertex stays listed there by its other end.
    const qint32 other = start ? e.E.EndVertex : e.E.StartVertex;
    // For an edge looping on one vertex, detaching here would also drop the listing that the other
    // end still needs.
    if (end != other)
        Detach(end, e.E.Id);
    end = -1;
    TSinglePoint& p = start ? e.E.Points.front() : e.E.Points.back();
    // VertexAt also makes any vertex it finds the selected one.
    const int v = VertexAt(p.X, p.Y, Tolerance);
    if (v >= 0) {
        const TZybVertex& vertex = FVertices[size_t(v)].V;
        end = vertex.Id;
        // The end point jumps onto the vertex, so Metrics below recomputes the changed length and
        // box.
        p = {vertex.X, vertex.Y};
        Attach(vertex.Id, e.E.Id);
    }
    Metrics(e);
}

void TZybGraph::SnapEdgeEnds(int EdgeIndex, float Tolerance)
{
    SnapEdgeEnd(EdgeIndex, true, Tolerance);
    SnapEdgeEnd(EdgeIndex, false, Tolerance);
}

void TZybGraph::UpdateVertexEdges(int VertexIndex)
{
    if (VertexIndex < 0 || VertexIndex >= VertexCount())
        return;
    const TZybVertex& v = FVertices[size_t(VertexIndex)].V;
    for (qint32 id : v.Edges) {
        TEdgeRec* e = EdgeById(id);
        if (!e || e->E.Points.empty())
            continue;
        // A loop edge whose two ends sit on this vertex has both its first and last points moved.
        if (e->E.StartVertex == v.Id)
            e->E.Points.front() = {v.X, v.Y};
        if (e->E.EndVertex == v.Id)
            e->E.Points.back() = {v.X, v.Y};
        Metrics(*e);
    }
}

// ---- Menu commands ---------------------------------------------------------------------

void TZybGraph::MenuCommand(const QString& name)
{
    if (name == QLatin1String("DeleteVertex")) {
        if (FSelectedVertex >= 0)
            DeleteVertex(FSelectedVertex);
    } else if (name == QLatin1String("DeleteEdge")) {
        if (FSelectedEdge >= 0)
            DeleteEdge(FSelectedEdge);
    } else if (name == QLatin1String("DeleteEdgePoint")) {
        if (FSelectedEdge >= 0 && FSelectedPoint >= 0) {
            // A two-point edge loses its only segment if a point is deleted, so this command
            // deletes the whole edge instead.
            if (FEdges[size_t(FSelectedEdge)].E.Points.size() == 2)
                DeleteEdge(FSelectedEdge);
            else
                DeleteEdgePoint(FSelectedEdge, FSelectedPoint);
        }
    } else {
        // An unknown command returns without a repaint.
        return;
    }
    Changed();
}

// ---- Drawing ---------------------------------------------------------------------------

bool TZybGraph::InPath(qint32 edgeId) const
{
    return std::find(FPath.begin(), FPath.end(), edgeId) != FPath.end();
}

TPoint TZybGraph::Pixel(TSinglePoint p) const
{
    float x = p.X, y = p.Y;
    FMap.MapToScreen(x, y);
    return {MapRound(x), MapRound(y)};
}

void TZybGraph::Draw(TCanvas& canvas)
{
    // The window as it is now, grown by 3 map units.
    const float grow = 3;
    // The window's corners are converted to map coordinates, so the culling below works in map
    // units.
    float x1 = 0, y1 = 0, x2 = float(FMap.width()), y2 = float(FMap.height());
    FMap.ScreenToMap(x1, y1);
    FMap.ScreenToMap(x2, y2);
    const TSingleRect window{x1 - grow, y1 - grow, x2 + grow, y2 + grow};
    // The edge instrument draws edges over the vertices it snaps them to.
    const bool verticesFirst = FMap.Instrument() == iGraphEdge;
    if (verticesFirst)
        DrawVertices(canvas, window);
    // The path is drawn on its own only while all edges are hidden; otherwise path edges are
    // widened among the rest.
    if (FVisibleEdge)
        DrawEdges(canvas, window, false);
    else if (FVisiblePath && !FPath.empty())
        DrawEdges(canvas, window, true);
    if (!verticesFirst)
        DrawVertices(canvas, window);
}

void TZybGraph::DrawEdges(TCanvas& canvas, const TSingleRect& window, bool pathOnly)
{
    const auto meets = [&window](const TSingleRect& b) {
        return b.X2 >= window.X1 && b.X1 <= window.X2 && b.Y2 >= window.Y1 && b.Y1 <= window.Y2;
    };
    const auto square = [&canvas](TPoint c, int half, TColor color) {
        canvas.Pen = TPen{color};
        canvas.Brush = TBrush{color, bsSolid, {}};
        canvas.Rectangle(c.X - half, c.Y - half, c.X + half + 1, c.Y + half + 1);
    };
    std::vector<TPoint> pixels;
    const auto polyline = [&](const TEdgeRec& e, TPen pen) {
        // The pixel buffer is reused: after the loop it holds the points of the selected edge,
        // which the squares below read.
        pixels.resize(e.E.Points.size());
        std::transform(e.E.Points.begin(), e.E.Points.end(), pixels.begin(), [this](TSinglePoint p) { return Pixel(p); });
        canvas.Pen = pen;
        canvas.Brush.Style = bsClear;
        canvas.Polyline(pixels);
    };
    for (const TEdgeRec& e : FEdges) {
        if (e.E.Points.empty() || !meets(e.Box))
            continue;
        const bool inPath = InPath(e.E.Id);
        if (pathOnly && !inPath)
            continue;
        TPen pen = FEdgePen;
        if (inPath)
            pen.Width += 5;
        polyline(e, pen);
        if (pathOnly)
            continue;
        // Each point of an edge gets a red square of half side SizePoint - 2.
        for (TPoint p : pixels)
            square(p, FSizePoint - 2, clRed);
    }
    if (pathOnly || FSelectedEdge < 0 || FSelectedEdge >= EdgeCount())
        return;
    const TEdgeRec& e = FEdges[size_t(FSelectedEdge)];
    if (e.E.Points.empty() || !meets(e.Box))
        return;
    TPen pen = FEdgePen;
    // The selected edge is drawn again last, in the inverted pen colour, with yellow point squares
    // and a blue square on the selected point.
    pen.Color = InvertedColor(pen.Color);
    polyline(e, pen);
    for (TPoint p : pixels)
        square(p, FSizePoint, clYellow);
    if (FSelectedPoint >= 0 && size_t(FSelectedPoint) < pixels.size())
        square(pixels[size_t(FSelectedPoint)], FSizePoint + 1, clBlue);
}

void TZybGraph::DrawVertices(TCanvas& canvas, const TSingleRect& window)
{
    if (!FVisibleVertex)
        return;
    const int r = FVertexSize;
    const auto circle = [&](const TVertexRec& rec, const TPen& pen, const TBrush& brush) {
        const TPoint c = Pixel({rec.V.X, rec.V.Y});
        canvas.Pen = pen;
        canvas.Brush = brush;
        canvas.Ellipse(c.X - r, c.Y - r, c.X + r, c.Y + r);
        if (FShowLength) {
            canvas.Brush.Style = bsClear;
            canvas.TextOut(c.X, c.Y, QString::number(rec.Number, 'g'));
        }
    };
    const auto inside = [&window](const TZybVertex& v) {
        return v.X >= window.X1 && v.X <= window.X2 && v.Y >= window.Y1 && v.Y <= window.Y2;
    };
    for (const TVertexRec& rec : FVertices)
        if (inside(rec.V))
            circle(rec, FVertexPen, FVertexBrush);
    // The selected vertex is drawn again after all the others with inverted pen and brush colours,
    // so it stays on top.
    if (FSelectedVertex < 0 || FSelectedVertex >= VertexCount())
        return;
    const TVertexRec& sel = FVertices[size_t(FSelectedVertex)];
    if (!inside(sel.V))
        return;
    TPen pen = FVertexPen;
    pen.Color = InvertedColor(pen.Color);
    TBrush brush = FVertexBrush;
    brush.Color = InvertedColor(brush.Color);
    circle(sel, pen, brush);
}

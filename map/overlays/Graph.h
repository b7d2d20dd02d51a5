#pragma once
// A graph of vertices and edges over a map: vertices are points, edges are
// polylines whose ends attach to vertices. The graph instruments and the
// graph menu commands edit it; the graph overlay draws it over the map. The
// application may hand it a path (a list of edge ids) to draw wider; the
// graph computes no path itself.
//
// Vertices and edges refer to each other by id, so deleting one shifts no
// reference. One counter gives the automatic ids of both; it starts at 0 and
// moves past every explicit id, so that an automatic id never repeats one.
#include "map/Geometry.h"
#include "map/render/Canvas.h"

#include <array>
#include <vector>

class TGeovant;

struct TZybVertex {
    qint32 Id = -1; // negative: an automatic id
    float X = 0;
    float Y = 0;
    qint32 Reserved = 0; // ignored
    qint32 Data1 = 0; // carried along unchanged
    qint32 Data2 = 0;
    std::vector<qint32> Edges; // ids of the attached edges
    qint32 Reserved2 = 0; // ignored
    bool operator==(const TZybVertex&) const = default;
};

struct TZybEdge {
    qint32 Id = -1; // negative: an automatic id
    qint32 Reserved = 0; // ignored
    std::array<quint8, 8> Data{}; // carried along unchanged
    double Length = 0; // map units, computed by the graph
    qint32 StartVertex = -1; // vertex ids, -1 none
    qint32 EndVertex = -1;
    qint32 Reserved2 = 0; // ignored
    std::vector<TSinglePoint> Points;
    bool operator==(const TZybEdge&) const = default;
};

class TZybGraph {
public:
    explicit TZybGraph(TGeovant& map);

    // ---- Properties: each setter stores the value and repaints the map ----
    const TBrush& VertexBrush() const { return FVertexBrush; }
    const TPen& VertexPen() const { return FVertexPen; }
    int VertexSize() const { return FVertexSize; }
    int SizePoint() const { return FSizePoint; }
    const TPen& EdgePen() const { return FEdgePen; }
    bool VisibleVertex() const { return FVisibleVertex; }
    bool VisibleEdge() const { return FVisibleEdge; }
    bool VisiblePath() const { return FVisiblePath; }
    bool ShowLength() const { return FShowLength; }
    void SetVertexBrush(const TBrush& value);
    void SetVertexPen(const TPen& value);
    void SetVertexSize(int value);
    void SetSizePoint(int value);
    void SetEdgePen(const TPen& value);
    void SetVisibleVertex(bool value);
    void SetVisibleEdge(bool value);
    void SetVisiblePath(bool value);
    void SetShowLength(bool value);
    const std::vector<qint32>& Path() const { return FPath; }
    void SetPath(std::vector<qint32> edgeIds);

    // ---- Records ----
    int VertexCount() const { return int(FVertices.size()); }
    int EdgeCount() const { return int(FEdges.size()); }
    // Appends a vertex and attaches the listed edges that exist; it becomes
    // the selected vertex. Returns its index.
    int AddVertex(const TZybVertex& V);
    // Appends an edge with its length and box, attached to its start and end
    // vertices when they exist; it becomes the selected edge. Returns its index.
    int AddEdge(const TZybEdge& E);
    // The vertex's edges lose that end (its id becomes -1); no vertex selected.
    void DeleteVertex(int Index);
    // Detached from its vertices; no edge selected.
    void DeleteEdge(int Index);
    void Clear();
    // Linear searches that select what they find; -1 when absent.
    int VertexIndexOf(qint32 Id);
    int EdgeIndexOf(qint32 Id);
    // A copy of a vertex or edge; all zero for an index not in the list.
    void GetVertex(int Index, TZybVertex& V) const;
    TZybEdge Edge(int Index) const;
    // Overwrites the id, position, carried fields and edge ids; the edges are
    // not moved (UpdateVertexEdges does that).
    void SetVertex(int Index, const TZybVertex& V);
    // The edge's points (kept at two at least by the callers); the length
    // and box follow.
    void SetEdgePoint(int EdgeIndex, int PointIndex, TSinglePoint P);
    void AppendEdgePoint(int EdgeIndex, TSinglePoint P);
    void DeleteEdgePoint(int EdgeIndex, int PointIndex);
    TSingleRect EdgeBox(int Index) const;

    // ---- Picking ----
    // The last vertex whose square of half side Tolerance (map units; a
    // negative one means VertexSize pixels) holds the point; selects it.
    int VertexAt(float X, float Y, float Tolerance = -1);
    // The last edge passing within (EdgePen width x 100 + 400) / Scale of the
    // point; selects it and, through EdgePointAt, the point under the pointer.
    // No edge stays selected when none is found.
    int EdgeAt(float X, float Y);
    // The first point of the edge whose square of half side (SizePoint x 100
    // + 200) / Scale holds the pointer becomes the selected point (else -1).
    bool EdgePointAt(int EdgeIndex, float X, float Y);
    // Each end attaches to the vertex under its end point (VertexAt with the
    // tolerance), which the point moves onto; without one the end is -1.
    void SnapEdgeEnds(int EdgeIndex, float Tolerance = -1);
    // Only the start (first point) or only the end (last point).
    void SnapEdgeEnd(int EdgeIndex, bool start, float Tolerance = -1);
    // Moves the attached edge ends onto the vertex and recomputes the edges.
    void UpdateVertexEdges(int VertexIndex);

    // ---- Selection and gesture state ----
    int SelectedVertex() const { return FSelectedVertex; }
    int SelectedEdge() const { return FSelectedEdge; }
    int SelectedEdgePoint() const { return FSelectedPoint; }
    void SetSelectedEdgePoint(int value) { FSelectedPoint = value; }
    bool DrawingEdge = false;
    bool DraggingEdgePoint = false;
    bool DraggingEdge = false;

    // The graph menu commands: "DeleteVertex", "DeleteEdge" and
    // "DeleteEdgePoint" (an edge of two points goes whole); then a repaint.
    void MenuCommand(const QString& name);
    // Draws the graph on the window picture: only what meets the window grown
    // by 3 map units.
    void Draw(TCanvas& canvas);
    // Repaints the owning map.
    void Changed();

private:
    struct TVertexRec {
        TZybVertex V;
        float Number = 0; // shown with ShowLength; always 0
    };
    struct TEdgeRec {
        TZybEdge E;
        TSingleRect Box;
    };
    qint32 TakeId(qint32 requested);
    void Metrics(TEdgeRec& edge);
    void Attach(qint32 vertexId, qint32 edgeId);
    void Detach(qint32 vertexId, qint32 edgeId);
    TVertexRec* VertexById(qint32 id);
    TEdgeRec* EdgeById(qint32 id);
    bool InPath(qint32 edgeId) const;
    double Scale() const;
    void DrawEdges(TCanvas& canvas, const TSingleRect& window, bool pathOnly);
    void DrawVertices(TCanvas& canvas, const TSingleRect& window);
    TPoint Pixel(TSinglePoint p) const;

    TGeovant& FMap;
    TBrush FVertexBrush{clRed, bsSolid, {}};
    TPen FVertexPen{clWhite};
    int FVertexSize = 5;
    int FSizePoint = 3;
    TPen FEdgePen{clBlue};
    bool FVisibleVertex = false;
    bool FVisibleEdge = false;
    bool FVisiblePath = false;
    bool FShowLength = false;

    std::vector<TVertexRec> FVertices;
    std::vector<TEdgeRec> FEdges;
    std::vector<qint32> FPath;
    qint32 FNextId = 0;
    int FSelectedVertex = -1;
    int FSelectedEdge = -1;
    int FSelectedPoint = -1;
};

// The graph over the map: its records and ids, picking, snapping, the graph
// instruments driven by real mouse gestures, the graph menus, and what the
// overlay draws.
#include "map/overlays/Graph.h"

#include "map/control/Geovant.h"
#include "tests/map/control/MapInputTestUtil.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A vertex at (x,y). The default id -1 lets the graph assign one, as the id tests show.
TZybVertex vertexAt(float x, float y, qint32 id = -1)
{
    TZybVertex v;
    v.Id = id;
    v.X = x;
    v.Y = y;
    return v;
}

// An edge through the given points; start and end -1 mean the edge is tied to no vertex.
TZybEdge edgeOf(std::vector<TSinglePoint> points, qint32 start = -1, qint32 end = -1, qint32 id = -1)
{
    TZybEdge e;
    e.Id = id;
    e.StartVertex = start;
    e.EndVertex = end;
    e.Points = std::move(points);
    return e;
}

std::unique_ptr<TGeovant> graphMap()
{
    // In this map the expected coordinates equal widget pixels, so clicks and pixel checks use map
    // units directly.
    auto m = shownMap(100, 400, 300);
    m->Options.SetZoneScroll(0);
    // No guide lines across the pixels looked at.
    m->Options.SetmpGuideLines(false);
    m->SetBackgroundColor(clWhite);
    return m;
}

// Grabs the whole widget each time, so the pixel reflects the current overlay state.
QColor pixelAt(TGeovant& m, QPoint p)
{
    return m.grab().toImage().pixelColor(p);
}

} // namespace

TEST(Graph, OneIdCounterForVerticesAndEdgesMovesPastExplicitIds)
{
    auto m = hiddenMap();
    TZybGraph& g = m->Graph();
    g.AddVertex(vertexAt(10, 10));
    g.AddEdge(edgeOf({{10, 10}, {50, 10}}));
    TZybVertex v;
    g.GetVertex(0, v);
    // The vertex got id 0 and the edge id 1: vertices and edges draw from one counter.
    EXPECT_EQ(v.Id, 0);
    EXPECT_EQ(g.Edge(0).Id, 1);
    g.AddVertex(vertexAt(20, 20, 10));
    g.AddVertex(vertexAt(30, 30));
    g.GetVertex(2, v);
    // The explicit id 10 moved the counter past it, so the next assigned id is 11.
    EXPECT_EQ(v.Id, 11);
    EXPECT_EQ(g.VertexIndexOf(10), 1);
    // The vertex found by id 10 is also the selected one.
    EXPECT_EQ(g.SelectedVertex(), 1);
    EXPECT_EQ(g.EdgeIndexOf(99), -1);
}

TEST(Graph, EdgesAttachToTheirVerticesAndDeletesDetachThem)
{
    auto m = hiddenMap();
    TZybGraph& g = m->Graph();
    g.AddVertex(vertexAt(0, 0, 1));
    g.AddVertex(vertexAt(30, 40, 2));
    const int e = g.AddEdge(edgeOf({{0, 0}, {30, 40}}, 1, 2, 5));
    EXPECT_EQ(g.SelectedEdge(), e);
    // A 30-by-40 segment is 50 long, and the edge's box spans its points.
    EXPECT_DOUBLE_EQ(g.Edge(e).Length, 50.0);
    EXPECT_EQ(g.EdgeBox(e), (TSingleRect{0, 0, 30, 40}));
    TZybVertex v;
    g.GetVertex(0, v);
    // The start vertex (id 1) lists the new edge's id 5 among its edges.
    EXPECT_EQ(v.Edges, std::vector<qint32>{5});

    g.DeleteVertex(0);
    // Deleting vertex 0 clears the selection and frees the edge's start, while the end keeps id 2.
    EXPECT_EQ(g.SelectedVertex(), -1);
    ASSERT_EQ(g.EdgeCount(), 1);
    EXPECT_EQ(g.Edge(0).StartVertex, -1);
    EXPECT_EQ(g.Edge(0).EndVertex, 2);

    g.DeleteEdge(0);
    EXPECT_EQ(g.SelectedEdge(), -1);
    g.GetVertex(0, v);
    // Deleting the edge removes its id from the remaining vertex's list.
    EXPECT_TRUE(v.Edges.empty());
    // A bad index gives a zeroed record and changes nothing.
    g.GetVertex(7, v);
    EXPECT_EQ(v, (TZybVertex{0, 0, 0, 0, 0, 0, {}, 0}));
    g.DeleteVertex(7);
    EXPECT_EQ(g.VertexCount(), 1);
}

TEST(Graph, PickTolerancesFollowTheScale)
{
    auto m = hiddenMap();
    m->SetScale(200);
    TZybGraph& g = m->Graph();
    g.AddVertex(vertexAt(100, 100));
    // VertexSize 5 pixels are 2.5 map units at scale 200.
    EXPECT_EQ(g.VertexAt(102.4f, 100), 0);
    EXPECT_EQ(g.VertexAt(102.6f, 100), -1);
    EXPECT_EQ(g.VertexAt(103, 100, 4), 0);

    g.AddEdge(edgeOf({{0, 0}, {100, 0}, {100, 100}}));
    g.AddEdge(edgeOf({{0, 0}, {100, 0}}));
    // t = (1 x 100 + 400) / 200 = 2.5; the last edge is taken first.
    EXPECT_EQ(g.EdgeAt(50, 1), 1);
    EXPECT_EQ(g.SelectedEdgePoint(), -1);
    // Three units is beyond the 2.5 tolerance, so nothing is hit and the edge selection is
    // cleared.
    EXPECT_EQ(g.EdgeAt(50, 3), -1);
    EXPECT_EQ(g.SelectedEdge(), -1);
    // A point of the edge: half side (3 x 100 + 200) / 200 = 2.5.
    EXPECT_EQ(g.EdgeAt(99, 50), 0);
    EXPECT_EQ(g.SelectedEdgePoint(), -1);
    // (98,0.5) is within 2.5 of edge 1's point (100,0), so its point index 1 is selected.
    EXPECT_EQ(g.EdgeAt(98, 0.5f), 1);
    EXPECT_EQ(g.SelectedEdgePoint(), 1);
}

TEST(Graph, SnapAndVertexMovesKeepEdgeEndsOnTheirVertices)
{
    auto m = hiddenMap();
    TZybGraph& g = m->Graph();
    g.AddVertex(vertexAt(0, 0, 1));
    g.AddVertex(vertexAt(100, 0, 2));
    const int e = g.AddEdge(edgeOf({{2, 3}, {50, 50}, {97, -2}}));
    // (2,3) is near vertex id 1 at (0,0) and (97,-2) near id 2 at (100,0), so both ends take the
    // vertex ids and move onto the vertices.
    g.SnapEdgeEnds(e);
    TZybEdge edge = g.Edge(e);
    EXPECT_EQ(edge.StartVertex, 1);
    EXPECT_EQ(edge.EndVertex, 2);
    EXPECT_EQ(edge.Points.front(), (TSinglePoint{0, 0}));
    EXPECT_EQ(edge.Points.back(), (TSinglePoint{100, 0}));

    TZybVertex v;
    g.GetVertex(1, v);
    v.X = 130;
    v.Y = 50;
    g.SetVertex(1, v);
    // SetVertex only stores the vertex, and UpdateVertexEdges then pulls the attached edge end
    // along. The length becomes (0,0)-(50,50), about 70.7, plus (50,50)-(130,50), 80.
    g.UpdateVertexEdges(1);
    edge = g.Edge(e);
    EXPECT_EQ(edge.Points.back(), (TSinglePoint{130, 50}));
    EXPECT_NEAR(edge.Length, std::hypot(50.0, 50.0) + 80.0, 1e-3);

    // An end taken away from its vertex lets go of it.
    g.SetEdgePoint(e, 0, {60, 60});
    // The start point at (60,60) is away from vertex id 1, so snapping drops the tie and removes
    // the edge from that vertex's list.
    g.SnapEdgeEnds(e);
    EXPECT_EQ(g.Edge(e).StartVertex, -1);
    g.GetVertex(0, v);
    EXPECT_TRUE(v.Edges.empty());
}

TEST(GraphInstruments, EdgeDrawnFromNearOneVertexToNearAnotherEndsOnBoth)
{
    auto m = graphMap();
    TZybGraph& g = m->Graph();
    g.AddVertex(vertexAt(50, 50));
    g.AddVertex(vertexAt(250, 60));
    m->SetInstrument(iGraphEdge);
    // The press is three pixels off vertex 0, yet it starts an edge.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, QPoint(53, 48));
    EXPECT_TRUE(g.DrawingEdge);
    hover(*m, QPoint(150, 120));
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, QPoint(150, 120));
    hover(*m, QPoint(247, 63));
    // A right click ends the edge; it lands near vertex 1, so the end snaps onto it.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, QPoint(247, 63));
    EXPECT_FALSE(g.DrawingEdge);
    ASSERT_EQ(g.EdgeCount(), 1);
    const TZybEdge e = g.Edge(0);
    TZybVertex a, b;
    g.GetVertex(0, a);
    g.GetVertex(1, b);
    EXPECT_EQ(e.StartVertex, a.Id);
    EXPECT_EQ(e.EndVertex, b.Id);
    ASSERT_EQ(e.Points.size(), 3u);
    EXPECT_EQ(e.Points.front(), (TSinglePoint{50, 50}));
    EXPECT_EQ(e.Points[1], (TSinglePoint{150, 120}));
    EXPECT_EQ(e.Points.back(), (TSinglePoint{250, 60}));
    // The edge took the next id after the vertices'.
    EXPECT_EQ(e.Id, 2);
}

TEST(GraphInstruments, VertexToolAddsAndDragsVerticesWithTheirEdges)
{
    auto m = graphMap();
    TZybGraph& g = m->Graph();
    m->SetInstrument(iGraphVertex);
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, QPoint(200, 100));
    ASSERT_EQ(g.VertexCount(), 2);
    g.AddEdge(edgeOf({{100, 100}, {200, 100}}, 0, 1));

    // A shake of a pixel does not move the vertex; a drag does.
    QTest::mousePress(m.get(), Qt::LeftButton, {}, QPoint(201, 101));
    EXPECT_EQ(g.SelectedVertex(), 1);
    QTest::mouseMove(m.get(), QPoint(202, 101));
    TZybVertex v;
    g.GetVertex(1, v);
    EXPECT_EQ(v.X, 200);
    QTest::mouseMove(m.get(), QPoint(212, 131));
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, QPoint(212, 131));
    // Moved by the pointer's way from the press.
    g.GetVertex(1, v);
    // The drag went from (201,101) to (212,131), that is (11,30), so the vertex moved from
    // (200,100) to (211,130).
    EXPECT_EQ(v.X, 211);
    EXPECT_EQ(v.Y, 130);
    EXPECT_EQ(g.Edge(0).Points.back(), (TSinglePoint{211, 130}));
    // The attached edge end followed; its length is from (100,100) to (211,130).
    EXPECT_NEAR(g.Edge(0).Length, std::hypot(111.0, 30.0), 1e-3);
    EXPECT_EQ(g.VertexCount(), 2);
}

TEST(GraphInstruments, RightPressesOpenTheGraphMenusWhoseCommandsDelete)
{
    auto m = graphMap();
    TZybGraph& g = m->Graph();
    g.AddVertex(vertexAt(50, 50));
    g.AddEdge(edgeOf({{100, 100}, {200, 100}, {200, 200}}));
    m->SetInstrument(iGraphVertex);
    // A right click near the vertex opens the vertex menu, whose first command deletes the vertex.
    // The menu is hidden before triggering so nothing waits on it.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, QPoint(51, 50));
    EXPECT_TRUE(m->GraphVertexMenu()->isVisible());
    m->GraphVertexMenu()->hide();
    m->GraphVertexMenu()->actions().first()->trigger();
    EXPECT_EQ(g.VertexCount(), 0);

    m->SetInstrument(iGraphEdge);
    // Near the middle point (200,100) the point menu opens, and its first command removes just
    // that point.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, QPoint(200, 101));
    EXPECT_TRUE(m->GraphEdgePointMenu()->isVisible());
    m->GraphEdgePointMenu()->hide();
    m->GraphEdgePointMenu()->actions().first()->trigger();
    ASSERT_EQ(g.EdgeCount(), 1);
    EXPECT_EQ(g.Edge(0).Points, (std::vector<TSinglePoint>{{100, 100}, {200, 200}}));
    EXPECT_DOUBLE_EQ(g.Edge(0).Length, std::hypot(100.0, 100.0));

    // Two points left: the point command takes the whole edge.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, QPoint(100, 100));
    m->GraphEdgePointMenu()->hide();
    m->GraphEdgePointMenu()->actions().first()->trigger();
    EXPECT_EQ(g.EdgeCount(), 0);

    g.AddEdge(edgeOf({{100, 100}, {300, 100}}));
    // (200,101) is mid-segment with no point there, so the edge menu opens instead, and its first
    // command deletes the whole edge.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, QPoint(200, 101));
    EXPECT_TRUE(m->GraphEdgeMenu()->isVisible());
    m->GraphEdgeMenu()->hide();
    m->GraphEdgeMenu()->actions().first()->trigger();
    EXPECT_EQ(g.EdgeCount(), 0);
}

TEST(GraphOverlay, DrawsEdgesVerticesAndTheSelectionInvertedInOrder)
{
    auto m = graphMap();
    TZybGraph& g = m->Graph();
    g.SetVisibleEdge(true);
    g.SetVisibleVertex(true);
    TPen pen{clBlue, 3};
    g.SetEdgePen(pen);
    g.AddVertex(vertexAt(100, 50));
    g.AddEdge(edgeOf({{20, 50}, {180, 50}}));
    g.AddEdge(edgeOf({{20, 150}, {180, 150}}));
    // The second edge is selected: its pen inverted, its points yellow.
    const QImage shot = m->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 50), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(60, 150), QColor(Qt::yellow));
    EXPECT_EQ(shot.pixelColor(21, 151), QColor(Qt::yellow));
    // The unselected edge's end points are drawn red.
    EXPECT_EQ(shot.pixelColor(21, 51), QColor(Qt::red));
    // The selected vertex: brush and pen inverted (cyan inside).
    EXPECT_EQ(shot.pixelColor(100, 50), QColor(Qt::cyan));
    // Vertices over edges with other instruments; under them with the edge
    // tool. A window grown after its scale was set shows them all.
    m->resize(500, 300);
    g.AddVertex(vertexAt(450, 250));
    EXPECT_EQ(pixelAt(*m, {450, 250}), QColor(Qt::cyan));
    // This vertex sits on the selected edge, so the pixel shows which of the two is drawn last
    // under each instrument.
    g.AddVertex(vertexAt(150, 150));
    m->SetInstrument(iPick);
    EXPECT_EQ(pixelAt(*m, {150, 150}), QColor(Qt::cyan));
    m->SetInstrument(iGraphEdge);
    EXPECT_EQ(pixelAt(*m, {150, 150}), QColor(Qt::yellow));
}

TEST(GraphOverlay, WithEdgesHiddenOnlyThePathIsDrawnWider)
{
    auto m = graphMap();
    TZybGraph& g = m->Graph();
    g.AddEdge(edgeOf({{20, 50}, {180, 50}}, -1, -1, 7));
    g.AddEdge(edgeOf({{20, 150}, {180, 150}}, -1, -1, 8));
    g.SetVisiblePath(true);
    // Edges were never made visible and the path is empty, so nothing is drawn.
    EXPECT_EQ(pixelAt(*m, {60, 50}), QColor(Qt::white));
    // Only edge id 8 is on the path. Its 6-pixel line around y = 150 covers y = 152 but not y =
    // 156.
    g.SetPath({8});
    const QImage shot = m->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 50), QColor(Qt::white));
    // EdgePen 1 pixel + 5.
    EXPECT_EQ(shot.pixelColor(60, 152), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(60, 156), QColor(Qt::white));
}

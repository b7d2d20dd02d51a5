// The pick instrument: a press selects the topmost object under the pointer;
// with mpEdit the selection is moved, resized, turned and reshaped by real
// mouse gestures, each gesture writing one undo record.
#include "map/control/Geovant.h"

#include "map/MapRound.h"
#include "map/tools/PickInstrument.h"
#include "tests/map/control/MapInputTestUtil.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The square (100, 100)-(200, 200) with its centre in the middle, indexed.
std::unique_ptr<TGeovant> mapWithSquare()
{
    auto m = shownMap(100, 900, 600);
    m->Options.SetZoneScroll(0);
    // The index is switched on and rebuilt once the square is listed, so later Index().Query
    // checks can see whether a gesture kept the index in step with the moved or resized object.
    m->SetUseIndex(true);
    TZYBMapObjectMem o = rect(*m, 100, 100, 200, 200);
    o.ID = 7;
    // ReinitCentre runs before the copy is listed, so the stored square already has its local
    // centre at (150, 150): mode 2 turns about it, and a move by (20, 10) must carry it to (170,
    // 160).
    m->ReinitCentre(o);
    m->Objects().push_back(o);
    m->Index().Rebuild();
    // ComputeExtent sets the map's starting bounds; FrameHandlesResizeInModeZero checks that
    // MapMaxY grows to 300 after a resize.
    m->ComputeExtent();
    return m;
}

// A text with its frame, its local centre at its point.
TZYBMapObjectMem textAt(TGeovant& m, float x, float y, float size, const QString& words)
{
    TZYBMapObjectMem text;
    text.Kind = cText;
    text.TypeCode = 100;
    m.SetObjectText(text, {x, y, 0, 0, size, words});
    // The frame is computed so a press inside the text's box hits it; for example, (265, 55) hits
    // the text placed at (250, 40).
    m.CalcObjectFrame(text);
    m.ReinitCentre(text);
    return text;
}

const TZYBMapObjectMem& listed(TGeovant& m, int i = 0)
{
    // There is no bounds check. Index i must already be listed, and the default reads the first
    // object.
    return m.Objects()[size_t(i)];
}

void click(TGeovant& m, QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(&m, button, mods, p);
}

// A press at `from`, moves along `path` with the modifiers held, the release
// at the last point.
void drag(TGeovant& m, QPoint from, const std::vector<QPoint>& path, Qt::KeyboardModifiers mods = {})
{
    QTest::mousePress(&m, Qt::LeftButton, mods, from);
    for (const QPoint& p : path)
        QTest::mouseEvent(QTest::MouseMove, &m, Qt::NoButton, mods, p);
    // With an empty path the release comes at the press point, so the drag becomes a plain click.
    QTest::mouseRelease(&m, Qt::LeftButton, mods, path.empty() ? from : path.back());
}

TPickInstrument& pick(TGeovant& m)
{
    // The static_cast is only valid while the pick instrument is current. A map starts on iPick,
    // as the first test asserts.
    return static_cast<TPickInstrument&>(m.CurrentInstrument());
}

void closeMenus(TGeovant& m)
{
    // Hides whichever of the three menus a right press opened, so a later isVisible check starts
    // from hidden.
    for (QMenu* menu : {m.ObjectMenu(), m.VertexMenu(), m.CentreMenu()})
        menu->hide();
}

} // namespace

TEST(PickInstrument, PickPressSelectsTheTopmostObject)
{
    auto m = shownMap();
    // The press at (70, 70) falls inside both the first and the second square. The test expects
    // object 0 even though object 1 comes later in the list.
    m->Objects().push_back(rect(*m, 10, 10, 100, 100, 4));
    m->Objects().push_back(rect(*m, 50, 50, 150, 150, 1));
    m->Objects().push_back(rect(*m, 200, 10, 250, 60));
    std::vector<std::vector<int>> regions;
    m->OnRegion = [&](TGeovant&, const std::vector<int>& r) { regions.push_back(r); };
    Log log;
    // Logs the buffer as it is at the press, before the locate, so each click adds one line with
    // the old buffer and one with the new.
    m->OnMouseDown = [&](TGeovant& g, Qt::MouseButton, TShiftState, int, int) {
        log.push_back("down, buffer " + std::to_string(g.BufferActive ? g.BufferIndex : -1));
    };
    m->OnAfterLocate = [&](TGeovant& g, bool found) {
        log.push_back(std::string("located ") + (found ? "yes" : "no") + ", buffer " +
                      std::to_string(g.BufferActive ? g.BufferIndex : -1));
    };
    ASSERT_EQ(m->Instrument(), iPick);

    QTest::mouseClick(m.get(), Qt::LeftButton, {}, {70, 70});
    EXPECT_TRUE(m->SelectedObject);
    EXPECT_EQ(m->BufferIndex, 0);
    EXPECT_TRUE(m->UndoArmed);
    // The Shift click at (220, 30) adds object 2, giving {0, 2}. The second Shift click removes
    // object 0 again, leaving {2}. Together with the plain click's {0}, OnRegion fires three
    // times.
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {220, 30});
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {70, 70}); // toggled off again
    EXPECT_EQ(m->SelectedObjects, std::vector<int>{2});
    EXPECT_EQ(regions, (std::vector<std::vector<int>>{{0}, {0, 2}, {2}}));

    // A right press selects without touching the region selection and
    // opens the object menu.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, {120, 120});
    // (120, 120) lies only in the second square, so the right press selects object 1.
    EXPECT_EQ(m->BufferIndex, 1);
    EXPECT_EQ(m->SelectedObjects, std::vector<int>{2});
    EXPECT_EQ(regions.size(), 3u);
    EXPECT_TRUE(m->ObjectMenu()->isVisible());
    closeMenus(*m);

    // Empty map: nothing selected any more.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, {300, 250});
    EXPECT_FALSE(m->SelectedObject);
    EXPECT_FALSE(m->BufferActive);
    EXPECT_FALSE(m->UndoArmed);
    EXPECT_TRUE(m->SelectedObjects.empty());
    // Five clicks each add a "down" line and then a "located" line. The last click locates
    // nothing, and the buffer reads -1 once BufferActive is false.
    const Log want = {"down, buffer -1", "located yes, buffer 0", "down, buffer 0", "located yes, buffer 2",
                      "down, buffer 2",  "located yes, buffer 0", "down, buffer 0", "located yes, buffer 1",
                      "down, buffer 1",  "located no, buffer -1"};
    EXPECT_EQ(log, want);
}

TEST(PickInstrument, ClicksOnTheSelectionCycleItsEditMode)
{
    auto m = mapWithSquare();
    m->Objects().push_back(textAt(*m, 250, 40, 30, QStringLiteral("Парк")));
    TZYBMapObjectMem ellipse = rect(*m, 250, 150, 330, 230);
    ellipse.Kind = cEllipse;
    m->Objects().push_back(ellipse);
    TZYBMapObjectMem note;
    note.Kind = cZametka;
    note.TypeCode = 100;
    m->SetObjectZametka(note, {120, 250, QStringLiteral("Default"), QString(), QString()});
    m->CalcObjectFrame(note);
    m->Objects().push_back(note);
    m->Index().Rebuild();
    const QPoint squareBody(130, 170), textBody(265, 55), ellipseBody(300, 200), noteBody(125, 255);

    // Records the edit mode after each click on one spot, so repeated clicks show the order in
    // which the modes cycle.
    const auto modes = [&](QPoint at, int clicks) {
        std::vector<int> seen;
        for (int k = 0; k < clicks; ++k) {
            click(*m, at);
            seen.push_back(m->TypeOperand());
        }
        return seen;
    };
    // For the square, the mode runs 0, 1, 2 and then wraps. A text runs only 1 and 2, the ellipse
    // skips 1, and the note stays at 1.
    EXPECT_EQ(modes(squareBody, 5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(modes(textBody, 4), (std::vector<int>{1, 2, 1, 2})) << "another object starts again; a text never at 0";
    EXPECT_EQ(modes(ellipseBody, 3), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(modes(noteBody, 3), (std::vector<int>{1, 1, 1}));
    // Coming back from other objects starts the square at 0 again.
    EXPECT_EQ(modes(squareBody, 2), (std::vector<int>{0, 1}));
    // (360, 120) lies outside every object, so the selection is dropped and the mode falls back to
    // 0.
    click(*m, {360, 120});
    EXPECT_EQ(m->TypeOperand(), 0);
    EXPECT_FALSE(m->SelectedObject);
}

TEST(PickInstrument, DraggingMovesTheObjectPastTheThreshold)
{
    auto m = mapWithSquare();
    std::vector<double> dragged;
    int ends = 0, posts = 0;
    m->OnDragObject = [&](TGeovant&, double length) { dragged.push_back(length); };
    m->OnEndDragObject = [&](TGeovant&) { ++ends; };
    m->OnAfterPostObject = [&](TGeovant&) { ++posts; };

    // Three pixels across move nothing, the fourth does; then every move counts.
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {130, 170});
    QTest::mouseMove(m.get(), {133, 170});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{100, 100}));
    EXPECT_FALSE(pick(*m).DraggingObject());
    QTest::mouseMove(m.get(), {134, 170});
    // At the fourth pixel the whole 4-pixel offset is applied at once, moving the corner from 100
    // to 104.
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{104, 100}));
    QTest::mouseMove(m.get(), {135, 171});
    QTest::mouseMove(m.get(), {150, 180});
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {150, 180});
    // The total offset from (130, 170) to (150, 180) is (20, 10). The frame moves to (120, 110),
    // vertex 2 to (220, 210) and the centre to (170, 160).
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{120, 110}));
    EXPECT_EQ((*listed(*m).Points)[2], (TZybMapPoint{220, 210}));
    EXPECT_EQ(TZybMapPoint(listed(*m).CenterX, listed(*m).CenterY), (TZybMapPoint{170, 160}));
    // Querying a point near the moved corner finds object 0, so the index followed the move.
    EXPECT_EQ(m->Index().Query(215, 205, 216, 206), std::vector<int>{0});
    EXPECT_EQ(dragged.size(), 3u);
    // OnDragObject fires once for each move past the threshold: at 134, 135 and 150, three calls.
    // The first call reports a length of 4.
    EXPECT_DOUBLE_EQ(dragged[0], 4);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(posts, 3) << "each step reports the change";
    EXPECT_FALSE(pick(*m).DraggingObject()) << "the release ends the drag";
    ASSERT_EQ(m->UndoRecords().size(), 1u) << "one record for the whole drag";
    EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Changed);
    // The undo record holds the object as it was before the drag started.
    EXPECT_EQ(m->UndoRecords()[0].Objects[0].Frame[0], (TZybMapPoint{100, 100}));
    EXPECT_EQ(m->TypeOperand(), 0);

    // A vertical drag needs four pixels; a move without a button moves nothing.
    drag(*m, {150, 180}, {{150, 183}});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{120, 110}));
    drag(*m, {150, 180}, {{150, 184}});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{120, 114}));
    // A move with no button held does not drag.
    QTest::mouseMove(m.get(), {190, 250});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{120, 114}));
    EXPECT_EQ(m->UndoRecords().size(), 2u) << "the second press armed again";
    EXPECT_EQ(ends, 2);
}

TEST(PickInstrument, ShiftKeepsTheAxisOfTheFirstMovement)
{
    auto m = mapWithSquare();
    // The first move, (10, 2), is mostly horizontal, so only x follows: the final offset of (40,
    // 60) moves the corner by 40 across only.
    drag(*m, {130, 170}, {{140, 172}, {160, 200}, {170, 230}}, Qt::ShiftModifier);
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{140, 100})) << "mostly horizontal first: only across";
    // The first move, (1, 10), is mostly vertical, so only the 20 pixels down count.
    drag(*m, {170, 170}, {{171, 180}, {200, 190}}, Qt::ShiftModifier);
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{140, 120})) << "mostly vertical first: only down";
    // Without Shift both axes follow: an offset of (20, 10) moves the corner from (140, 120) to
    // (160, 130).
    drag(*m, {170, 190}, {{180, 192}, {190, 200}});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{160, 130})) << "the lock ended with the release";
}

TEST(PickInstrument, MoveCellMovesInStepsOfThreePixels)
{
    auto m = mapWithSquare();
    m->Options.SetMoveCell(true);
    // With MoveCell, positions snap down to multiples of three. The press at (121, 170) counts as
    // (120, 168).
    QTest::mousePress(m.get(), Qt::LeftButton, {}, {121, 170});
    QTest::mouseMove(m.get(), {125, 170}); // 123 on the grid: 3 pixels, not enough
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{100, 100}));
    QTest::mouseMove(m.get(), {127, 170}); // 126
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{106, 100}));
    QTest::mouseMove(m.get(), {128, 171}); // still 126
    QTest::mouseMove(m.get(), {130, 175}); // 129, 174
    QTest::mouseRelease(m.get(), Qt::LeftButton, {}, {130, 175});
    // The end at (130, 175) counts as (129, 174). The move of (9, 6) takes the corner from (100,
    // 100) to (109, 106).
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{109, 106})) << "from (120, 168) on the grid";
}

TEST(PickInstrument, VerticesAreDraggedInModeOne)
{
    auto m = mapWithSquare();
    std::vector<int> nodes;
    m->OnNodeClick = [&](const TZYBMapObjectMem& o, int vertex) {
        EXPECT_EQ(o.ID, 7);
        nodes.push_back(vertex);
    };
    click(*m, {130, 170});
    // The second click on an already selected square switches it to mode 1, vertex editing.
    click(*m, {130, 170});
    ASSERT_EQ(m->TypeOperand(), 1);
    // The press at (201, 199) lands near vertex 2 at (200, 200) and drags it. Moving a vertex
    // keeps the point count at 4 and the mode at 1.
    drag(*m, {201, 199}, {{210, 215}, {220, 230}});
    EXPECT_EQ((*listed(*m).Points)[2], (TZybMapPoint{220, 230}));
    EXPECT_EQ(listed(*m).Frame[2], (TZybMapPoint{220, 230})) << "posted: the frame follows";
    EXPECT_EQ(listed(*m).Size, 4);
    EXPECT_EQ(m->TypeOperand(), 1);
    EXPECT_EQ(nodes, std::vector<int>{2});
    EXPECT_EQ(m->UndoRecords().size(), 1u);

    // With Shift the first movement decides the axis; a press on a handle
    // does not arm the undo again, so this drag writes no record.
    drag(*m, {100, 100}, {{110, 103}, {130, 150}}, Qt::ShiftModifier);
    EXPECT_EQ((*listed(*m).Points)[0], (TZybMapPoint{130, 100}));
    EXPECT_EQ(nodes, (std::vector<int>{2, 0}));
    EXPECT_EQ(m->UndoRecords().size(), 1u);
    // The single record still holds the object from before the first vertex drag.
    EXPECT_EQ(m->UndoRecords()[0].Objects[0].Points->at(2), (TZybMapPoint{200, 200}));

    // The right button opens the vertex menu on a vertex and drags nothing.
    QTest::mousePress(m.get(), Qt::RightButton, {}, {100, 200});
    EXPECT_TRUE(m->VertexMenu()->isVisible());
    EXPECT_EQ(pick(*m).SelectedVertex(), 3);
    EXPECT_EQ(pick(*m).Gesture(), TPickInstrument::TGesture::None);
    closeMenus(*m);
    QTest::mouseRelease(m.get(), Qt::RightButton, {}, {100, 200});
    EXPECT_EQ((*listed(*m).Points)[3], (TZybMapPoint{100, 200}));
    EXPECT_EQ(nodes.size(), 2u);
}

TEST(PickInstrument, OnABezierCurveOnlyTheEndVerticesHaveTheMenu)
{
    auto m = shownMap();
    TZYBMapObjectMem curve;
    curve.Kind = cBezier;
    curve.TypeCode = 100;
    curve.Pen.Width = 4;
    curve.Points = std::make_shared<TZybPoints>(TZybPoints{{100, 150}, {150, 100}, {200, 200}, {250, 150}});
    curve.Size = 4;
    m->CalcObjectFrame(curve);
    m->Objects().push_back(curve);
    click(*m, {100, 150});
    // Mode 1 is set directly, because the test only needs vertex handles on the curve.
    m->SetTypeOperand(1);
    // (150, 100) is the second point, an inner control point: it is selected, but no menu opens.
    // The end point at (250, 150) does get the menu.
    QTest::mouseClick(m.get(), Qt::RightButton, {}, {150, 100});
    EXPECT_FALSE(m->VertexMenu()->isVisible()) << "a control point";
    EXPECT_EQ(pick(*m).SelectedVertex(), 1);
    QTest::mouseClick(m.get(), Qt::RightButton, {}, {250, 150});
    EXPECT_TRUE(m->VertexMenu()->isVisible());
    closeMenus(*m);
}

TEST(PickInstrument, FrameHandlesResizeInModeZero)
{
    auto m = mapWithSquare();
    click(*m, {130, 170});
    ASSERT_EQ(m->TypeOperand(), 0);
    // Dragging the corner at (200, 200) to (250, 300) stretches the square from its fixed opposite
    // corner (100, 100). The points, the index and the map extent all follow.
    drag(*m, {200, 200}, {{230, 250}, {250, 300}});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{100, 100}));
    EXPECT_EQ(listed(*m).Frame[2], (TZybMapPoint{250, 300}));
    EXPECT_EQ((*listed(*m).Points)[2], (TZybMapPoint{250, 300}));
    EXPECT_EQ(m->Index().Query(245, 295, 246, 296), std::vector<int>{0});
    EXPECT_EQ(m->MapMaxY(), 300);
    EXPECT_EQ(m->UndoRecords().size(), 1u);

    // The middle of the left edge moves one side; Shift on a corner keeps the
    // proportions with the smaller factor.
    drag(*m, {100, 200}, {{50, 260}});
    EXPECT_EQ(listed(*m).Frame[0], (TZybMapPoint{50, 100}));
    EXPECT_EQ(listed(*m).Frame[2], (TZybMapPoint{250, 300}));
    // The frame is 200 by 200. The corner moves by (100, 100), so it becomes 300 by 300: a factor
    // of 1.5 both ways.
    drag(*m, {250, 300}, {{350, 400}}, Qt::ShiftModifier);
    EXPECT_EQ(listed(*m).Frame[2], (TZybMapPoint{350, 400})) << "both factors 1.5";
    drag(*m, {350, 400}, {{390, 500}}, Qt::ShiftModifier);
    EXPECT_NEAR(listed(*m).Frame[2].X, 390, 1e-3);
    // The frame is 300 by 300. The target (390, 500) would give 340/300 across and 400/300 down.
    // The smaller factor scales both ways: 100 + 340 = 440.
    EXPECT_NEAR(listed(*m).Frame[2].Y, 440, 1e-3) << "1.133 across, 1.333 down: the smaller";
}

TEST(PickInstrument, ModeTwoTurnsAboutTheLocalCentreAndMovesIt)
{
    auto m = mapWithSquare();
    click(*m, {130, 170});
    click(*m, {130, 170});
    click(*m, {130, 170});
    // Three clicks on the square reach mode 2, turning.
    ASSERT_EQ(m->TypeOperand(), 2);
    int reloads = 0;
    m->ReloadPropertyFrame = [&] { ++reloads; };
    // From the corner at 45 degrees to straight up at 90: a quarter of a
    // right angle to the left.
    drag(*m, {200, 100}, {{180, 90}, {150, 80}});
    const TZybMapPoint p = (*listed(*m).Points)[1];
    EXPECT_NEAR(p.X, 150, 0.01);
    EXPECT_NEAR(p.Y, 150 - 50 * std::sqrt(2.0), 0.01);
    EXPECT_NEAR(listed(*m).CenterX, 150, 0.01);
    // The property frame reloads twice during this two-move drag.
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(m->UndoRecords().size(), 1u);

    // The centre handle drags the local centre alone.
    drag(*m, {150, 150}, {{160, 155}, {170, 160}});
    EXPECT_EQ(TZybMapPoint(listed(*m).CenterX, listed(*m).CenterY), (TZybMapPoint{170, 160}));
    EXPECT_NEAR((*listed(*m).Points)[1].X, 150, 0.01);
}

TEST(PickInstrument, ASlowTurnStillTurnsAText)
{
    auto m = mapWithSquare();
    m->Objects()[0] = textAt(*m, 20, 300, 40, QStringLiteral("Центральный парк культуры и отдыха"));
    m->Index().Rebuild();
    // A text's modes start at 1, so two clicks reach mode 2.
    click(*m, {60, 320});
    click(*m, {60, 320});
    ASSERT_EQ(m->TypeOperand(), 2);
    // Far from the centre every pixel up turns the pointer by less than a
    // tenth of a degree: the steps add up until the text turns.
    const TZybMapPoint corner = listed(*m).Frame[1];
    // These checks set up the premise: the grabbed corner lies more than 600 pixels from the
    // text's point.
    ASSERT_GT(corner.X - 20, 600);
    ASSERT_LT(corner.X, 880);
    const QPoint start(MapRound(corner.X), MapRound(corner.Y));
    std::vector<QPoint> slow;
    // At a radius over 600 pixels, one pixel up turns the pointer by about 1/600 radian, under 0.1
    // degree. The eight steps together must still produce a turn.
    for (int k = 1; k <= 8; ++k)
        slow.push_back(start + QPoint(0, -k));
    drag(*m, start, slow);
    EXPECT_GT(listed(*m).Text->Angle, 0);
}

TEST(PickInstrument, HandleCursors)
{
    auto m = mapWithSquare();
    click(*m, {130, 170});
    struct Case {
        int mode;
        QPoint at;
        int cursor;
    };
    // In mode 0, corners show diagonal cursors and edge middles show straight ones. Points a few
    // pixels off a handle, such as (197, 150), still count. The body shows the default cursor.
    const Case cases[] = {
        {0, {100, 100}, TZybMapCursors::crSizeNWSE}, {0, {150, 102}, TZybMapCursors::crSizeNS},
        {0, {200, 100}, TZybMapCursors::crSizeNESW}, {0, {197, 150}, TZybMapCursors::crSizeWE},
        {0, {200, 200}, TZybMapCursors::crSizeNWSE}, {0, {130, 170}, TZybMapCursors::crDefault},
        {1, {100, 200}, TZybMapCursors::MovePixel},  {1, {150, 100}, TZybMapCursors::crDefault},
        {2, {151, 149}, TZybMapCursors::crSizeAll},  {2, {200, 200}, TZybMapCursors::Rotate},
    };
    for (const Case& c : cases) {
        m->SetTypeOperand(c.mode);
        hover(*m, c.at);
        EXPECT_EQ(m->MapCursor(), c.cursor) << c.mode << " at " << c.at.x() << "," << c.at.y();
    }
    m->SetInstrument(iDragMap);
    // Under the drag-map instrument, the same corner shows the hand cursor.
    hover(*m, {100, 100});
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::ZybHand));
}

TEST(PickInstrument, ALockedObjectIsNeverChanged)
{
    auto m = mapWithSquare();
    // With mpLocked on and the object marked Locked, the square can still be selected, but no
    // handles show and nothing changes.
    m->Options.SetmpLocked(true);
    m->Objects()[0].Locked = 1;
    click(*m, {130, 170});
    ASSERT_TRUE(m->SelectedObject);
    hover(*m, {200, 200});
    EXPECT_EQ(m->MapCursor(), int(TZybMapCursors::crDefault)) << "no handles";
    drag(*m, {200, 200}, {{250, 250}});
    drag(*m, {130, 170}, {{160, 190}});
    m->SetTypeOperand(1);
    drag(*m, {100, 100}, {{60, 60}});
    m->SetTypeOperand(2);
    // Gestures in all three modes leave the points, the frame and the undo list untouched.
    drag(*m, {200, 100}, {{150, 80}});
    EXPECT_EQ(*listed(*m).Points, (TZybPoints{{100, 100}, {200, 100}, {200, 200}, {100, 200}}));
    EXPECT_EQ(listed(*m).Frame[2], (TZybMapPoint{200, 200}));
    EXPECT_TRUE(m->UndoRecords().empty());
}

TEST(PickInstrument, ShiftClicksCollectTheRegionSelection)
{
    auto m = shownMap();
    for (int i = 0; i < 3; ++i)
        m->Objects().push_back(rect(*m, 100 + i * 60, 100, 140 + i * 60, 140));
    std::vector<std::vector<int>> reported;
    m->OnRegion = [&](TGeovant&, const std::vector<int>& r) { reported.push_back(r); };
    for (int i = 0; i < 3; ++i)
        click(*m, {120 + i * 60, 120}, Qt::ShiftModifier);
    EXPECT_EQ(m->SelectedObjects, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(reported.back(), (std::vector<int>{0, 1, 2}));
}

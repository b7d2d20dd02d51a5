// The tools that draw shapes: polygon and line, rectangle and ellipse, Bézier
// curves. Each row plays real mouse events and names the one object it must
// leave (or none), with its kind and points.
#include "map/control/Geovant.h"

#include "map/tools/CreateInstrument.h"
#include "tests/map/tools/GestureTestUtil.h"
#include "tests/support/MapUndo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Expected result of a gesture; Kind is compared with the created object's Kind and Points with
// its whole point list.
struct Shape {
    quint8 Kind;
    TZybPoints Points;
};

// Counts OnAfterCreateObject calls and keeps their IDs in call order, so a test can require
// exactly one report, for the object that is left.
struct Watch {
    int created = 0;
    std::vector<qint32> createdIds;
};

// Replaces any earlier OnAfterCreateObject handler; the lambda keeps a reference to w, so w must
// live as long as the map may still create objects.
void watch(TGeovant& m, Watch& w)
{
    m.OnAfterCreateObject = [&w](TZYBMapObjectMem& o) {
        ++w.created;
        w.createdIds.push_back(o.ID);
    };
}

// A reference dynamic_cast throws std::bad_cast when the current instrument is not a
// TCreateInstrument, so a wrong instrument fails the test instead of being misread.
TCreateInstrument& tool(TGeovant& m)
{
    return dynamic_cast<TCreateInstrument&>(m.CurrentInstrument());
}

} // namespace

TEST(ShapeTools, GesturesMakeTheirObjects)
{
    // cancel is handed to SetCancelAction before the gesture plays; an empty result means no
    // object, no creation report and no undo record may remain.
    struct Case {
        const char* what;
        TInstrument instrument;
        tZybCancelAction cancel;
        const char* gesture;
        std::optional<Shape> result;
    };
    const TZybPoints triangle{{10, 10}, {50, 10}, {50, 60}};
    const TZybPoints box{{10, 10}, {60, 10}, {60, 40}, {10, 40}};
    // Three clicks at 10,10, 40,40 and 80,10 give seven points: each click point appears more than
    // once, the middle one three times.
    const TZybPoints curve{{10, 10}, {10, 10}, {40, 40}, {40, 40}, {40, 40}, {80, 10}, {80, 10}};
    // Each row's name states its rule. A polygon of only two fixed points is stored as cLine. A
    // right press fixes its own position, not the last move: 50,40 is replaced by 50,60. Under the
    // double-click rule a right press fixes nothing, so that row keeps only 10,10 and 50,60. A
    // rectangle ends on its second left press, or on a right press under either rule. Its four
    // corners run from the first press through 60,10 to 60,40. An ellipse stores the same four
    // corners.
    const Case cases[] = {
        {"polygon ended by a right press", iPolygon, zybRightButton, "L 10,10; M 50,10; L 50,10; M 50,60; R 50,60",
         Shape{cPolygon, triangle}},
        {"polygon ended by a double click", iPolygon, zybDblClick, "L 10,10; M 50,10; L 50,10; M 50,60; D 50,60",
         Shape{cPolygon, triangle}},
        {"a right press fixes where it is", iPolygon, zybRightButton, "L 10,10; M 50,10; L 50,10; M 50,40; R 50,60",
         Shape{cPolygon, triangle}},
        {"two points make a line", iPolygon, zybDblClick, "L 10,10; M 80,40; D 80,40",
         Shape{cLine, {{10, 10}, {80, 40}}}},
        {"two points make a line, right press", iPolygon, zybRightButton, "L 10,10; M 80,40; R 80,40",
         Shape{cLine, {{10, 10}, {80, 40}}}},
        {"line", iLine, zybRightButton, "L 10,10; M 50,10; L 50,10; M 50,60; R 50,60", Shape{cLine, triangle}},
        {"right press ignored under the double-click rule", iPolygon, zybDblClick,
         "L 10,10; M 50,10; R 50,10; M 50,60; D 50,60", Shape{cLine, {{10, 10}, {50, 60}}}},
        {"double click on the first point: nothing", iPolygon, zybDblClick, "D 10,10", std::nullopt},
        {"line of one point: nothing", iLine, zybRightButton, "L 10,10; R 10,10", std::nullopt},
        {"rectangle", iRectangle, zybRightButton, "L 10,10; M 60,40; L 60,40", Shape{cPolygon, box}},
        {"rectangle ended by a right press", iRectangle, zybDblClick, "L 10,10; M 60,40; R 60,40",
         Shape{cPolygon, box}},
        {"rectangle without size: nothing", iRectangle, zybRightButton, "L 10,10; L 10,10", std::nullopt},
        {"rectangle without height: nothing", iRectangle, zybRightButton, "L 10,10; M 60,10; L 60,10", std::nullopt},
        {"ellipse", iEllipse, zybRightButton, "L 10,10; M 60,40; L 60,40", Shape{cEllipse, box}},
        {"Bezier ended by a right press", iBezier, zybRightButton, "L 10,10; M 40,40; L 40,40; M 80,10; R 80,10",
         Shape{cBezier, curve}},
        {"Bezier ended by a double click", iBezier, zybDblClick, "L 10,10; M 40,40; L 40,40; M 80,10; D 80,10",
         Shape{cBezier, curve}},
        {"filled Bezier", iBezierFill, zybRightButton, "L 10,10; M 40,40; L 40,40; M 80,10; R 80,10",
         Shape{cBezierFill, curve}},
        {"Bezier of one point: nothing", iBezier, zybDblClick, "D 10,10", std::nullopt},
    };
    // Every row gets a fresh map and Watch, so nothing one gesture leaves can affect the next row.
    for (const Case& c : cases) {
        auto m = toolMap(c.instrument);
        m->Options.SetCancelAction(c.cancel);
        Watch w;
        watch(*m, w);
        play(*m, QString::fromLatin1(c.gesture));
        EXPECT_FALSE(tool(*m).Creating()) << c.what;
        EXPECT_FALSE(m->SelectedObject) << c.what;
        // The creation is over: the pointer moves nothing any more.
        play(*m, QStringLiteral("M 200,200; M 210,220"));
        // An abandoned creation must leave no trace at all: object, creation report and undo
        // record are all checked.
        if (!c.result) {
            EXPECT_TRUE(m->Objects().empty()) << c.what;
            EXPECT_EQ(w.created, 0) << c.what;
            EXPECT_TRUE(m->UndoRecords().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(m->Objects().size(), 1u) << c.what;
        const TZYBMapObjectMem& o = m->Objects()[0];
        EXPECT_EQ(o.Kind, c.result->Kind) << c.what;
        ASSERT_TRUE(o.Points) << c.what;
        EXPECT_EQ(*o.Points, c.result->Points) << c.what;
        // Size must agree with the point list, e.g. 3 for the triangle and 4 for the box.
        EXPECT_EQ(o.Size, qint32(c.result->Points.size())) << c.what;
        EXPECT_EQ(w.createdIds, std::vector<qint32>{o.ID}) << c.what;
        // One record of the creation, at once.
        ASSERT_EQ(m->UndoRecords().size(), 1u) << c.what;
        EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added) << c.what;
        // Indexes holds the position in Objects of the added object, here the first and only one.
        EXPECT_EQ(m->UndoRecords()[0].Indexes, std::vector<qint32>{0}) << c.what;
        // Undoing that single record must remove the object again, proving the record describes
        // the creation.
        EXPECT_TRUE(UndoLast(*m)) << c.what;
        EXPECT_TRUE(m->Objects().empty()) << c.what;
    }
}

// Mid-gesture state of a polygon: two fixed points plus the vertex that follows the pointer,
// already stored in Objects and selected.
TEST(ShapeTools, TheObjectIsInTheListWhileItIsDrawn)
{
    auto m = toolMap(iPolygon);
    int posts = 0;
    m->OnAfterPostObject = [&](TGeovant&) { ++posts; };
    play(*m, QStringLiteral("L 10,10; M 50,10; L 50,10; M 50,60"));
    ASSERT_EQ(m->Objects().size(), 1u);
    EXPECT_TRUE(tool(*m).Creating());
    EXPECT_EQ(tool(*m).CreationIndex(), 0);
    EXPECT_TRUE(m->SelectedObject);
    EXPECT_EQ(m->TypeOperand(), 1);
    EXPECT_EQ(*m->Objects()[0].Points, (TZybPoints{{10, 10}, {50, 10}, {50, 60}}));
    // Its frame and local centre follow the pointer.
    EXPECT_EQ(m->Objects()[0].Frame[2], (TSinglePoint{50, 60}));
    // CenterY is the middle of the points' y range: (10 + 60) / 2 = 35.
    EXPECT_FLOAT_EQ(m->Objects()[0].CenterY, 35);
    // Four events were played, and the post handler must have run more than three times, so the
    // drawing is posted while it changes.
    EXPECT_GT(posts, 3);
    // The back buffer shows it: its white edge where the pointer drew it.
    EXPECT_EQ(m->Picture().pixelColor(50, 35), QColor(Qt::white));
}

// SetInstrument ends a creation in progress; what remains depends on the instrument and the points
// fixed so far.
TEST(ShapeTools, ChoosingAnotherInstrumentEndsWhatStands)
{
    Watch w;
    // The vertex that followed the pointer goes; two fixed ones make a line.
    auto m = toolMap(iPolygon);
    watch(*m, w);
    play(*m, QStringLiteral("L 10,10; M 50,10; L 50,10; M 50,60"));
    m->SetInstrument(iPick);
    ASSERT_EQ(m->Objects().size(), 1u);
    EXPECT_EQ(m->Objects()[0].Kind, cLine);
    EXPECT_EQ(*m->Objects()[0].Points, (TZybPoints{{10, 10}, {50, 10}}));
    // The creation report comes only when the creation is ended, here by the instrument change.
    EXPECT_EQ(w.created, 1);
    EXPECT_FALSE(m->SelectedObject);

    // One click and a move are no shape: the object and its record go.
    for (TInstrument instrument : {iPolygon, iBezier}) {
        // A fresh map replaces the watched one; w is not attached to these maps.
        m = toolMap(instrument);
        play(*m, QStringLiteral("L 10,10; M 50,10"));
        ASSERT_EQ(m->Objects().size(), 1u);
        m->SetInstrument(iDragMap);
        EXPECT_TRUE(m->Objects().empty()) << instrument;
        EXPECT_TRUE(m->UndoRecords().empty()) << instrument;
    }

    // A rectangle stays as the pointer last drew it.
    m = toolMap(iRectangle);
    // No second press was made, yet the rectangle keeps the corner from the last move.
    play(*m, QStringLiteral("L 10,10; M 60,40"));
    m->SetInstrument(iMeasure);
    ASSERT_EQ(m->Objects().size(), 1u);
    EXPECT_EQ(*m->Objects()[0].Points, (TZybPoints{{10, 10}, {60, 10}, {60, 40}, {10, 40}}));
}

// Neither a key event nor an edit of another object may end or redirect a creation in progress.
TEST(ShapeTools, KeysAndOtherObjectsInTheBufferLeaveTheDrawingAlone)
{
    auto m = toolMap(iPolygon);
    m->Objects().push_back(rect(*m, 200, 200, 250, 250));
    play(*m, QStringLiteral("L 10,10; M 50,10; K"));
    EXPECT_TRUE(tool(*m).Creating());
    // Something else put into the edit buffer meanwhile: the drawing goes on with its own object.
    m->EditObject(0);
    play(*m, QStringLiteral("L 50,10; M 50,60; R 50,60"));
    ASSERT_EQ(m->Objects().size(), 2u);
    EXPECT_EQ(*m->Objects()[0].Points, (TZybPoints{{200, 200}, {250, 200}, {250, 250}, {200, 250}}));
    EXPECT_EQ(*m->Objects()[1].Points, (TZybPoints{{10, 10}, {50, 10}, {50, 60}}));

    // The drawn object deleted meanwhile: the drawing is over, nothing else is touched.
    play(*m, QStringLiteral("L 100,100; M 120,100"));
    ASSERT_EQ(m->Objects().size(), 3u);
    // Index 2 is the drawing just started, so this deletes the object being drawn.
    m->DeleteObject(2, true);
    play(*m, QStringLiteral("L 130,130; M 140,150"));
    // The count is back to three because the next press starts a new object at index 2, at the
    // press point 130,130.
    ASSERT_EQ(m->Objects().size(), 3u) << "a new drawing starts";
    EXPECT_EQ((*m->Objects()[2].Points)[0], (TSinglePoint{130, 130}));
}

TEST(ShapeTools, EditingOffDrawsNothing)
{
    // With mpEdit off none of the six drawing instruments may add an object for a gesture that
    // would otherwise create one.
    for (TInstrument instrument : {iPolygon, iLine, iRectangle, iEllipse, iBezier, iBezierFill}) {
        auto m = toolMap(instrument);
        m->Options.SetmpEdit(false);
        play(*m, QStringLiteral("L 10,10; M 50,10; L 50,10; M 50,60; R 50,60"));
        EXPECT_TRUE(m->Objects().empty()) << instrument;
    }
}

TEST(ShapeTools, PointsSnapOntoNearbyVertices)
{
    auto m = toolMap(iLine);
    // Point display is switched on and the map redrawn before the gesture, with the square already
    // in Objects.
    m->Options.SetShowPointsObject(true);
    m->Objects().push_back(rect(*m, 100, 100, 200, 200));
    m->NeedRedraw = true;
    m->Redraw();
    // The first point and every fixed one land on the square's corners.
    play(*m, QStringLiteral("L 103,98; M 150,150; L 198,203; M 20,20; R 20,20"));
    ASSERT_EQ(m->Objects().size(), 2u);
    // 103,98 lands on 100,100 and 198,203 on 200,200; the move to 150,150 fixes nothing, and 20,20
    // has no vertex near it so it stays as pressed.
    EXPECT_EQ(*m->Objects()[1].Points, (TZybPoints{{100, 100}, {200, 200}, {20, 20}}));
}

// The map's popup menus driven as a user drives them: a right press on an
// object opens the object menu built for it, and its items (z-order, lock,
// copy, delete, grouping, local centre, the application's merged items) and
// those of the vertex menu change the map; the type filter, the object
// categories and the buffer's note record.
#include "map/control/Geovant.h"

#include "map/tools/PickInstrument.h"
#include "tests/map/control/MapInputTestUtil.h"
#include "tests/support/MapUndo.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;
using Names = std::vector<std::string>;

// Packs red into the low byte, green into the next and blue into the third, the reverse of qRgb's
// layout. For example, rgb(0, 200, 0) is 200 << 8 = 51200. The pixel checks below still compare
// the drawn picture with qRgb of the same triple.
constexpr qint32 rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// Three overlapping squares on a shown, indexed map with editing on: 0 at
// (100, 100)-(200, 200), 1 shifted by 50, 2 by 100; ids 1, 2, 3.
std::unique_ptr<TGeovant> overlappingSquares()
{
    auto m = shownMap(100, 500, 400);
    m->Options.SetZoneScroll(0);
    m->Options.SetmpEdit(true);
    m->SetUseIndex(true);
    const qint32 colours[] = {rgb(200, 0, 0), rgb(0, 200, 0), rgb(0, 0, 200)};
    for (int i = 0; i < 3; ++i) {
        TZYBMapObjectMem o = rect(*m, 100 + 50.0f * i, 100 + 50.0f * i, 200 + 50.0f * i, 200 + 50.0f * i);
        o.ID = i + 1;
        o.Pen = {colours[i], 0, 0, 0};
        o.Brush = {colours[i], 0};
        // Each square gets its local centre from its frame before it joins the list.
        // GroupingAndTheLocalCentre expects the third square's centre to come back to 250.
        m->ReinitCentre(o);
        // List order is drawing order, so a later square covers an earlier one: 1 lies over 0 and
        // 2 over 1 where they overlap.
        m->Objects().push_back(o);
    }
    // The next id handed out is 4, which is the id the copy in LockCopyAndDelete is expected to
    // get.
    m->Data().Header.NextObjectId = 4;
    // The squares went straight into the object list, so the index is rebuilt from it. With
    // SetUseIndex on, hit tests go through it.
    m->Index().Rebuild();
    m->ComputeExtent();
    // NeedRedraw is set before each Redraw here and in pixel(), so Picture() is drawn afresh from
    // the current list.
    m->NeedRedraw = true;
    m->Redraw();
    return m;
}

// Lists every action's object name in menu order. Separators are included, because QMenu keeps
// them as actions.
Names namesOf(const QMenu* menu)
{
    Names out;
    for (const QAction* a : menu->actions())
        out.push_back(a->objectName().toStdString());
    return out;
}

// Gives the ids in list order, bottom first. Fresh from overlappingSquares this is {1, 2, 3}.
Ints ids(TGeovant& m)
{
    Ints out;
    for (const TZYBMapObjectMem& o : m.Objects())
        out.push_back(o.ID);
    return out;
}

// Chooses the named item of an open menu as a click on it would.
void choose(QMenu* menu, const char* name)
{
    // In a void helper a failed assertion just returns, so nothing is triggered and the test goes
    // on.
    ASSERT_TRUE(menu->isVisible()) << name;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String(name)) {
            // The menu is hidden before the action fires, as a real click closes it first.
            menu->hide();
            a->trigger();
            return;
        }
    // An unknown name is a non-fatal failure, so the rest of the test still runs.
    ADD_FAILURE() << "no item " << name;
}

void rightClick(TGeovant& m, QPoint p, Qt::KeyboardModifiers mods = {})
{
    // Press and release at one point with the given modifiers. The map's object menu opens on
    // this.
    QTest::mouseClick(&m, Qt::RightButton, mods, p);
}

QRgb pixel(TGeovant& m, int x, int y)
{
    // Forces a fresh draw and masks off alpha, so the result compares with qRgb(...) & 0xFFFFFF.
    m.NeedRedraw = true;
    m.Redraw();
    return m.Picture().pixel(x, y) & 0xFFFFFF;
}

} // namespace

// ---- The object menu --------------------------------------------------------------------

TEST(GeovantMenus, TheObjectMenuIsBuiltForTheObjectUnderThePointer)
{
    // These are the built-in items for one unlocked object, in order. A grouping item, when
    // offered, goes in at index 2, after the lock item and the first line.
    const Names full = {"zybMapMenuLock", "zybMapMenuLine1", "CloneObject", "DeleteObject", "zybMapMenuLine2",
                        "ToFront",        "ToBack",          "zybMapMenuLine3", "ReinitCentre1"};
    Names withGroup = full;
    withGroup.insert(withGroup.begin() + 2, "Group");
    Names withUnGroup = full;
    withUnGroup.insert(withUnGroup.begin() + 2, "UnGroup");
    struct Case {
        const char* name;
        bool locked;
        bool several;
        bool group;
        Names items;
    };
    // A group with one selection offers UnGroup, and a group with a second selection offers Group.
    // A lock leaves only the lock item, even with two selected.
    const Case cases[] = {
        {"one object", false, false, false, full},
        {"a locked object: the lock item alone", true, false, false, {"zybMapMenuLock"}},
        {"a group alone can be dissolved", false, false, true, withUnGroup},
        {"two selected can be grouped", false, true, true, withGroup},
        {"a locked object is never grouped", true, true, false, {"zybMapMenuLock"}},
    };
    for (const Case& c : cases) {
        auto m = overlappingSquares();
        // The third square becomes a group whose one child has the same extent, (200, 200)-(300,
        // 300). Its own points are dropped and Size counts the single child.
        if (c.group) {
            TZYBMapObjectMem& o = m->Objects()[2];
            o.Kind = cGroup;
            o.Children = std::make_shared<TZybMapList>(TZybMapList{rect(*m, 200, 200, 300, 300)});
            o.Points.reset();
            o.Size = 1;
        }
        m->Objects()[2].Locked = c.locked ? 1 : 0;
        // (120, 120) lies on square 0 alone, so this shift-click selects it before square 2 joins
        // the selection.
        if (c.several)
            QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {120, 120});
        QTest::mouseClick(m.get(), Qt::LeftButton, c.several ? Qt::ShiftModifier : Qt::KeyboardModifiers(), {280, 280});
        rightClick(*m, {280, 280});
        // The right click loads the object under the pointer into the buffer. (280, 280) lies only
        // on the third square, at index 2.
        ASSERT_EQ(m->BufferIndex, 2) << c.name;
        const QMenu* menu = m->ObjectMenu();
        EXPECT_TRUE(menu->isVisible()) << c.name;
        EXPECT_EQ(namesOf(menu), c.items) << c.name;
        // The first item is the lock item in every case, and its check mark mirrors the object's
        // lock.
        EXPECT_EQ(menu->actions().first()->isChecked(), c.locked) << c.name;
        // The menu opened on the press and took the release, yet the map must still have left its
        // pressed state.
        EXPECT_FALSE(m->StateMouseDown) << c.name << ": the menu took the release";
        m->ObjectMenu()->hide();
    }
}

TEST(GeovantMenus, TheApplicationsMenuIsMergedIn)
{
    auto m = overlappingSquares();
    // The application's menu holds an action, a separator and a second action: three entries.
    QMenu user;
    int asked = 0;
    QObject::connect(user.addAction(QStringLiteral("Что здесь?")), &QAction::triggered, [&] { ++asked; });
    user.addSeparator();
    user.addAction(QStringLiteral("Закладка"));
    m->PopupMenu = &user;

    rightClick(*m, {280, 280});
    Names want = namesOf(m->ObjectMenu());
    // The first nine names are the built-in ones. Then come a leading "_ZybMapPopUp" and one
    // numbered entry per user entry, separator included, for 13 in all.
    want.resize(9);
    for (const char* merged : {"_ZybMapPopUp", "_ZybMapPopUp0", "_ZybMapPopUp1", "_ZybMapPopUp2"})
        want.push_back(merged);
    EXPECT_EQ(namesOf(m->ObjectMenu()), want);
    // Index 10 holds the first user action: nine built-in items, the leading merged entry at 9,
    // then this copy carrying the user's own text.
    EXPECT_EQ(m->ObjectMenu()->actions()[10]->text(), QStringLiteral("Что здесь?"));
    // Choosing the merged copy fires the application's action, and the selection flag is cleared
    // afterwards.
    choose(m->ObjectMenu(), "_ZybMapPopUp0");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(m->SelectedObject);

    // Without the built-in menu only the application's items are left.
    m->Options.SetSystemPopUpMenu(false);
    rightClick(*m, {280, 280});
    EXPECT_EQ(namesOf(m->ObjectMenu()), (Names{"_ZybMapPopUp", "_ZybMapPopUp0", "_ZybMapPopUp1", "_ZybMapPopUp2"}));
    m->ObjectMenu()->hide();
    m->PopupMenu = nullptr;
    // With no application menu either, the menu has no items and the right click does not show it.
    rightClick(*m, {280, 280});
    EXPECT_FALSE(m->ObjectMenu()->isVisible()) << "an empty menu is not shown";
}

// ---- Z-order and the filter through the menu ---------------------------------------------

TEST(GeovantMenus, ZOrderThroughThePopupMenu)
{
    auto m = overlappingSquares();
    // Indices 0 and 2 blink. The test later checks that the blink list follows these objects when
    // they move.
    m->SetBlinkObjects(Ints{0, 2});
    // At (175, 175) squares 0 and 1 overlap, and 1 comes later in the list, so green shows.
    EXPECT_EQ(pixel(*m, 175, 175), qRgb(0, 200, 0) & 0xFFFFFFu) << "1 lies over 0";

    // The bottom square to the front: it covers the others now.
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {110, 110});
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {280, 280});
    ASSERT_EQ(m->SelectedObjects, (Ints{0, 2}));
    // (120, 120) hits square 0 only, so id 1 becomes the buffer.
    rightClick(*m, {120, 120});
    choose(m->ObjectMenu(), "ToFront");
    // Both selected squares go to the end, id 3 and then id 1. This leaves the buffer's object
    // topmost and id 2 at the bottom.
    EXPECT_EQ(ids(*m), (Ints{2, 3, 1}));
    EXPECT_EQ(m->BufferIndex, 2);
    EXPECT_EQ(m->Buffer.ID, 1);
    // Blink and selection indices are remapped to the new positions: id 1 is now at 2 and id 3 at
    // 1.
    EXPECT_EQ(m->BlinkList(), (Ints{2, 1})) << "the same objects blink";
    EXPECT_EQ(m->SelectedObjects, (Ints{2, 1}));
    ASSERT_EQ(m->UndoRecords().size(), 1u);
    EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::ToFront);
    // The record holds only the buffer's old index, 0.
    EXPECT_EQ(m->UndoRecords()[0].Indexes, (std::vector<qint32>{0}));
    // Red from id 1 now shows over green at the overlap.
    EXPECT_EQ(pixel(*m, 175, 175), qRgb(200, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(m->LocateAt(175, 175), 2) << "the hit test takes it first, through the index";
    // Both objects under the point are found: id 2 at index 0 and id 1 at index 2.
    EXPECT_EQ(m->FoundObjects, (Ints{0, 2}));

    // On the front already: nothing moves and nothing is recorded.
    rightClick(*m, {120, 120});
    choose(m->ObjectMenu(), "ToFront");
    EXPECT_EQ(ids(*m), (Ints{2, 3, 1}));
    EXPECT_EQ(m->UndoRecords().size(), 1u);

    // The top square to the back.
    rightClick(*m, {280, 280});
    ASSERT_EQ(m->Buffer.ID, 3);
    choose(m->ObjectMenu(), "ToBack");
    // Only the buffer's object moves to the start. With id 3 at the bottom, green from id 2 shows
    // at (225, 225).
    EXPECT_EQ(ids(*m), (Ints{3, 2, 1}));
    EXPECT_EQ(m->BufferIndex, 0);
    EXPECT_EQ(m->UndoRecords().back().Operation, TOperationUndo::ToBack);
    EXPECT_EQ(pixel(*m, 225, 225), qRgb(0, 200, 0) & 0xFFFFFFu);

    // Undone one after the other, the order comes back.
    EXPECT_TRUE(UndoLast(*m));
    EXPECT_EQ(ids(*m), (Ints{2, 3, 1}));
    EXPECT_TRUE(UndoLast(*m));
    EXPECT_EQ(ids(*m), (Ints{1, 2, 3}));

    // A locked object under mpLocked stays where it is.
    m->Options.SetmpLocked(true);
    m->EditObject(0);
    m->Objects()[0].Locked = 1;
    EXPECT_FALSE(m->ToFront(0));
    // ToBack with index 5, past the three objects, also returns false here.
    EXPECT_FALSE(m->ToBack(5));
    // With the buffer inactive, ToFront refuses even an unlocked object, and the order stays {1,
    // 2, 3}.
    m->BufferActive = false;
    m->Objects()[0].Locked = 0;
    EXPECT_FALSE(m->ToFront(0)) << "nothing in the edit buffer";
    EXPECT_EQ(ids(*m), (Ints{1, 2, 3}));
}

TEST(GeovantMenus, AMergedItemSwitchesALayerOff)
{
    auto m = overlappingSquares();
    // Only the third square gets type 13.
    m->Objects()[2].TypeCode = 13;
    m->Index().Rebuild(); // the record was written behind the index's back
    QMenu user;
    // The application's action hides type 13 and switches the filter on.
    QObject::connect(user.addAction(QStringLiteral("Скрыть постройки")), &QAction::triggered, [&] {
        m->SetFilterType(13, false);
        m->SetFilter(true);
    });
    m->PopupMenu = &user;
    rightClick(*m, {280, 280});
    choose(m->ObjectMenu(), "_ZybMapPopUp0");
    EXPECT_TRUE(m->Filter());
    EXPECT_FALSE(m->SelectedObject);
    // (280, 280) lies on the third square alone, so the background shows there once it is hidden.
    EXPECT_EQ(m->Picture().pixel(280, 280) & 0xFFFFFF, ToQColor(m->BackgroundColor()).rgb() & 0xFFFFFF);
    // Hidden objects are not hit. At (230, 230) squares 1 and 2 overlap, and the visible one, 1,
    // is returned.
    EXPECT_EQ(m->LocateAt(280, 280), -1);
    EXPECT_EQ(m->LocateAt(230, 230), 1);
}

TEST(GeovantMenus, FilterOfEveryTypeShowsTheWholeMap)
{
    auto m = overlappingSquares();
    const QImage unfiltered = m->Picture().copy();
    // SetFilter clears the selection flag even when it hides nothing.
    m->SelectedObject = true;
    m->SetFilter(true);
    EXPECT_FALSE(m->SelectedObject);
    // Every type is allowed by default, so filtering on changes no pixel.
    EXPECT_EQ(m->Picture(), unfiltered);
    // A type code the bit set cannot hold is never shown under the filter.
    m->Objects()[1].TypeCode = 512001;
    m->Index().Rebuild(); // the record was written behind the index's back
    m->NeedRedraw = true;
    m->Redraw();
    // (240, 160) lies on square 1 alone, so the background shows with it hidden. At (160, 160)
    // squares 0 and 1 overlap, and red from 0 is what is left.
    EXPECT_EQ(m->Picture().pixel(240, 160) & 0xFFFFFF, ToQColor(m->BackgroundColor()).rgb() & 0xFFFFFF);
    EXPECT_EQ(m->Picture().pixel(160, 160) & 0xFFFFFF, qRgb(200, 0, 0) & 0xFFFFFFu);
    m->SetFilter(false);
    // With the filter off, square 1 is drawn again despite its type code.
    EXPECT_EQ(m->Picture(), unfiltered);
}

// ---- The other object commands -------------------------------------------------------------

TEST(GeovantMenus, LockCopyAndDelete)
{
    auto m = overlappingSquares();
    MessageRecorder messages;
    rightClick(*m, {280, 280});
    // The lock item toggles. Once the square is locked, the menu offers only this item, which
    // unlocks it again.
    choose(m->ObjectMenu(), "zybMapMenuLock");
    EXPECT_EQ(m->Objects()[2].Locked, 1);
    rightClick(*m, {280, 280});
    EXPECT_EQ(namesOf(m->ObjectMenu()), Names{"zybMapMenuLock"});
    choose(m->ObjectMenu(), "zybMapMenuLock");
    EXPECT_EQ(m->Objects()[2].Locked, 0);

    // With two selected both take the inverse of the buffer's lock.
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {110, 110});
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {280, 280});
    rightClick(*m, {280, 280});
    // Both selected squares take the inverse of the buffer's lock. Square 2 was unlocked, so 0 and
    // 2 become locked while unselected 1 stays unlocked.
    choose(m->ObjectMenu(), "zybMapMenuLock");
    EXPECT_EQ(m->Objects()[0].Locked, 1);
    EXPECT_EQ(m->Objects()[1].Locked, 0);
    EXPECT_EQ(m->Objects()[2].Locked, 1);
    EXPECT_EQ(m->Buffer.Locked, 1);
    // Unlocked again so the later menus offer every item.
    for (TZYBMapObjectMem& o : m->Objects())
        o.Locked = 0;

    // A copy 15 pixels right and down, recorded as a creation.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, {280, 280});
    m->SetScale(200);
    // MapToScreen converts the map point in place, so the right click lands on the square at the
    // new scale.
    float x = 280, y = 280;
    m->MapToScreen(x, y);
    rightClick(*m, {int(x), int(y)});
    ASSERT_EQ(m->BufferIndex, 2);
    const size_t records = m->UndoRecords().size();
    choose(m->ObjectMenu(), "CloneObject");
    ASSERT_EQ(m->Objects().size(), 4u);
    // The copy is shifted 15 pixels, which is 7.5 map units at scale 200. So the first frame
    // corner (200, 200) becomes (207.5, 207.5).
    EXPECT_EQ(m->Objects()[3].Frame[0], (TZybMapPoint{207.5f, 207.5f}));
    EXPECT_EQ(m->Objects()[3].ID, 4);
    // The copy is appended at index 3 and becomes the buffer, and the selection flag is cleared.
    EXPECT_EQ(m->BufferIndex, 3);
    EXPECT_FALSE(m->SelectedObject);
    ASSERT_EQ(m->UndoRecords().size(), records + 1);
    EXPECT_EQ(m->UndoRecords().back().Operation, TOperationUndo::Added);

    // Deleted with an undo record; the square's pixels show what lies below.
    m->SetScale(100);
    m->SetXWind(0);
    m->SetYWind(0);
    rightClick(*m, {290, 290});
    ASSERT_EQ(m->Buffer.ID, 4);
    choose(m->ObjectMenu(), "DeleteObject");
    EXPECT_EQ(ids(*m), (Ints{1, 2, 3}));
    EXPECT_FALSE(m->BufferActive);
    EXPECT_EQ(m->UndoRecords().back().Operation, TOperationUndo::Deleted);
    // (305, 305) lay only on the copy, which spans 207.5 to 307.5, so the background shows once it
    // is gone.
    EXPECT_EQ(m->Picture().pixel(305, 305) & 0xFFFFFF, ToQColor(m->BackgroundColor()).rgb() & 0xFFFFFF);
    // None of the commands so far produced a message.
    EXPECT_TRUE(messages.messages.empty());

    // A copy with nothing in the buffer only says so.
    QAction clone(QStringLiteral("Копировать объект"));
    clone.setObjectName(QStringLiteral("CloneObject"));
    m->MenuCommand(clone);
    // The only effect is this one error message. The object count stays at three.
    EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral("Ошибка! Нет объекта в буфере редактирования !")});
    EXPECT_EQ(m->Objects().size(), 3u);
}

TEST(GeovantMenus, GroupingAndTheLocalCentre)
{
    auto m = overlappingSquares();
    // (110, 110) picks square 0. (180, 180) lies on 0 and 1, and this shift-click adds square 1.
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {110, 110});
    QTest::mouseClick(m.get(), Qt::LeftButton, Qt::ShiftModifier, {180, 180});
    rightClick(*m, {180, 180});
    choose(m->ObjectMenu(), "Group");
    // The two squares become one group appended after square 2, and the selection is emptied.
    ASSERT_EQ(m->Objects().size(), 2u);
    EXPECT_EQ(m->Objects()[1].Kind, cGroup);
    EXPECT_TRUE(m->SelectedObjects.empty());

    // (110, 110) now lies inside the group.
    rightClick(*m, {110, 110});
    ASSERT_EQ(m->Buffer.Kind, cGroup);
    choose(m->ObjectMenu(), "UnGroup");
    // Dissolving puts the children back at the end in their former order, so id 3 leads.
    EXPECT_EQ(ids(*m), (Ints{3, 1, 2}));

    // The local centre moved away comes back to the frame's centre.
    rightClick(*m, {280, 280});
    // The buffer's centre is moved and written back with PostObject while the menu stays open.
    m->Buffer.CenterX = 290;
    m->PostObject();
    choose(m->ObjectMenu(), "ReinitCentre1");
    // The centre returns to the middle of the frame, which spans 200 to 300.
    EXPECT_FLOAT_EQ(m->Objects()[0].CenterX, 250);
}

TEST(GeovantMenus, GraphItemsGoToTheGraph)
{
    auto m = overlappingSquares();
    std::vector<QString> asked;
    // The graph menus pass the chosen item's object name to this callback.
    m->GraphMenuCommand = [&](const QString& command) { asked.push_back(command); };
    for (QMenu* menu : {m->GraphVertexMenu(), m->GraphEdgeMenu(), m->GraphEdgePointMenu()}) {
        m->ShowMenuAt(menu, {10, 10});
        // Each menu's first item is chosen by its own object name. The expected list shows these
        // are the three delete commands.
        choose(menu, menu->actions().first()->objectName().toLatin1().constData());
    }
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("DeleteVertex"), QStringLiteral("DeleteEdge"),
                                           QStringLiteral("DeleteEdgePoint")}));
}

// ---- The vertex menu ---------------------------------------------------------------------------

TEST(GeovantMenus, VertexCommands)
{
    struct Case {
        const char* name;
        quint8 kind;
        TZybPoints points;
        int vertex;
        const char* command;
        TZybPoints after; // empty: the object is gone
    };
    const float d = 10; // 1000 / Scale
    // The curve is an anchor followed by groups of two control points and an anchor, which puts
    // the anchors at indices 0, 3 and 6.
    const TZybPoints curve{{100, 100}, {120, 80}, {140, 80}, {160, 100}, {180, 120}, {200, 120}, {220, 100}};
    // DeletePixel on a curve removes three points: 0-2 for the first anchor, 2-4 for the inner one
    // and 4-6 for the last. A two-point line or one-segment curve goes entirely. InsertPixel adds
    // a point offset by (d, d): at index 0 for vertex 0, after vertex 1 on the polygon, or as
    // three equal points before a curve's last anchor.
    const Case cases[] = {
        {"a triangle keeps two points", cPolygon, {{100, 100}, {200, 100}, {150, 200}}, 1, "DeletePixel",
         {{100, 100}, {150, 200}}},
        {"a two-point line goes", cLine, {{100, 100}, {200, 150}}, 0, "DeletePixel", {}},
        {"a curve's first vertex", cBezier, curve, 0, "DeletePixel", {{160, 100}, {180, 120}, {200, 120}, {220, 100}}},
        {"a curve's inner vertex", cBezier, curve, 3, "DeletePixel", {{100, 100}, {120, 80}, {200, 120}, {220, 100}}},
        {"a curve's last vertex", cBezier, curve, 6, "DeletePixel", {{100, 100}, {120, 80}, {140, 80}, {160, 100}}},
        {"a one-segment curve goes", cBezierFill, {{100, 100}, {120, 80}, {140, 80}, {160, 100}}, 3, "DeletePixel", {}},
        {"after the first vertex", cLine, {{100, 100}, {200, 150}}, 0, "InsertPixel",
         {{100 + d, 100 + d}, {100, 100}, {200, 150}}},
        {"at an inner vertex", cPolygon, {{100, 100}, {200, 100}, {150, 200}}, 1, "InsertPixel",
         {{100, 100}, {200, 100}, {200 + d, 100 + d}, {150, 200}}},
        {"three points on a curve", cBezier, {{100, 100}, {120, 80}, {140, 80}, {160, 100}}, 3, "InsertPixel",
         {{100, 100}, {120, 80}, {140, 80}, {160 + d, 100 + d}, {160 + d, 100 + d}, {160 + d, 100 + d}, {160, 100}}},
    };
    for (const Case& c : cases) {
        auto m = shownMap(100, 500, 400);
        m->Options.SetZoneScroll(0);
        m->Options.SetmpEdit(true);
        MessageRecorder messages;
        TZYBMapObjectMem o;
        o.Kind = c.kind;
        o.ID = 1;
        o.TypeCode = 100;
        o.Pen.Width = 4;
        o.Points = std::make_shared<TZybPoints>(c.points);
        o.Size = qint32(c.points.size());
        // The points were set directly, so the frame is computed from them before the object is
        // listed.
        m->CalcObjectFrame(o);
        m->Objects().push_back(o);
        const TZybMapPoint v = c.points[size_t(c.vertex)];
        const QPoint at(int(v.X), int(v.Y));
        // The object is put in the buffer and marked selected so that the right press reaches the
        // vertex handling.
        m->EditObject(0);
        m->SelectedObject = true;
        m->SetTypeOperand(1);
        // Only a press: the vertex menu opens on it, the command is chosen while the button is
        // held, and the release follows.
        QTest::mousePress(m.get(), Qt::RightButton, {}, at);
        // The press lands exactly on the case's vertex, so the pick instrument must report that
        // index.
        ASSERT_EQ(static_cast<TPickInstrument&>(m->CurrentInstrument()).SelectedVertex(), c.vertex) << c.name;
        choose(m->VertexMenu(), c.command);
        QTest::mouseRelease(m.get(), Qt::RightButton, {}, at);
        if (c.after.empty()) {
            EXPECT_TRUE(m->Objects().empty()) << c.name;
        } else {
            ASSERT_EQ(m->Objects().size(), 1u) << c.name;
            EXPECT_EQ(*m->Objects()[0].Points, c.after) << c.name;
            EXPECT_EQ(m->Objects()[0].Size, qint32(c.after.size())) << c.name;
        }
        EXPECT_TRUE(messages.messages.empty()) << c.name << ": no post after the object went";
        EXPECT_FALSE(m->StateMouseDown) << c.name;
    }
}

TEST(GeovantMenus, AVertexIsAlignedWithAnotherObjects)
{
    auto m = shownMap(100, 500, 400);
    m->Options.SetZoneScroll(0);
    m->Options.SetmpEdit(true);
    m->Options.SetShowPointsObject(true);
    // The second square starts 3 units past the first one's corner at (200, 200).
    m->Objects().push_back(rect(*m, 100, 100, 200, 200));
    m->Objects().push_back(rect(*m, 203, 203, 300, 300));
    // (150, 150) selects the first square.
    QTest::mouseClick(m.get(), Qt::LeftButton, {}, {150, 150});
    m->SetTypeOperand(1);
    QTest::mousePress(m.get(), Qt::RightButton, {}, {200, 200});
    choose(m->VertexMenu(), "AlignPixel");
    QTest::mouseRelease(m.get(), Qt::RightButton, {}, {200, 200});
    // Point 2 of the first square was its corner at (200, 200). Aligning moves it onto the other
    // square's corner.
    EXPECT_EQ((*m->Objects()[0].Points)[2], (TZybMapPoint{203, 203}));
}

// ---- Categories and the note record -----------------------------------------------------------

TEST(GeovantMenus, CategoriesAreListedByCode)
{
    QComboBox box;
    // This old item shows that filling replaces the contents instead of appending to them.
    box.addItem(QStringLiteral("старое"));
    int changes = 0;
    QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
    TGeovant::FillCategories(box);
    ASSERT_EQ(box.count(), 39);
    // Refilling emits no index change.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Не определен"));
    // Index 21 carries code 21 and index 22 code 100, so the codes jump there. A code in the gap,
    // such as 50, is not found.
    EXPECT_EQ(box.itemData(21).toInt(), 21);
    EXPECT_EQ(box.itemData(22).toInt(), 100);
    EXPECT_EQ(box.itemText(38), QStringLiteral("Культура и спорт"));
    // The repeated names stand for different codes.
    EXPECT_EQ(box.itemText(box.findData(12)), box.itemText(box.findData(111)));
    EXPECT_NE(box.findData(12), box.findData(111));
    EXPECT_EQ(box.itemText(box.findData(108)), QStringLiteral("Продукты"));
    EXPECT_EQ(box.findData(50), -1);
}

TEST(GeovantMenus, TheBuffersNoteRecord)
{
    auto m = hiddenMap();
    TZYBMapZametka note;
    m->Buffer.Kind = cZametka;
    m->SetZametka({10, 20, QStringLiteral("mirv-tl"), QStringLiteral("shop"), QStringLiteral("Аптека")});
    // GetZametka succeeds while the buffer is of the note kind. Once the buffer holds a square, it
    // returns false.
    ASSERT_TRUE(m->GetZametka(note));
    EXPECT_EQ(note.IconName, QStringLiteral("shop"));
    EXPECT_EQ(note.Text, QStringLiteral("Аптека"));
    m->Buffer = rect(*m, 0, 0, 10, 10);
    EXPECT_FALSE(m->GetZametka(note));
    // MakePoint simply pairs the two coordinates.
    EXPECT_EQ(TGeovant::MakePoint(1.5f, 2), (TZybMapPoint{1.5f, 2}));
}

// The edit buffer of the map control: appending, posting, deleting, cloning,
// grouping and the undo records, and the list, index, dictionaries and extent
// kept consistent through a long run of edits.
#include "map/control/Geovant.h"

#include "tests/map/MapTestUtil.h"
#include "tests/map/control/MapInputTestUtil.h"
#include "tests/support/MapUndo.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SampleMap.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Ints = std::vector<int>;

// Returns a copy with its ID replaced, so a helper-built shape can keep the id that AppendObject
// gave the buffer.
TZYBMapObjectMem withId(TZYBMapObjectMem o, qint32 id)
{
    o.ID = id;
    return o;
}

// A map of n squares in a row, posted through the buffer, ids 1..n.
std::unique_ptr<TGeovant> rowOfSquares(int n)
{
    auto m = hiddenMap();
    m->SetUseIndex(true);
    // The id counter starts at 1 so the squares get ids 1 to n. Square i spans x from 20i to 20i +
    // 10; with n = 4 the row reaches 70.
    m->Data().Header.NextObjectId = 1;
    for (int i = 0; i < n; ++i) {
        m->AppendObject();
        m->Buffer = withId(rect(*m, float(i * 20), 0, float(i * 20 + 10), 10), m->Buffer.ID);
        m->PostObject();
    }
    return m;
}

Ints ids(const TGeovant& m)
{
    Ints out;
    for (const TZYBMapObjectMem& o : m.Objects())
        out.push_back(o.ID);
    return out;
}

// The map's index against one built afresh from the same list: cell by cell,
// and for queries across the map.
std::string indexDiff(TGeovant& m)
{
    TZybMapIndex& index = m.Index();
    const TZybMapList& list = m.Objects();
    // The fresh index reads the list through reference lambdas, so it sees the list as it is when
    // asked. The third callback is left empty.
    TZybMapIndex fresh({[&list] { return int(list.size()); },
                        [&list](int i) {
                            TZybFrame f;
                            for (size_t k = 0; k < 4; ++k)
                                f.P[k] = {list[size_t(i)].Frame[k].X, list[size_t(i)].Frame[k].Y};
                            return f;
                        },
                        {}});
    // The same cell size makes column c and row r cover the same ground in both indexes.
    fresh.SetCellSize(index.CellWidth(), index.CellHeight());
    fresh.SetActive(true);
    for (int c = 0; c < index.ColumnCount(); ++c)
        for (int r = 0; r < index.RowCount(); ++r) {
            // Cell entries are sorted before comparing, so only the set of indexes in a cell
            // matters, not their order.
            std::vector<int> a = index.CellEntries(c, r), b = fresh.CellEntries(c, r);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b)
                return "cell " + std::to_string(c) + "," + std::to_string(r);
        }
    // The compact copies the redraw judges candidates by.
    if (index.Entries().size() != list.size())
        return "entries for " + std::to_string(index.Entries().size()) + " objects";
    for (size_t i = 0; i < list.size(); ++i)
        if (!(index.Entries()[i] == TZybMapRenderer::CollectEntry(list[i])))
            return "entry of " + std::to_string(i);
    // Windows of 1200 by 900 are laid 1500 apart, from 2000 before the extent to 2000 past it, so
    // empty ground outside the map is queried too. Query results are compared without sorting, so
    // their order must match as well.
    for (double x = m.MapMinX() - 2000; x < m.MapMaxX() + 2000; x += 1500)
        for (double y = m.MapMinY() - 2000; y < m.MapMaxY() + 2000; y += 1500) {
            const std::vector<int> a = index.Query(x, y, x + 1200, y + 900);
            if (a != fresh.Query(x, y, x + 1200, y + 900))
                return "query at " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

// Every object inside the extent, every address id in its dictionary.
std::string consistency(TGeovant& m)
{
    const TZybMapList& list = m.Objects();
    if (m.GetObjectCount() != int(list.size()))
        return "object count";
    for (size_t i = 0; i < list.size(); ++i) {
        const TZYBMapObjectMem& o = list[i];
        if (o.Frame[0].X < m.MapMinX() || o.Frame[0].Y < m.MapMinY() || o.Frame[2].X > m.MapMaxX() ||
            o.Frame[2].Y > m.MapMaxY())
            return "object " + std::to_string(i) + " outside the extent";
        if (o.HasAddress != (o.Address ? 1 : 0))
            return "address flag of " + std::to_string(i);
        if (o.Address) {
            if (o.Address->StreetId >= 0 && m.StreetName(o.Address->StreetId).isEmpty())
                return "street id of " + std::to_string(i);
            if (o.Address->TownId >= 0 && m.TownName(o.Address->TownId).isEmpty())
                return "town id of " + std::to_string(i);
            // A street id at or past NextStreetId would be handed out again by the next AddStreet.
            if (o.Address->StreetId >= m.Header().NextStreetId)
                return "street id beyond the next one";
        }
    }
    return indexDiff(m);
}

} // namespace

TEST(GeovantEdit, AppendObjectTakesItsKindFromTheInstrument)
{
    // Rectangle, pick and measure all give a plain polygon.
    const std::pair<TInstrument, quint8> cases[] = {
        {iPolygon, cPolygon}, {iRectangle, cPolygon}, {iLine, cLine},         {iPixel, cPixel},
        {iBezier, cBezier},   {iBezierFill, cBezierFill}, {iEllipse, cEllipse}, {iText, cText},
        {iBitmap, cBitmap},   {iZametka, cZametka},   {iPick, cPolygon},      {iMeasure, cPolygon},
    };
    auto m = hiddenMap();
    m->Objects().push_back(rect(*m, 0, 0, 10, 10));
    m->Data().Header.NextObjectId = 77;
    int appended = 0;
    m->OnAfterAppendObject = [&](TGeovant&) { ++appended; };
    for (const auto& [instrument, kind] : cases) {
        m->SetInstrument(instrument);
        // The street and the lock are set before each append to show that the append clears them.
        m->BufferStreet = QStringLiteral("ул. Мира");
        m->Buffer.Locked = 1;
        m->AppendObject();
        EXPECT_EQ(m->Buffer.Kind, kind) << int(instrument);
        // The buffer shows the counter's value, but the counter only moves when the object is
        // posted.
        EXPECT_EQ(m->Buffer.ID, 77);
        // The map holds one object, so the new buffer's index is 1, the slot past the end.
        EXPECT_EQ(m->BufferIndex, 1);
        EXPECT_EQ(m->Buffer.Locked, 0);
        EXPECT_EQ(m->Buffer.Pen, m->DefaultPen);
        EXPECT_EQ(m->Buffer.Brush, m->DefaultBrush);
        EXPECT_EQ(m->Buffer.Alpha, 255);
        EXPECT_TRUE(m->BufferStreet.isEmpty());
        EXPECT_TRUE(m->BufferActive);
    }
    EXPECT_EQ(appended, int(std::size(cases)));
    EXPECT_EQ(m->Header().NextObjectId, 77) << "taken only by the post";
}

TEST(GeovantEdit, PostingANewObjectTurnsItsAddressIntoIds)
{
    auto m = hiddenMap();
    m->SetIndexSize(100);
    m->SetUseIndex(true);
    m->Options.SetAddressUpperCase(false);
    // The object is pushed straight into the list, so the count, index and extent are brought in
    // line by hand before the post.
    m->Objects().push_back(withId(rect(*m, 1000, 1000, 1010, 1010), 1));
    m->Data().Header.ObjectCount = 1;
    m->Data().Header.NextObjectId = 5;
    m->Index().Rebuild();
    m->ComputeExtent();
    Log log;
    // The hooks log the list size: 1 before the post writes the new object, and 2 after.
    m->OnBeforePostObject = [&](TGeovant& g) { log.push_back("before " + std::to_string(g.Objects().size())); };
    m->OnAfterPostObject = [&](TGeovant& g) { log.push_back("after " + std::to_string(g.Objects().size())); };
    bool undoActive = false;
    m->OnUndoAction = [&](bool active) { undoActive = active; };

    m->SetInstrument(iLine);
    m->AppendObject();
    // The line runs from 20,30 to 60,35, so its centre is 40, 32.5.
    m->SetBufferPoint(0, 20, 30);
    m->SetBufferPoint(1, 60, 35);
    m->BufferTown = QStringLiteral(" Новоградск ");
    // Only the second street is given. The post moves it and its house into the first address
    // slot.
    m->BufferStreet1 = QStringLiteral("ул. Мира");
    m->BufferHouse1 = QStringLiteral(" 7 ");
    m->UndoArmed = true;
    m->PostObject();

    ASSERT_EQ(m->Objects().size(), 2u);
    const TZYBMapObjectMem& line = m->Objects()[1];
    EXPECT_EQ(line.ID, 5);
    EXPECT_EQ(m->Header().NextObjectId, 6);
    EXPECT_EQ(m->GetObjectCount(), 2);
    EXPECT_EQ(m->BufferIndex, 1);
    ASSERT_TRUE(line.Address);
    EXPECT_EQ(line.HasAddress, 1);
    EXPECT_EQ(m->StreetName(line.Address->StreetId), QStringLiteral("ул. Мира")) << "the second street moves up";
    EXPECT_EQ(line.Address->House.Text(), QStringLiteral("7"));
    EXPECT_EQ(line.Address->Street1Id, -1);
    EXPECT_TRUE(line.Address->House1.Text().isEmpty());
    EXPECT_EQ(m->TownName(line.Address->TownId), QStringLiteral("Новоградск"));
    EXPECT_EQ(TZybMapPoint(line.CenterX, line.CenterY), (TZybMapPoint{40, 32.5f}));
    EXPECT_EQ(m->MapMinX(), 20);
    EXPECT_EQ(m->MapMaxX(), 1010);
    EXPECT_EQ(m->Index().Query(20, 30, 21, 31), Ints({1}));
    ASSERT_EQ(m->UndoRecords().size(), 1u);
    EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added);
    EXPECT_EQ(m->UndoRecords()[0].Indexes, std::vector<qint32>{1});
    EXPECT_TRUE(undoActive);
    EXPECT_FALSE(m->UndoArmed);
    EXPECT_EQ(log, (Log{"before 1", "after 2"}));

    // Posted again it replaces itself; blank address texts drop the address.
    m->BufferTown = QStringLiteral("  ");
    m->BufferStreet.clear();
    m->BufferStreet1 = QStringLiteral("\t");
    // The buffer is moved 2000 to the right, so the line spans 2020 to 2060 and the extent's
    // MapMaxX follows it.
    m->MoveObject(m->Buffer, 2000, 0);
    // BufferIndex still points at the object posted above, so this post replaces it instead of
    // appending.
    m->PostObject();
    EXPECT_EQ(m->Objects().size(), 2u);
    EXPECT_FALSE(m->Objects()[1].Address);
    EXPECT_EQ(m->Objects()[1].HasAddress, 0);
    EXPECT_TRUE(m->Index().Query(20, 30, 21, 31).empty()) << "the index follows the move";
    EXPECT_EQ(m->Index().Query(2020, 30, 2021, 31), Ints({1}));
    EXPECT_EQ(m->MapMaxX(), 2060);
    EXPECT_EQ(m->UndoRecords().size(), 1u) << "not armed again";
}

TEST(GeovantEdit, PostsThatWriteNothing)
{
    // The recorder captures the message boxes so that their texts and icons can be checked.
    MessageRecorder messages;
    auto m = hiddenMap();
    m->Objects().push_back(rect(*m, 100, 100, 110, 110));
    m->ComputeExtent();
    int before = 0, after = 0;
    m->OnBeforePostObject = [&](TGeovant&) { ++before; };
    m->OnAfterPostObject = [&](TGeovant&) { ++after; };

    // No object in the buffer: the error box and nothing else.
    m->PostObject();
    // PostObject and CloneObject each show their own error text.
    m->CloneObject(15, 15);
    EXPECT_EQ(messages.texts(), (std::vector<QString>{QStringLiteral("Ошибка ! Нет объекта в буфере редактирования !"),
                                                      QStringLiteral("Ошибка! Нет объекта в буфере редактирования !")}));
    EXPECT_EQ(messages.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(before + after, 0);

    // An index that is not in the list leaves the buffer empty, so that the
    // previous object's record is never written there.
    m->EditObject(0);
    m->EditObject(-1);
    m->PostObject();
    EXPECT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(m->Objects().size(), 1u);

    // A text without text and an object without shape are not written, and
    // the extent does not take in the origin of their empty frames.
    m->SetInstrument(iText);
    m->AppendObject();
    // The frame is empty and the text is null.
    m->SetBufferText({50, 50, 0, 0, 10, QString()});
    m->PostObject();
    m->SetInstrument(iPolygon);
    m->AppendObject();
    m->PostObject();
    // The hooks still fire for these two posts, unlike the post with no buffer above, but nothing
    // is written.
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(m->Objects().size(), 1u);
    EXPECT_EQ(m->MapMinX(), 100);
    EXPECT_EQ(m->MapMinY(), 100);
}

TEST(GeovantEdit, DeleteObject)
{
    auto m = rowOfSquares(4);
    // With mpLocked on, the locked object 1 cannot be deleted.
    m->Options.SetmpLocked(true);
    m->Objects()[1].Locked = 1;
    Log log;
    m->OnBeforeDelete = [&](const TZYBMapObjectMem& o) { log.push_back("before " + std::to_string(o.ID)); };
    // The after-delete hook still receives the removed object with its four points.
    m->OnAfterDelete = [&](const TZYBMapObjectMem& o) {
        log.push_back("after " + std::to_string(o.ID) + " with " + std::to_string(o.Points ? o.Points->size() : 0));
    };
    m->EditObject(3);
    m->SelectedObject = true;
    m->SelectedObjects = {3};
    m->DeleteObject(1, true); // locked
    // Indexes 4 and -1 lie outside the list and are ignored.
    m->DeleteObject(4, true);
    m->DeleteObject(-1, true);
    EXPECT_EQ(ids(*m), (Ints{1, 2, 3, 4}));
    EXPECT_TRUE(log.empty());

    // The second argument false skips recalculating the extent. The buffer held the deleted index,
    // so it is moved to the new last index and made inactive, and the selection is cleared.
    m->DeleteObject(3, false);
    EXPECT_EQ(ids(*m), (Ints{1, 2, 3}));
    EXPECT_EQ(m->BufferIndex, 2) << "the new last index";
    EXPECT_FALSE(m->BufferActive);
    EXPECT_FALSE(m->SelectedObject);
    EXPECT_TRUE(m->SelectedObjects.empty());
    EXPECT_EQ(m->MapMaxX(), 70) << "kept without recalculation";
    // With recalculation, the two squares left (20..30 and 40..50) give the extent 20 to 50.
    m->DeleteObject(0, true);
    EXPECT_EQ(ids(*m), (Ints{2, 3}));
    EXPECT_EQ(m->MapMinX(), 20);
    EXPECT_EQ(m->MapMaxX(), 50);
    EXPECT_EQ(m->GetObjectCount(), 2);
    EXPECT_TRUE(m->UndoRecords().empty()) << "deleting pushes no record";
    EXPECT_EQ(log, (Log{"before 4", "after 4 with 4", "before 1", "after 1 with 4"}));
    EXPECT_EQ(consistency(*m), "");
}

TEST(GeovantEdit, CloneGivesTheCopyAndItsChildrenNewIds)
{
    auto m = hiddenMap();
    // At scale 200 one map unit is two pixels, so a 15 pixel offset moves the copy by 7.5 units.
    m->SetScale(200);
    m->Data().Header.NextObjectId = 500;
    m->Streets().Add(QStringLiteral("пр. Победы"), 0);
    TZYBMapObjectMem group;
    group.ID = 10;
    group.Kind = cGroup;
    group.Children = std::make_shared<TZybMapList>(
        TZybMapList{withId(rect(*m, 0, 0, 10, 10), 11), withId(rect(*m, 20, 0, 30, 10), 12)});
    group.Size = 2;
    group.HasAddress = 1;
    group.Address = std::make_shared<TZybMapAddress>();
    group.Address->StreetId = 0;
    group.Address->House = TZybShortString<12>::FromText(QStringLiteral("3"));
    // The group's frame is computed from its children before the group goes into the list.
    m->CalcObjectFrame(group);
    m->Objects().push_back(group);
    m->EditObject(0);
    m->UndoArmed = true;
    m->CloneObject(15, 15);

    ASSERT_EQ(m->Objects().size(), 2u);
    const TZYBMapObjectMem& copy = m->Objects()[1];
    EXPECT_EQ(copy.ID, 500);
    ASSERT_EQ(copy.Children->size(), 2u);
    EXPECT_EQ((*copy.Children)[0].ID, 501);
    EXPECT_EQ((*copy.Children)[1].ID, 502);
    // The counter must pass the children's new ids too, so that no later object reuses one.
    EXPECT_GE(m->Header().NextObjectId, 503) << "no later object takes a child's id";
    EXPECT_EQ((*(*copy.Children)[0].Points)[0], (TZybMapPoint{7.5f, 7.5f})) << "15 pixels at scale 200";
    EXPECT_EQ((*(*m->Objects()[0].Children)[0].Points)[0], (TZybMapPoint{0, 0})) << "the original stays";
    EXPECT_NE(copy.Children, m->Objects()[0].Children);
    // The buffer's address texts are filled back from the street dictionary for the copy.
    EXPECT_EQ(m->BufferStreet, QStringLiteral("пр. Победы"));
    EXPECT_EQ(m->BufferHouse, QStringLiteral("3"));
    EXPECT_EQ(copy.Address->StreetId, 0);
    EXPECT_EQ(m->BufferIndex, 1);
    ASSERT_EQ(m->UndoRecords().size(), 1u);
    EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Added);
}

TEST(GeovantEdit, GroupTakesTheUnlockedObjectsInListOrder)
{
    auto m = rowOfSquares(10);
    m->Options.SetmpLocked(true);
    m->Objects()[9].Locked = 1;
    // Index 9 is locked and left out. Index 2 (id 3) and index 5 (id 6) are grouped in list order,
    // not in the given order. The group is appended with the next id, 11.
    const int group[] = {5, 2, 9};
    m->Group(group);
    EXPECT_EQ(ids(*m), (Ints{1, 2, 4, 5, 7, 8, 9, 10, 11}));
    const TZYBMapObjectMem& g = m->Objects().back();
    EXPECT_EQ(g.Kind, cGroup);
    EXPECT_EQ(g.Size, 2);
    ASSERT_EQ(g.Children->size(), 2u);
    EXPECT_EQ((*g.Children)[0].ID, 3);
    EXPECT_EQ((*g.Children)[1].ID, 6);
    EXPECT_TRUE((*g.Children)[0].Points) << "the blocks went over to the children";
    // The group's frame joins square 2 (40..50) and square 5 (100..110).
    EXPECT_EQ(g.Frame[0], (TZybMapPoint{40, 0}));
    EXPECT_EQ(g.Frame[2], (TZybMapPoint{110, 10}));
    EXPECT_FALSE(m->BufferActive);
    ASSERT_EQ(m->UndoRecords().size(), 1u);
    EXPECT_EQ(m->UndoRecords()[0].Operation, TOperationUndo::Grouped);
    // The record lists the indexes ascending, including the locked 9.
    EXPECT_EQ(m->UndoRecords()[0].Indexes, (std::vector<qint32>{2, 5, 9}));
    EXPECT_EQ(consistency(*m), "");

    // Repeated and invalid indexes count once or not at all.
    const int repeated[] = {1, 1, -4, 70};
    m->Group(repeated);
    EXPECT_EQ(m->Objects().size(), 9u);
    // The repeated 1 counts once, so ids 1 and 2 form a group of two with id 12.
    const int twice[] = {1, 0, 1};
    m->Group(twice);
    EXPECT_EQ(ids(*m), (Ints{4, 5, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(m->Objects().back().Children->size(), 2u);
    EXPECT_EQ(consistency(*m), "");

    // Dissolved again, the children come back at the end.
    m->EditObject(int(m->Objects().size()) - 1);
    // The group at the end is removed and its two children are appended after the other objects.
    m->UnGroup();
    EXPECT_EQ(ids(*m), (Ints{4, 5, 7, 8, 9, 10, 11, 1, 2}));
    EXPECT_TRUE(m->Objects().back().Points);
    EXPECT_EQ(m->UndoRecords().back().Operation, TOperationUndo::Ungrouped);
    EXPECT_EQ(m->UndoRecords().back().Indexes, (std::vector<qint32>{7, 8, 9}));
    EXPECT_EQ(consistency(*m), "");
    // Only a group, and only while it is in the buffer.
    m->UnGroup();
    m->EditObject(0);
    m->UnGroup();
    EXPECT_EQ(m->Objects().size(), 9u);
}

// "Locked" is read as the object record defines it: an object is locked
// against changes only while the option mpLocked is on. So the group of 5, 2
// and 9 with 9 locked holds two objects with mpLocked on (as the test above),
// and all three with the defaults, where mpLocked is off; a locked group comes
// apart only while mpLocked is off.
TEST(GeovantEdit, TheLockCountsInGroupingOnlyWhileLockedObjectsAreKept)
{
    for (const bool keepLocked : {false, true}) {
        auto m = rowOfSquares(10);
        m->Options.SetmpLocked(keepLocked);
        m->Objects()[9].Locked = 1;
        const int group[] = {5, 2, 9};
        m->Group(group);
        ASSERT_EQ(m->Objects().back().Kind, cGroup) << keepLocked;
        EXPECT_EQ(m->Objects().back().Children->size(), keepLocked ? 2u : 3u) << keepLocked;
        // Three members leave 10 − 3 + 1 = 8 objects, and two leave 9.
        EXPECT_EQ(m->Objects().size(), keepLocked ? 9u : 8u) << keepLocked;

        // The group itself is locked. It comes apart only when mpLocked is off.
        m->Objects().back().Locked = 1;
        m->EditObject(int(m->Objects().size()) - 1);
        m->UnGroup();
        EXPECT_EQ(m->Objects().back().Kind == cGroup, keepLocked) << keepLocked;
        EXPECT_EQ(consistency(*m), "");
    }
}

TEST(GeovantEdit, UndoRecordsAreTrimmedToTheLevels)
{
    auto m = rowOfSquares(3);
    std::vector<bool> actions;
    m->OnUndoAction = [&](bool active) { actions.push_back(active); };
    // Two levels: a third record pushes out the oldest.
    m->Options.SetUndoLevels(2);
    m->PushUndo(0, TOperationUndo::Changed); // not armed
    EXPECT_TRUE(m->UndoRecords().empty());
    for (int i : {0, 1, 2}) {
        m->UndoArmed = true;
        // Each armed push stores one record and disarms.
        m->PushUndo(i, TOperationUndo::Changed);
        EXPECT_FALSE(m->UndoArmed);
    }
    ASSERT_EQ(m->UndoRecords().size(), 2u);
    EXPECT_EQ(m->UndoRecords()[0].Objects[0].ID, 2) << "the oldest went";
    EXPECT_EQ(m->UndoRecords()[1].Objects[0].ID, 3);
    m->UndoArmed = true;
    m->PushUndo(3, TOperationUndo::Changed); // not in the list: still armed
    EXPECT_TRUE(m->UndoArmed);
    const int some[] = {2, 7, 0};
    // The disarm is still pending here, so this push stores a record. Index 7 is out of range and
    // dropped; 2 and 0 keep their given order.
    m->PushUndoList(some, TOperationUndo::Deleted);
    EXPECT_EQ(m->UndoRecords().back().Indexes, (std::vector<qint32>{2, 0}));
    // At zero levels the armed push clears all records, which fires OnUndoAction with false.
    m->Options.SetUndoLevels(0);
    m->UndoArmed = true;
    m->PushUndo(1, TOperationUndo::Changed);
    EXPECT_TRUE(m->UndoRecords().empty());
    // The first four true values are the three object pushes and the list push.
    EXPECT_EQ(actions, (std::vector<bool>{true, true, true, true, false}));
}

TEST(GeovantEdit, EditsKeepTheMapConsistentAndUndoGivesItBack)
{
    auto m = hiddenMap(800, 600);
    m->SetUseIndex(true);
    m->SetIndexSize(500);
    m->LoadFromStream(WriteMapStream(MakeSampleMap({.Objects = 600, .Seed = 3}), 14));
    m->Options.SetUndoLevels(100000);
    // Each object is copied whole, so the final comparison reads objects the edits never touched.
    const TZybMapList original = [&] {
        TZybMapList copy;
        for (const TZYBMapObjectMem& o : m->Objects()) {
            TZYBMapObjectMem c;
            CopyObjectWhole(o, c);
            copy.push_back(std::move(c));
        }
        return copy;
    }();
    ASSERT_EQ(consistency(*m), "");

    // A fixed seed makes the 300 steps the same on every run, so a step number in a failure can be
    // reproduced.
    std::mt19937 rng(11);
    // Each pick uses the current list size, which changes as objects are added, deleted and
    // grouped.
    const auto pick = [&]() { return int(rng() % m->Objects().size()); };
    // The empty street lets a step remove an object's street.
    const QString streets[] = {QStringLiteral("ул. Садовая"), QStringLiteral("пер. Тихий"), QString()};
    int groups = 0, ungroups = 0;
    for (int step = 0; step < 300; ++step) {
        const int what = int(rng() % 8);
        const int i = pick();
        if (what == 0) { // move and post
            m->EditObject(i);
            m->UndoArmed = true;
            m->PushUndo(i, TOperationUndo::Changed);
            m->MoveObject(m->Buffer, float(int(rng() % 4000) - 2000), float(int(rng() % 4000) - 2000));
            m->PostObject();
        } else if (what == 1) { // a new address
            m->EditObject(i);
            m->UndoArmed = true;
            m->PushUndo(i, TOperationUndo::Changed);
            m->BufferStreet = streets[rng() % 3];
            m->BufferHouse = QString::number(rng() % 90);
            m->PostObject();
        } else if (what == 2) { // a vertex more, or one less
            m->EditObject(i);
            m->UndoArmed = true;
            m->PushUndo(i, TOperationUndo::Changed);
            if (rng() % 2)
                m->InsertBufferPoint(1, m->Buffer.Frame[0].X - 300, m->Buffer.Frame[0].Y - 300);
            else
                m->DeleteBufferPoint(0);
            m->PostObject();
        } else if (what == 3) { // deleted
            m->UndoArmed = true;
            m->PushUndo(i, TOperationUndo::Deleted);
            // A delete without recalculation leaves a wider extent. The check only asks that
            // objects lie inside it, so that passes.
            m->DeleteObject(i, rng() % 2 == 0);
        } else if (what == 4) { // a new square
            m->SetInstrument(iRectangle);
            m->AppendObject();
            const float x = float(int(rng() % 20000)), y = float(int(rng() % 20000));
            for (const TZybMapPoint& p : {TZybMapPoint{x, y}, TZybMapPoint{x + 50, y}, TZybMapPoint{x + 50, y + 50}})
                m->SetBufferPoint(9, p.X, p.Y);
            m->BufferStreet = streets[rng() % 3];
            m->UndoArmed = true;
            m->PostObject();
        } else if (what == 5) { // cloned
            m->EditObject(i);
            m->UndoArmed = true;
            m->CloneObject(int(rng() % 40), int(rng() % 40));
        } else if (what == 6) { // grouped
            // Members may repeat or be locked. The group is counted only when an undo record was
            // added.
            const int members[] = {i, pick(), pick()};
            const size_t before = m->UndoRecords().size();
            m->Group(members);
            groups += m->UndoRecords().size() > before;
        } else { // the last group dissolved
            // The scan runs from the end to dissolve the newest group in the list.
            for (int g = int(m->Objects().size()) - 1; g >= 0; --g)
                if (m->Objects()[size_t(g)].Kind == cGroup) {
                    m->EditObject(g);
                    m->UnGroup();
                    ++ungroups;
                    break;
                }
        }
        ASSERT_EQ(consistency(*m), "") << "after step " << step << " (" << what << ")";
    }
    // These checks make sure the random run actually built and dissolved groups.
    EXPECT_GT(groups, 10);
    EXPECT_GT(ungroups, 10);

    // Undone from the newest record down, the map is the one that was loaded.
    int undone = 0;
    while (!m->UndoRecords().empty()) {
        // The record is copied before UndoLast changes the list, so the failure message can still
        // name it.
        const TOperationUndo r = m->UndoRecords().back();
        ASSERT_TRUE(UndoLast(*m)) << "record " << undone << " operation " << r.Operation << " at "
                                  << (r.Indexes.empty() ? -1 : r.Indexes[0]);
        ++undone;
    }
    // More than 250 of the 300 steps must have left a record.
    EXPECT_GT(undone, 250);
    ASSERT_EQ(m->Objects().size(), original.size());
    for (size_t k = 0; k < original.size(); ++k)
        ASSERT_EQ(objectDiff(m->Objects()[k], original[k]), "") << "object " << k;
    EXPECT_EQ(consistency(*m), "");
}

TEST(GeovantEdit, AnUndoRecordOfAnObjectThatMovedIsRefused)
{
    auto m = rowOfSquares(3);
    m->EditObject(1);
    m->UndoArmed = true;
    m->PushUndo(1, TOperationUndo::Changed);
    // Index 1 (id 2) moves from x 20 to x 520.
    m->MoveObject(m->Buffer, 500, 0);
    m->PostObject();
    // Deleting index 0 shifts id 2 to index 0 and id 3 to index 1.
    m->DeleteObject(0, true);
    // Index 1 now holds another object: the record is not applied to it.
    EXPECT_FALSE(UndoLast(*m));
    EXPECT_EQ(ids(*m), (Ints{2, 3}));
    EXPECT_EQ((*m->Objects()[0].Points)[0], (TZybMapPoint{520, 0}));
}

TEST(GeovantEdit, RedrawObjectRedrawsOnlyItsRectangle)
{
    auto m = hiddenMap();
    m->SetBackgroundColor(clWhite);
    m->Objects().push_back(rect(*m, 10, 10, 50, 50));
    m->Objects().push_back(rect(*m, 200, 10, 240, 50));
    for (TZYBMapObjectMem& o : m->Objects()) {
        // Both squares are filled and outlined in red and drawn once. The colour read back is
        // kept, so the test does not depend on how red is stored.
        o.Brush = {clRed, 0};
        o.Pen.Color = clRed;
    }
    m->NeedRedraw = true;
    m->Redraw();
    const QRgb red = m->Picture().pixel(30, 30);
    // The colour is changed without a redraw, so the picture keeps red until an object is redrawn.
    for (TZYBMapObjectMem& o : m->Objects())
        o.Brush.Color = clBlue;
    // Index -1 and index 2 lie outside the list, so these calls redraw nothing.
    m->RedrawObject(-1);
    m->RedrawObject(2);
    EXPECT_EQ(m->Picture().pixel(30, 30), red);
    m->RedrawObject(0);
    EXPECT_NE(m->Picture().pixel(30, 30), red);
    EXPECT_EQ(m->Picture().pixel(220, 30), red) << "the other object is not redrawn";
}

TEST(GeovantEdit, ALinkedMapPostsIntoItsMastersList)
{
    auto master = rowOfSquares(2);
    auto view = hiddenMap();
    view->SetMainGeovant(master.get());
    // The view posts into the master's list and takes the master's counter, so its object gets id
    // 3 and the master's next object gets id 4.
    view->AppendObject();
    view->Buffer = withId(rect(*view, 5000, 5000, 5010, 5010), view->Buffer.ID);
    view->PostObject();
    master->AppendObject();
    master->Buffer = withId(rect(*master, 9000, 5000, 9010, 5010), master->Buffer.ID);
    master->PostObject();
    EXPECT_EQ(ids(*master), (Ints{1, 2, 3, 4})) << "one counter for one list";
    EXPECT_EQ(master->GetObjectCount(), 4);
    EXPECT_EQ(master->MapMaxX(), 9010);
    // The view's square is index 2 in the master's list, and the master's index holds it.
    EXPECT_EQ(master->Index().Query(5000, 5000, 5001, 5001), Ints({2}));
    EXPECT_EQ(consistency(*master), "");
}

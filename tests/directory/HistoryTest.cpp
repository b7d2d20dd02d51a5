/*
 * Exercises THistory, a ring of ten snapshots of a base's result list and caption. Push stores the
 * current list in a new slot. Back and Next move Cur and copy a stored list back into the base.
 * Top marks the newest slot, and both Top and Cur are -1 before any push. showList and shown tell
 * lists apart by the id of their single organisation.
 */
#include "directory/Base.h"
#include "directory/History.h"

#include <gtest/gtest.h>

namespace {

// A result list of one organisation whose id names the list.
void showList(TBase& base, int n)
{
    auto m = std::make_shared<TMain>();
    m->Id = n;
    base.Results = {MakeResult(m)};
    base.ResultCaption = QStringLiteral("Список %1").arg(n);
}

// Gives -1 for an empty list, so an empty base is told apart from every list here, whose ids start
// at 1.
int shown(const TBase& base) { return base.Results.empty() ? -1 : base.Results.front()->Main->Id; }

TEST(History, FirstPushStartsAtZero)
{
    THistory h;
    TBase base;
    EXPECT_FALSE(h.Back(base));
    EXPECT_FALSE(h.Next(base));
    showList(base, 1);
    h.Push(base);
    EXPECT_EQ(h.Top, 0);
    EXPECT_EQ(h.Cur, 0);
    EXPECT_FALSE(h.Next(base));
    EXPECT_FALSE(h.Back(base));
}

TEST(History, RingKeepsTheLastTen)
{
    THistory h;
    TBase base;
    for (int n = 1; n <= 13; ++n) {
        showList(base, n);
        h.Push(base);
    }
    // Thirteen pushes into ten slots keep lists 4 to 13, with the newest in slot 9, so nine steps
    // back reach list 4.
    EXPECT_EQ(h.Top, 9);
    EXPECT_EQ(h.Cur, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(h.Back(base));
    EXPECT_EQ(shown(base), 4); // lists 1..3 dropped
    EXPECT_EQ(base.ResultCaption, QStringLiteral("Список 4"));
    EXPECT_FALSE(h.Back(base));
    EXPECT_TRUE(h.Next(base));
    EXPECT_EQ(shown(base), 5);
}

TEST(History, PushAfterStepsBackDropsTheNewer)
{
    THistory h;
    TBase base;
    for (int n = 1; n <= 11; ++n) {
        showList(base, n);
        h.Push(base);
    }
    // Eleven pushes leave lists 2 to 11 in slots 0 to 9; two steps back put Cur on slot 7, which
    // holds list 9.
    ASSERT_TRUE(h.Back(base));
    ASSERT_TRUE(h.Back(base));
    EXPECT_EQ(shown(base), 9);
    showList(base, 100);
    h.Push(base);
    // The new list takes slot 8, right after list 9, and becomes the top; slot 9, which held list
    // 11, is emptied, so Next has nowhere to go.
    EXPECT_EQ(h.Top, 8);
    EXPECT_EQ(h.Cur, 8);
    EXPECT_TRUE(h.Items[9].Results.empty());
    EXPECT_FALSE(h.Next(base));
    ASSERT_TRUE(h.Back(base));
    EXPECT_EQ(shown(base), 9);
    ASSERT_TRUE(h.Next(base));
    EXPECT_EQ(shown(base), 100);
}

TEST(History, SuppressedPushStoresNothing)
{
    THistory h;
    TBase base;
    showList(base, 1);
    h.Suppress = true;
    h.Push(base);
    EXPECT_EQ(h.Top, -1);
    EXPECT_EQ(h.Cur, -1);
}

TEST(History, SnapshotsShareTheOrganisations)
{
    THistory h;
    TBase base;
    showList(base, 1);
    h.Push(base);
    // This weak pointer outlives the next showList only because the stored snapshot shares the
    // same TResult object.
    std::weak_ptr<TResult> first = base.Results.front();
    showList(base, 2);
    h.Push(base);
    // A card opened and details loaded in a stored list show when it comes back.
    ASSERT_FALSE(first.expired());
    first.lock()->Expanded = true;
    first.lock()->Main->Comment = QStringLiteral("позвонить");
    ASSERT_TRUE(h.Back(base));
    EXPECT_TRUE(base.Results.front()->Expanded);
    EXPECT_EQ(base.Results.front()->Main->Comment, QStringLiteral("позвонить"));
    EXPECT_EQ(base.Results.front().get(), first.lock().get());
}

} // namespace

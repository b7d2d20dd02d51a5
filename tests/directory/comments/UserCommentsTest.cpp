// The comment store over a user.db made as the program makes it.
#include "directory/Base.h"
#include "directory/UserDatabase.h"
#include "directory/comments/UserComments.h"
#include "platform/Db.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class UserComments : public ::testing::Test {
protected:
    // EnsureUserDatabase creates user.db in the temporary folder, which is then opened read-write.
    // The base holds a single result whose main record has id 77.
    void SetUp() override
    {
        ASSERT_TRUE(EnsureUserDatabase(folder.path()));
        user.open(QDir(folder.path()).filePath(QStringLiteral("user.db")), platform::DbMode::ReadWrite);
        auto m = std::make_shared<TMain>();
        m->Id = 77;
        base.Results = {MakeResult(m)};
    }
    // The main record of the only result, the card the comment calls act on.
    TMain& card() { return *base.Results.front()->Main; }

    QTemporaryDir folder;
    platform::DbConnection user;
    TBase base;
};

// An emptied table and a dropped table both leave the previously loaded ids in place, rather than
// clearing them.
TEST_F(UserComments, CommentedIdsComeFromTheTableAndStayWhenItIsEmpty)
{
    platform::DbDataset scratch(&user);
    // Clears any rows the created database holds, so only the test's own id is read.
    user.exec(QStringLiteral("DELETE FROM additional"));
    user.exec(QStringLiteral("INSERT INTO additional (id_main, comment) VALUES (10201, 'Тестовый комментарий.')"));
    LoadCommentedIds(base, scratch);
    EXPECT_EQ(base.CommentedIds, std::vector<int>{10201});
    user.exec(QStringLiteral("DELETE FROM additional"));
    LoadCommentedIds(base, scratch);
    EXPECT_EQ(base.CommentedIds, std::vector<int>{10201});
    user.execScript(QStringLiteral("DROP TABLE additional;"));
    LoadCommentedIds(base, scratch);
    EXPECT_EQ(base.CommentedIds, std::vector<int>{10201});
}

// The card is flagged as commented but its Comment was never loaded. ChangeComment must therefore
// hand the callback the text stored in user.db. Returning that text unchanged keeps both the
// stored row and the flag.
TEST_F(UserComments, ChangingACardWithoutItsDetailsStartsFromTheStoredText)
{
    user.exec(QStringLiteral("INSERT INTO additional (id_main, comment) VALUES (77, 'Звонить после обеда')"));
    card().Commented = true; // flagged by the list, its details never read
    QString shown;
    EXPECT_TRUE(ChangeComment(base, user, 77, [&](const QString& text) {
        shown = text;
        return std::optional<QString>(text);
    }));
    EXPECT_EQ(shown, QStringLiteral("Звонить после обеда"));
    EXPECT_EQ(StoredComment(user, 77), QStringLiteral("Звонить после обеда"));
    EXPECT_TRUE(card().Commented);
}

TEST_F(UserComments, AddingToAnOrganisationWithARowKeepsTheStoredText)
{
    user.exec(QStringLiteral("INSERT INTO additional (id_main, comment) VALUES (77, 'старый')"));
    // A row already exists for 77, so AddComment returns false and leaves the stored text alone,
    // yet the card's Comment takes the new text.
    EXPECT_FALSE(AddComment(base, user, 77, [](const QString&) { return std::optional<QString>(QStringLiteral("новый")); }));
    EXPECT_EQ(StoredComment(user, 77), QStringLiteral("старый"));
    EXPECT_EQ(card().Comment, QStringLiteral("новый"));
    // Not among the results: nothing asked, nothing written.
    bool asked = false;
    EXPECT_FALSE(AddComment(base, user, 78, [&](const QString&) {
        asked = true;
        return std::optional<QString>(QStringLiteral("x"));
    }));
    EXPECT_FALSE(asked);
    // StoredComment gives an empty optional when no row exists for the id.
    EXPECT_FALSE(StoredComment(user, 78));
}

} // namespace

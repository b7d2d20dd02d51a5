// Map bookmarks on a generated sample city: adding, renaming and deleting one
// through the real input and question boxes, read back after the city opened
// anew, and a click on a line that takes the map there.
#include "directory/DataModule.h"
#include "directory/bookmarks/MapBookmarks.h"
#include "map/control/Geovant.h"
#include "directory/ErrorMessages.h"
#include "platform/Db.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

class Bookmarks : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        name = region->cities[1].name;
        town = &openCity(name);
        tab = window->MapBookmarks.get();
        tab->Today = [] { return QDate(2026, 3, 5); };
        tab->Locale = QLocale(QLocale::Russian, QLocale::Russia);
    }
    // The next input box gets `text` and OK (or Cancel); what it started with is
    // kept. `before` runs first, `then` after the answer (to answer a box that follows).
    void typeInto(std::optional<QString> text, std::function<void()> before = {}, std::function<void()> then = {})
    {
        whenShown([] { return qobject_cast<QInputDialog*>(QApplication::activeModalWidget()); },
                  [=, this](QWidget& shown) {
                      auto& box = static_cast<QInputDialog&>(shown);
                      if (before)
                          before();
                      boxTitle = box.windowTitle();
                      boxPrompt = box.labelText();
                      boxStart = box.textValue();
                      if (!text)
                          box.reject();
                      else {
                          box.setTextValue(*text);
                          box.accept();
                      }
                      if (then)
                          then();
                  });
    }
    void answerQuestion(QMessageBox::StandardButton button)
    {
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            boxTitle = box->windowTitle();
            boxPrompt = box->text();
            box->button(button)->click();
        });
    }
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < tab->lbMapBookmark->count(); ++i)
            out << tab->lbMapBookmark->item(i)->text();
        return out;
    }
    void select(int row)
    {
        tab->lbMapBookmark->setCurrentRow(row);
        tab->lbMapBookmark->item(row)->setSelected(true);
    }
    void reopen()
    {
        dm.World.CloseTownTab(window->PageIndex(town->TabSheet));
        town = &openCity(name);
    }

    QString name;
    TTown* town = nullptr;
    TBookmarksTab* tab = nullptr;
    QString boxTitle, boxPrompt, boxStart;
};

TEST(BookmarkName, TheDefaultNameWritesNoEnglishMonthUnderTheCLocale)
{
    EXPECT_EQ(DefaultBookmarkName(QDate(2026, 12, 16), QLocale::c()), QStringLiteral("Закладка 16.12.2026"));
    EXPECT_EQ(DefaultBookmarkName(QDate(2026, 12, 16), QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("Закладка 16.12.26"));
}

TEST_F(Bookmarks, AddRenameDeleteAreReadBackAfterReopening)
{
    ASSERT_TRUE(town->Map);
    const QStringList before = lines();
    town->Map->SetScale(3.5);
    const double x = town->Map->XWind(), y = town->Map->YWind();
    typeInto(std::nullopt);
    tab->sSpeedButton1->click();
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(boxTitle, QStringLiteral("Добавление закладки"));
    EXPECT_EQ(boxPrompt, QStringLiteral("Введите название закладки:"));
    EXPECT_EQ(boxStart, DefaultBookmarkName(QDate(2026, 3, 5), QLocale(QLocale::Russian, QLocale::Russia)));
    EXPECT_TRUE(boxStart.startsWith(QStringLiteral("Закладка 05.03.")));

    typeInto(QStringLiteral("Набережная"));
    tab->sSpeedButton1->click();
    typeInto(QStringLiteral("Набережная"));
    tab->sSpeedButton1->click();
    ASSERT_EQ(lines(), (before + QStringList{QStringLiteral("Набережная"), QStringLiteral("Набережная")}));

    reopen();
    tab = window->MapBookmarks.get();
    ASSERT_EQ(lines().size(), before.size() + 2);
    const TMapBookmark kept = town->Base->Bookmarks.back();
    EXPECT_DOUBLE_EQ(kept.Scale, 3.5);
    EXPECT_FLOAT_EQ(static_cast<float>(kept.XWind), static_cast<float>(x));
    EXPECT_FLOAT_EQ(static_cast<float>(kept.YWind), static_cast<float>(y));

    // The second of two equal names is renamed, not the first.
    select(lines().size() - 1);
    typeInto(QStringLiteral("Парк Победы"));
    tab->sSpeedButton2->click();
    EXPECT_EQ(boxTitle, QStringLiteral("Изменение названия закладки"));
    EXPECT_TRUE(boxStart.isEmpty());
    EXPECT_EQ(lines().mid(before.size()), (QStringList{QStringLiteral("Набережная"), QStringLiteral("Парк Победы")}));

    // No for the question keeps it, Yes deletes the selected line's bookmark.
    select(before.size());
    answerQuestion(QMessageBox::No);
    tab->sSpeedButton17->click();
    EXPECT_EQ(boxTitle, QStringLiteral("Подтверждение удаления"));
    EXPECT_EQ(boxPrompt, QStringLiteral("Вы действительно хотите удалить закладку?"));
    EXPECT_EQ(lines().size(), before.size() + 2);
    select(before.size());
    answerQuestion(QMessageBox::Yes);
    tab->sSpeedButton17->click();
    reopen();
    tab = window->MapBookmarks.get();
    EXPECT_EQ(lines(), (before + QStringList{QStringLiteral("Парк Победы")}));
}

TEST_F(Bookmarks, AClickTakesTheMapToTheBookmark)
{
    TGeovant& map = *town->Map;
    const double scale = map.Scale();
    const float x = map.XWind() + 150, y = map.YWind() - 80;
    InsertBookmark(dm.ADOUserConnection, QStringLiteral("Вокзал"), scale * 2, x, y);
    dm.TblMapBookmark.open();
    ASSERT_FALSE(lines().isEmpty());
    // Nothing selected: nothing moves.
    tab->lbMapBookmark->clearSelection();
    tab->lbMapBookmarkClick();
    EXPECT_DOUBLE_EQ(map.Scale(), scale);

    const int row = static_cast<int>(lines().size()) - 1;
    select(row);
    tab->lbMapBookmarkClick();
    EXPECT_DOUBLE_EQ(map.Scale(), scale * 2);
    EXPECT_FLOAT_EQ(map.XWind(), x);
    EXPECT_FLOAT_EQ(map.YWind(), y);
    // The house numbers are sized for the bookmark's scale.
    ASSERT_GT(town->Options->Font, 0);
    EXPECT_EQ(map.Options.mpNumberDomSizeFont(), std::max(6, int(scale * 2 / town->Options->Font)));
}

TEST_F(Bookmarks, ABookmarkAddedWhileAnotherCopyHoldsUserDbWaitsOrIsToldAndKeptInTheBox)
{
    MessageRecorder messages;
    const QStringList before = lines();
    // Another copy of the program writes to the city's user.db...
    platform::DbConnection other;
    other.open(dm.ADOUserConnection.path(), platform::DbMode::ReadWrite);

    // ...and is done within the wait: the bookmark is stored as usual.
    other.execScript(QStringLiteral("BEGIN EXCLUSIVE;"));
    std::thread done([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.execScript(QStringLiteral("COMMIT;"));
    });
    typeInto(QStringLiteral("Рынок"));
    tab->sSpeedButton1->click();
    done.join();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(lines(), (before + QStringList{QStringLiteral("Рынок")}));

    // ...or holds it past the wait: the user is told and the box opens again
    // on the name, which is stored once the other copy has let go.
    other.execScript(QStringLiteral("BEGIN EXCLUSIVE;"));
    typeInto(QStringLiteral("Дом культуры"), {}, [&] {
        typeInto(QStringLiteral("Дом культуры"), [&] { other.execScript(QStringLiteral("COMMIT;")); });
    });
    tab->sSpeedButton1->click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Закладка не сохранена: файл user.db занят другой запущенной копией программы. "
                             "Попробуйте ещё раз."));
    EXPECT_EQ(boxTitle, QStringLiteral("Добавление закладки"));
    EXPECT_EQ(boxStart, QStringLiteral("Дом культуры"));
    EXPECT_EQ(lines(), (before + QStringList{QStringLiteral("Рынок"), QStringLiteral("Дом культуры")}));
    reopen();
    tab = window->MapBookmarks.get();
    EXPECT_EQ(lines(), (before + QStringList{QStringLiteral("Рынок"), QStringLiteral("Дом культуры")}));
}

TEST_F(Bookmarks, ASwitchToTheCityReadsItsBookmarksAgainAndReportsWhenItCannot)
{
    TTown* first = town;
    const QString userDb = dm.ADOUserConnection.path();
    openCity(region->cities[2].name);
    // Another copy of the program adds a bookmark meanwhile: it shows on the switch back.
    platform::DbConnection other;
    other.open(userDb, platform::DbMode::ReadWrite);
    InsertBookmark(other, QStringLiteral("Ледовая арена"), 2.5, 100, 200);
    ShowDiagnostics = true;
    MessageRecorder messages;
    dm.World.SelectTown(name);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_EQ(dm.World.CurrentTown(), first);
    const QStringList shown = lines();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.back(), QStringLiteral("Ледовая арена"));

    // A user.db whose bookmark table is gone: the switch reports it, and the
    // list keeps what was read before.
    openCity(region->cities[2].name);
    other.execScript(QStringLiteral("ALTER TABLE mapbookmarks RENAME TO mapbookmarks_away;"));
    dm.World.SelectTown(name);
    ShowDiagnostics = false;
    other.execScript(QStringLiteral("ALTER TABLE mapbookmarks_away RENAME TO mapbookmarks;"));
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(24)});
    EXPECT_EQ(messages.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(dm.World.CurrentTown(), first);
    EXPECT_EQ(lines(), shown);
}

} // namespace

// Map bookmarks on a generated sample city: adding, renaming and deleting one
// through the real input and question boxes, read back after the city opened
// anew, and a click on a line that takes the map there.
#include "directory/DataModule.h"
#include "directory/bookmarks/MapBookmarks.h"
#include "map/control/Geovant.h"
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
    // The next input box gets `text` and OK (or Cancel); what it started with is kept.
    void typeInto(std::optional<QString> text)
    {
        QTimer::singleShot(0, [this, text] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            boxTitle = box->windowTitle();
            boxPrompt = box->labelText();
            boxStart = box->textValue();
            if (!text) {
                box->reject();
                return;
            }
            box->setTextValue(*text);
            box->accept();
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
    ASSERT_TRUE(InsertBookmark(dm.ADOUserConnection, QStringLiteral("Вокзал"), scale * 2, x, y));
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
}

} // namespace

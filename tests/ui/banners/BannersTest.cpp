// The banners and the advertising panel of the generated sample cities: the
// rotation tick by tick (the test is the clock), the pictures drawn unscaled,
// the clicks, and the panel of a city that has none.
#include "directory/DataModule.h"
#include "directory/ErrorMessages.h"
#include "directory/banners/BannerStore.h"
#include "platform/Db.h"
#include "platform/Shell.h"
#include "tests/support/MessageRecorder.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"

#include <QBuffer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Banners : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        previous = platform::setOpenUrlHandler([](const QUrl&) { return true; });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        platform::setOpenUrlHandler(std::move(previous));
        SampleWindowTest::TearDown();
    }
    QColor shownAt(QPoint p) const
    {
        return window->Banners->BannerImage->pixmap().toImage().pixelColor(p);
    }
    platform::OpenUrlHandler previous;
};

TEST(BannerRotation, NextIndexWraps)
{
    EXPECT_EQ(NextBannerIndex(-1, 3), 0);
    EXPECT_EQ(NextBannerIndex(0, 3), 1);
    EXPECT_EQ(NextBannerIndex(2, 3), 0);
    EXPECT_EQ(NextBannerIndex(0, 1), 0);
    EXPECT_EQ(NextBannerIndex(5, 0), -1);
}

TEST_F(Banners, EachTickShowsTheNextBannerAndARightPressDoesAtOnce)
{
    TTown& town = openCity(region->cities[1].name);
    TBase& base = *town.Base;
    ASSERT_EQ(base.BannerCount, 3);
    ASSERT_EQ(base.Banners.size(), 3u);
    TBanners& b = *window->Banners;
    EXPECT_EQ(b.BannerTimer->interval(), 5000);
    EXPECT_TRUE(b.BannerTimer->isActive());
    // The first banner is on show as soon as the city is open.
    EXPECT_EQ(base.BannerIndex, 0);
    // Three banners of three colour schemes, drawn at the top left, unscaled.
    const QPoint corner(2, 2);
    std::vector<QColor> seen;
    for (int tick = 0; tick < 4; ++tick) {
        seen.push_back(shownAt(corner));
        EXPECT_EQ(shownAt(corner), base.Banners[static_cast<std::size_t>(base.BannerIndex)].Picture.pixelColor(corner));
        b.BannerTimerTimer();
    }
    EXPECT_EQ(base.BannerIndex, 1); // 0, 1, 2, 0, then 1
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[3]);
    QTest::mousePress(b.BannerImage, Qt::RightButton);
    EXPECT_EQ(base.BannerIndex, 2);

    // A left click lists the banner's organisation.
    QTest::mouseClick(b.BannerImage, Qt::LeftButton);
    ASSERT_EQ(base.Results.size(), 1u);
    EXPECT_EQ(base.Results.front()->Main->Id, base.Banners[2].IdMain);
    EXPECT_EQ(base.ResultCaption, QStringLiteral("Выбрано: ") + base.Results.front()->Main->Title);
}

TEST_F(Banners, ACityBroughtForwardShowsItsNextBannerAtOnce)
{
    TTown& first = openCity(region->cities[1].name);
    TBanners& b = *window->Banners;
    b.BannerTimerTimer();
    ASSERT_EQ(first.Base->BannerIndex, 1);
    TTown& second = openCity(region->cities[2].name);
    // A city opened just now starts with its first banner.
    EXPECT_EQ(second.Base->BannerIndex, 0);
    EXPECT_EQ(first.Base->BannerIndex, 1);

    const QPoint corner(2, 2);
    dm.World.SelectTown(first.Name);
    EXPECT_EQ(first.Base->BannerIndex, 2);
    EXPECT_EQ(shownAt(corner), first.Base->Banners[2].Picture.pixelColor(corner));
    EXPECT_TRUE(b.BannerTimer->isActive());
    dm.World.SelectTown(second.Name);
    EXPECT_EQ(second.Base->BannerIndex, 1);
    EXPECT_EQ(shownAt(corner), second.Base->Banners[1].Picture.pixelColor(corner));
    EXPECT_EQ(first.Base->BannerIndex, 2);
}

TEST_F(Banners, ThePanelShowsTwoPicturesAndNoneOfAnotherCity)
{
    TTown& first = openCity(region->cities[1].name);
    TBanners& b = *window->Banners;
    ASSERT_EQ(first.Base->PanelAds.size(), 2u);
    EXPECT_TRUE(b.sRecBtnPanel->isVisible());
    EXPECT_TRUE(b.ImPanel->isVisible());
    EXPECT_TRUE(b.imPanel2->isVisible());
    EXPECT_EQ(b.ImPanel->property("Tag").toInt(), first.Base->PanelAds[0].IdMain);
    EXPECT_EQ(b.sRecBtnPanel->width(), b.ImPanel->width() + b.imPanel2->width() + 3);
    QTest::mouseClick(b.imPanel2, Qt::LeftButton);
    ASSERT_EQ(first.Base->Results.size(), 1u);
    EXPECT_EQ(first.Base->Results.front()->Main->Id, first.Base->PanelAds[1].IdMain);

    // A city without panel rows: its panel is hidden, no foreign id stays.
    TTown& second = openCity(region->cities[2].name);
    second.Base->PanelAds.clear();
    window->TownMadeCurrent(second);
    EXPECT_FALSE(b.sRecBtnPanel->isVisible());
    EXPECT_EQ(b.ImPanel->property("Tag").toInt(), 0);
    EXPECT_EQ(b.imPanel2->property("Tag").toInt(), 0);
}

TEST_F(Banners, APanelPictureThatCannotBeShownLeavesItsPlaceEmptyAndIsReported)
{
    TTown& city = openCity(region->cities[1].name);
    TBanners& b = *window->Banners;
    ASSERT_EQ(city.Base->PanelAds.size(), 2u);
    // The first picture's bitmap did not load: the second shows alone.
    city.Base->PanelAds[0].Picture = QImage();
    ShowDiagnostics = true;
    MessageRecorder messages;
    window->TownMadeCurrent(city);
    ShowDiagnostics = false;
    EXPECT_EQ(messages.texts(), std::vector<QString>{ErrorMessages(10)});
    EXPECT_EQ(messages.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_FALSE(b.ImPanel->isVisible());
    EXPECT_EQ(b.ImPanel->property("Tag").toInt(), 0);
    EXPECT_TRUE(b.imPanel2->isVisible());
    EXPECT_EQ(b.imPanel2->property("Tag").toInt(), city.Base->PanelAds[1].IdMain);
    EXPECT_EQ(b.sRecBtnPanel->width(), b.imPanel2->width() + 3);
}

TEST_F(Banners, AnotherFormatOrAMissingTableLeavesTheCityWithout)
{
    // A PNG in place of a bitmap fails like a damaged picture: kept, empty.
    platform::DbConnection db;
    QTemporaryDir dir;
    db.open(dir.filePath(QStringLiteral("info.db")), platform::DbMode::Create);
    db.execScript(QStringLiteral("CREATE TABLE banner (id_main INTEGER, file BLOB);"));
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    db.exec(QStringLiteral("INSERT INTO banner VALUES (5, ?), (6, NULL)"), {pngBytes});
    platform::DbDataset q(&db);
    const std::vector<TBanner> banners = ReadBanners(q);
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_TRUE(banners[0].Picture.isNull());
    EXPECT_EQ(banners[0].IdMain, 5);
    EXPECT_THROW(ReadPanelAds(q), platform::DbError);
}

} // namespace

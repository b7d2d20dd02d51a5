// The window's floating parts as the window's size changes, and captions that
// are shortened only for the font they are drawn in.
#include "map/control/Geovant.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class WindowLayout : public SampleWindowTest {};

TEST_F(WindowLayout, AfterAResizeTheSliderAndTheToolPanelStayOnTheMap)
{
    TTown& a = openCity(region->cities[1].name);
    TTown& b = openCity(region->cities[2].name);
    window->Tools->ToolButtonClick();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const QSize size : {QSize(1280, 1000), QSize(900, 650), QSize(1100, 800)}) {
        window->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(window->size(), size);
        for (TTown* t : {&a, &b}) {
            ASSERT_TRUE(t->ScaleBar);
            const TLineMashtab& bar = *t->ScaleBar;
            EXPECT_EQ(bar.AnchorX, size.width() - 80) << size.width();
            for (const int piece : {TLineMashtab::PlusPiece, TLineMashtab::TrackPiece, TLineMashtab::MinusPiece,
                                    TLineMashtab::ThumbPiece})
                EXPECT_EQ(bar.Piece(piece)->x(), bar.AnchorX) << piece;
            EXPECT_EQ(bar.ThumbTop, bar.AnchorY + 24);
            EXPECT_GE(bar.ThumbY(), bar.ThumbTop);
            EXPECT_LE(bar.ThumbY(), bar.ThumbBottom);
        }
        // The current map is the one on screen: the slider is inside it.
        const QRect sliderOnScreen(b.ScaleBar->Piece(TLineMashtab::PlusPiece)->mapTo(window.get(), QPoint()),
                                   QSize(25, 24 + 151 + 25));
        EXPECT_TRUE(window->rect().contains(sliderOnScreen)) << size.width();

        const QRect tools = window->Tools->sToolPanel->geometry();
        EXPECT_TRUE(window->MapArea().contains(tools)) << size.width();
        EXPECT_FALSE(tools.intersects(window->MapTools->ToolPanel->geometry())) << size.width();
        EXPECT_FALSE(tools.intersects(sliderOnScreen)) << size.width();
    }
}

TEST_F(WindowLayout, TheCurrentCitysBoldCaptionIsShortenedForItsFont)
{
    TTown& a = openCity(region->cities[1].name);
    openCity(region->cities[2].name);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QString longName = QStringLiteral("Каменск-Озёрный-на-Дону");
    window->Towns->SetPageCaption(window->Towns->TownPage(0), longName);
    window->Towns->SetPageCaption(window->Towns->TownPage(1), longName);
    window->Towns->SetCurrentPage(window->Towns->TownPage(1));
    QApplication::processEvents();
    ASSERT_NE(window->Towns->PageIndex(a.TabSheet), window->Towns->spcTowns->currentIndex());

    const QString plainShown = window->Towns->ShownCaption(0);
    const QString boldShown = window->Towns->ShownCaption(1);
    // Both shortened from the front: the first letters stay.
    EXPECT_TRUE(plainShown.startsWith(QStringLiteral("Каменск")));
    EXPECT_TRUE(boldShown.startsWith(QStringLiteral("Камен")));
    EXPECT_LT(plainShown.size(), longName.size());
    // Bold letters are wider: the current tab keeps fewer of them.
    EXPECT_LT(boldShown.size(), plainShown.size());
}

} // namespace

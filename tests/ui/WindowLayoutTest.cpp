// The window's floating parts as the window's size changes, captions that
// are shortened only for the font they are drawn in, and windows wide enough
// for their own captions.
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"

#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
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
            // The layout counts the window's frame in the width.
            EXPECT_EQ(bar.AnchorX, size.width() + TfOptions::FrameAllowance - 80) << size.width();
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

TEST_F(WindowLayout, EveryWindowOfTheProgramIsWideEnoughForItsCaption)
{
    openShownCity();
    const auto fits = [](const QWidget& w) {
        return w.width() >= platform::captionWidth(w.windowTitle());
    };
    // The windows the main window makes and keeps, as they first show.
    int windows = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isWindow() || w->windowTitle().isEmpty() || qobject_cast<QMenu*>(w))
            continue;
        ++windows;
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(fits(*w)) << w->objectName().toStdString() << " " << w->width();
        w->hide();
    }
    EXPECT_GE(windows, 5);

    // The boxes made for a question, as the bookmarks ask theirs.
    for (const QString& title : {QStringLiteral("Добавление закладки"), QStringLiteral("Изменение названия закладки"),
                                 QStringLiteral("Подтверждение удаления")}) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            seen = true;
            EXPECT_TRUE(fits(*box)) << title.toStdString() << " " << box->width();
            box->close();
        });
        if (title.startsWith(QStringLiteral("Подтверждение")))
            platform::askQuestion(title, QStringLiteral("Вы действительно хотите удалить закладку?"), window.get());
        else
            platform::inputText(title, QStringLiteral("Введите название закладки:"), QString());
        EXPECT_TRUE(seen) << title.toStdString();
    }
}

} // namespace

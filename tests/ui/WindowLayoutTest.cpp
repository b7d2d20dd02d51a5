// The window's floating parts as the window's size changes, captions that
// are shortened only for the font they are drawn in, windows wide enough
// for their own captions, and maximised windows that the user restores.
#include "map/control/Geovant.h"
#include "platform/Dialogs.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/print/PrintPreview.h"
#include "ui/widgets/Placement.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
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

// The main window and the print preview show maximised; restored by the user,
// each is smaller than the screen and stands on it with its frame.
TEST_F(WindowLayout, RestoredFromMaximisedTheWindowsStandOnTheScreen)
{
    passSplash(openCity(region->cities[1].name));
    const auto restoresOnScreen = [](QWidget& w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(w.isMaximized());
        w.showNormal();
        QApplication::processEvents();
        const QRect available = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                                               << frame.height();
        EXPECT_LT(w.width(), available.width());
        EXPECT_LT(w.height(), available.height());
    };
    {
        SCOPED_TRACE("main window");
        window->ShowOnScreen();
        restoresOnScreen(*window);
    }
    SCOPED_TRACE("print preview");
    TfPrintSpravPreview& preview = window->Print->Preview();
    preview.show();
    restoresOnScreen(preview);
    preview.hide();
}

// The restored place keeps room for a frame on every side of the screen's
// available area, whatever the size asked and the centre.
TEST(RestoredGeometry, CentredAndSmallerThanTheScreenWithRoomForAFrame)
{
    struct Case {
        QRect available;
        QSize size;
        QPoint centre;
        QRect restored;
    } const cases[] = {
        {{0, 0, 1600, 1000}, {1280, 800}, {799, 499}, {160, 100, 1280, 800}},
        // a panel along the bottom
        {{0, 0, 1280, 994}, {1024, 795}, {640, 497}, {129, 100, 1024, 795}},
        // a size no smaller than the screen shrinks
        {{0, 0, 1600, 1000}, {1600, 1000}, {800, 500}, {40, 40, 1520, 920}},
        {{0, 0, 800, 600}, {800, 600}, {400, 300}, {40, 40, 720, 520}},
        // centred on a window near the edge, moved onto the screen
        {{0, 0, 1600, 1000}, {792, 480}, {1500, 60}, {768, 40, 792, 480}},
        // a second screen to the right
        {{1600, 0, 1280, 1024}, {792, 480}, {2240, 512}, {1845, 273, 792, 480}},
    };
    for (const Case& c : cases) {
        const QRect r = RestoredGeometry(c.available, c.size, c.centre);
        EXPECT_EQ(r, c.restored) << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
    }
}

} // namespace

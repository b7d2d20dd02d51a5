// The options dialog driven through its controls: the panel position shown at
// once and taken back, the defaults of the Town row, the settings kept on
// "Применить", the skins; and the window's two layouts at two sizes.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "map/control/Geovant.h"
#include "tests/support/sample/SkinsUnit.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class OptionsForm : public SampleWindowTest {
protected:
    void TearDown() override
    {
        // Clears the application style sheet, so a skin a test applied does not carry into the
        // next test.
        qApp->setStyleSheet(QString());
        SampleWindowTest::TearDown();
    }

    // "Настройки" pressed; `act` runs inside the modal dialog.
    void runDialog(const std::function<void(TfOptions&)>& act)
    {
        // The window's own options dialog, so whatever it changes stays on the window after it
        // closes.
        TfOptions& dialog = *window->OptionsForm;
        runModal(dialog, *window->MapTools->sbOptions, [&] { act(dialog); });
    }

    // The floating parts of the window where they show; the slider's pieces
    // count as one.
    std::vector<std::pair<QString, QRect>> shownParts(const TTown& town) const
    {
        std::vector<std::pair<QString, QRect>> parts;
        for (QWidget* w : {window->Directory->sBannerPanel, window->MapTools->ToolPanel, window->Tools->sToolPanel,
                           window->Banners->sRecBtnPanel, window->TownList->sTownPanel})
            if (w->isVisible())
                parts.emplace_back(w->objectName(), w->geometry());
        const TLineMashtab& bar = *town.ScaleBar;
        // The slider is taken as one fixed-size rectangle at its plus piece's top-left corner,
        // mapped to window coordinates.
        const QPoint top = bar.Piece(TLineMashtab::PlusPiece)->mapTo(window.get(), QPoint());
        parts.emplace_back(QStringLiteral("slider"), QRect(top, QSize(25, 24 + 151 + 25)));
        return parts;
    }

    void expectClearLayout(const TTown& town, const QString& what)
    {
        const auto parts = shownParts(town);
        // Each part must lie inside the window, and each pair is compared once (j starts past i),
        // so six parts give 15 pairs.
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(window->rect().contains(parts[i].second)) << what.toStdString() << " "
                                                                  << parts[i].first.toStdString();
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].second.intersects(parts[j].second))
                    << what.toStdString() << ": " << parts[i].first.toStdString() << " over "
                    << parts[j].first.toStdString();
        }
        // The side buttons stand apart inside the directory panel.
        std::vector<QRect> buttons;
        // Hidden buttons are skipped, and each button's position is mapped into the panel's
        // coordinates so it can be compared with the panel's rect.
        for (const QToolButton* b : window->Directory->SideButtonRow())
            if (!b->isHidden())
                buttons.push_back(QRect(b->mapTo(window->Directory->sBannerPanel, QPoint()), b->size()));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_TRUE(window->Directory->sBannerPanel->rect().contains(buttons[i])) << what.toStdString();
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(buttons[i].intersects(buttons[j])) << what.toStdString();
        }
    }

    // Screenshots of the layouts for a look, when a folder is named.
    void shoot(const QString& name)
    {
        // With the variable unset or empty, no screenshot is saved.
        const QString folder = qEnvironmentVariable("MIRVTL_LAYOUT_SHOTS");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // The shown side buttons from the left.
    QStringList sideButtonsFromTheLeft() const
    {
        std::vector<const QToolButton*> shown;
        for (const QToolButton* b : window->Directory->SideButtonRow())
            if (!b->isHidden())
                shown.push_back(b);
        // Sorted by row, then by column, so (y 10, x 50) comes before (y 20, x 0).
        std::sort(shown.begin(), shown.end(), [](const QToolButton* a, const QToolButton* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList names;
        for (const QToolButton* b : shown)
            names.push_back(b->objectName());
        return names;
    }
};

TEST_F(OptionsForm, TheRightPositionShowsAtOnceAndCancelPutsTheLeftBack)
{
    TTown& town = openShownCity();
    window->resize(1024, 768);
    QApplication::processEvents();
    const QStringList leftOrder = sideButtonsFromTheLeft();
    ASSERT_GE(leftOrder.size(), 3);
    EXPECT_EQ(leftOrder.front(), QStringLiteral("sbMenu"));
    const QStringList partOrder{QStringLiteral("sbMenu"),      QStringLiteral("NedvBtn"),
                                QStringLiteral("TranspButton"), QStringLiteral("BookmarkBtn"),
                                QStringLiteral("TopicButton"),  QStringLiteral("ToolButton")};
    QStringList shownInOrder = partOrder;
    // Buttons that are not shown are dropped from the expected order; those shown keep partOrder's
    // sequence.
    shownInOrder.removeIf([&](const QString& n) { return !leftOrder.contains(n); });
    EXPECT_EQ(leftOrder, shownInOrder);
    EXPECT_EQ(window->Directory->sBannerPanel->x(), TfOptions::Margin);

    runDialog([&](TfOptions& d) {
        EXPECT_EQ(d.sSprPosition.ItemIndex(), 0);
        // The right position takes effect while the dialog is still open.
        d.sSprPosition.Buttons->button(1)->click();
        const QRect panel = window->Directory->sBannerPanel->geometry();
        // panel.right() + 1 is the first column past the panel.
        EXPECT_EQ(panel.right() + 1, window->width() + TfOptions::FrameAllowance - 15);
        EXPECT_EQ(window->MapTools->ToolPanel->x(), TfOptions::Margin);
        QStringList reversed = leftOrder;
        std::reverse(reversed.begin(), reversed.end());
        // In the right position the side buttons are mirrored.
        EXPECT_EQ(sideButtonsFromTheLeft(), reversed);
        EXPECT_EQ(town.ScaleBar->AnchorX, TfOptions::SliderRightX);
        // The thumb shows the map's scale, not the start scale.
        TLineMashtab& bar = *town.ScaleBar;
        // Showing the map's own scale leaves the thumb where it was, so the thumb already showed
        // that scale.
        const int shown = bar.ThumbY();
        bar.ShowScale(float(town.Map->Scale()));
        EXPECT_EQ(bar.ThumbY(), shown);
        expectClearLayout(town, QStringLiteral("right, in the dialog"));
        // sBitBtn2 cancels, which must undo the position previewed above.
        d.sBitBtn2->click();
    });
    EXPECT_EQ(town.Options->SprPosition, 0);
    EXPECT_EQ(window->Directory->sBannerPanel->x(), TfOptions::Margin);
    EXPECT_EQ(sideButtonsFromTheLeft(), leftOrder);
    // Cancel also puts the slider's anchor back where the left layout places it.
    EXPECT_EQ(town.ScaleBar->AnchorX, window->width() + TfOptions::FrameAllowance - 80);
}

TEST_F(OptionsForm, BothLayoutsKeepEveryPartClearOfTheOthersAtEverySizeInBothLooks)
{
    TTown& town = openShownCity();
    TSkinManager skins;
    skins.SkinDirectory = SkinsFolder(programs->path());
    // The empty name is the default look; the second run uses the sample's second skin.
    for (const QString& skin : {QString(), sample::SampleSecondSkinName}) {
        ASSERT_TRUE(skins.SetSkinName(skin));
        for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
            window->resize(size);
            QApplication::processEvents();
            // The size must actually be taken, or the checks below would test some other size.
            ASSERT_EQ(window->size(), size);
            for (const int position : {0, 1}) {
                // The position is set directly and the panels rearranged without going through the
                // dialog.
                town.Options->SprPosition = position;
                window->ArrangePanels();
                QApplication::processEvents();
                const QString what = QStringLiteral("%1 at %2x%3%4")
                                         .arg(position ? QStringLiteral("right") : QStringLiteral("left"))
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(skin.isEmpty() ? QString() : QStringLiteral(" in ") + skin);
                expectClearLayout(town, what);
                const QRect panel = window->Directory->sBannerPanel->geometry();
                // In the left layout the panel's centre is in the left half; in the right layout
                // it is in the right half.
                if (position == 0)
                    EXPECT_LT(panel.center().x(), size.width() / 2) << what.toStdString();
                else
                    EXPECT_GT(panel.center().x(), size.width() / 2) << what.toStdString();
                // Every tool of the map's tool bar in sight, none over another.
                const QWidget* toolBar = window->MapTools->ToolPanel;
                std::vector<QRect> tools;
                for (const QToolButton* b : toolBar->findChildren<QToolButton*>())
                    if (b->isVisible())
                        tools.push_back(b->geometry());
                for (std::size_t i = 0; i < tools.size(); ++i) {
                    EXPECT_TRUE(toolBar->rect().contains(tools[i])) << what.toStdString();
                    for (std::size_t j = i + 1; j < tools.size(); ++j)
                        EXPECT_FALSE(tools[i].intersects(tools[j])) << what.toStdString();
                }
                // The result pages' captions whole, side by side in the panel.
                const QTabBar* tabs = window->Directory->spcNavigate->tabBar();
                // Hidden tabs are skipped; each visible tab must end inside the bar's width.
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i))
                        continue;
                    EXPECT_LE(tabs->tabRect(i).right(), tabs->width() - 1)
                        << what.toStdString() << " " << tabs->tabText(i).toStdString();
                }
                shoot(QStringLiteral("layout-%1-%2x%3%4").arg(position).arg(size.width()).arg(size.height()).arg(skin));
            }
        }
    }
    // Puts the default look back for the tests that follow.
    ASSERT_TRUE(skins.SetSkinName(QString()));
}

TEST_F(OptionsForm, TheDefaultsComeBackFromTheTownRowAndShowAtOnce)
{
    TTown& town = openShownCity();
    TOptions& o = *town.Options;
    // A copy of the stored options, to compare against after the defaults are restored.
    const TOptions stored = o;
    // The options, the toolbar button and the map are all moved away from their defaults first, so
    // the restore has something to undo.
    o.SprPosition = 1;
    o.View3D = false;
    o.AntiAliasing = 0;
    o.MapMove = 1;
    window->ArrangePanels();
    window->MapTools->sB3d->setChecked(false);
    town.Map->Options.SetView3D(false);

    runDialog([&](TfOptions& d) {
        d.sColorMain->SetValue(0x123456);
        d.sColorCollapsed->SetValue(0x654321);
        // sBitBtn3 restores the defaults; the checks below show it also closed the dialog as
        // rejected.
        d.sBitBtn3->click();
        // The dialog closed itself, as cancelled.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
    // The colours changed in the dialog went back to the stored ones.
    EXPECT_EQ(o.CM, stored.CM);
    EXPECT_EQ(o.CC, stored.CC);
    EXPECT_EQ(o.CS, stored.CS);
    EXPECT_EQ(o.SprPosition, 0);
    EXPECT_EQ(o.AntiAliasing, stored.AntiAliasing);
    EXPECT_EQ(o.FixedColor, 15915452);
    // The map moving is not a default the button restores.
    EXPECT_EQ(o.MapMove, 1);
    // What was restored is what shows.
    EXPECT_EQ(window->Directory->sBannerPanel->x(), TfOptions::Margin);
    // View3D is back on in the options, on the toolbar button and on the map alike.
    EXPECT_TRUE(o.View3D);
    EXPECT_TRUE(window->MapTools->sB3d->isChecked());
    EXPECT_TRUE(town.Map->Options.View3D());
    EXPECT_EQ(town.Map->Options.AntiAliasing(), zybSmoothingModeAntiAlias);
}

TEST_F(OptionsForm, ApplyKeepsTheChosenSettingsAndPutsThemOnTheMap)
{
    TTown& town = openShownCity();
    runDialog([&](TfOptions& d) {
        // The second map-view button is the choice stored as MapMove 1.
        d.sMapViewCh.Buttons->button(1)->click();
        d.stbAntiAliasing->setValue(2);
        d.scbPsevdo3d->setChecked(false);
        d.sColorEven->SetValue(0x00FF00);
        // sBitBtn1 applies the choices and closes the dialog.
        d.sBitBtn1->click();
    });
    const TOptions& o = *town.Options;
    EXPECT_EQ(o.MapMove, 1);
    EXPECT_EQ(o.AntiAliasing, 2);
    EXPECT_FALSE(o.View3D);
    EXPECT_EQ(o.CEV, 0x00FF00);
    EXPECT_FALSE(window->MapTools->sB3d->isChecked());
    EXPECT_FALSE(town.Map->Options.View3D());
    // Track position 2 is the high-speed smoothing.
    EXPECT_EQ(town.Map->Options.AntiAliasing(), zybSmoothingModeHighSpeed);
}

TEST_F(OptionsForm, AStoredPositionWithoutAButtonChecksNoneAndStaysOnApply)
{
    TTown& town = openShownCity();
    // No button stands for 7, so the dialog reports -1 and Apply keeps 7 instead of writing -1.
    town.Options->SprPosition = 7;
    runDialog([&](TfOptions& d) {
        EXPECT_EQ(d.sSprPosition.ItemIndex(), -1);
        d.sBitBtn1->click();
    });
    EXPECT_EQ(town.Options->SprPosition, 7);
}

TEST_F(OptionsForm, ASkinChosenShowsAtOnceAndCancelTakesItBack)
{
    openShownCity();
    TSkinManager skins;
    skins.SkinDirectory = SkinsFolder(programs->path());
    // The region's skin is on, named in the world settings and bound to the window before the
    // dialog opens.
    ASSERT_TRUE(skins.SetSkinName(region->skinName));
    dm.World.SkinName = region->skinName;
    window->BindSkinManager(skins);

    runDialog([&](TfOptions& d) {
        QStringList names;
        for (int i = 0; i < d.SkinsListBox->count(); ++i)
            names.push_back(d.SkinsListBox->item(i)->text());
        // The list shows the second skin first, with the current skin selected.
        EXPECT_EQ(names, (QStringList{sample::SampleSecondSkinName, region->skinName}));
        EXPECT_EQ(d.SkinsListBox->currentItem()->text(), region->skinName);
        // Picking a row switches the application's style sheet at once.
        d.SkinsListBox->setCurrentRow(0);
        EXPECT_EQ(qApp->styleSheet(), sample::sampleSecondSkinStyleSheet());
        d.sBitBtn2->click();
    });
    // Cancel restores both the skin name and its style sheet.
    EXPECT_EQ(skins.SkinName(), region->skinName);
    EXPECT_EQ(qApp->styleSheet(), sample::sampleSkinStyleSheet());

    runDialog([&](TfOptions& d) {
        d.SkinsListBox->setCurrentRow(0);
        // Apply keeps the chosen skin in the world settings.
        d.sBitBtn1->click();
    });
    EXPECT_EQ(dm.World.SkinName, sample::SampleSecondSkinName);

    // An empty folder lists the placeholder line, which switches nothing.
    QTemporaryDir empty;
    skins.SkinDirectory = empty.path();
    // The list is rebuilt from the empty folder before the dialog shows.
    window->OptionsForm->GenerateSkinsList();
    runDialog([&](TfOptions& d) {
        ASSERT_EQ(d.SkinsListBox->count(), 1);
        EXPECT_EQ(d.SkinsListBox->item(0)->text(), QStringLiteral("No skins available"));
        d.SkinsListBox->setCurrentRow(0);
        // Choosing the placeholder line leaves the current skin as it was.
        EXPECT_EQ(skins.SkinName(), sample::SampleSecondSkinName);
    });
}

TEST_F(OptionsForm, CancelGivesBackExactlyTheLookTheDialogOpenedOn)
{
    openShownCity();
    window->resize(1024, 768);
    // Nothing turns on its own while the pictures are compared.
    window->Banners->BannerTimer->stop();
    window->Directory->MenuTimer->stop();
    TSkinManager skins;
    skins.SkinDirectory = SkinsFolder(programs->path());
    window->BindSkinManager(skins);
    const auto look = [&] {
        // Pending events run before the grab, so the picture shows the finished layout.
        QApplication::processEvents();
        return window->grab().toImage();
    };
    const auto previewAndCancel = [&] {
        runDialog([&](TfOptions& d) {
            d.SkinsListBox->setCurrentRow(0);
            EXPECT_EQ(qApp->styleSheet(), sample::sampleSecondSkinStyleSheet());
            d.sBitBtn2->click();
        });
    };

    // The keyboard focus comes back from the dialog as it does from any.
    runDialog([&](TfOptions& d) { d.sBitBtn2->click(); });

    // The settings name a skin that is not there: the default look is on.
    dm.World.SkinName = QStringLiteral("Лето");
    const QImage plain = look();
    previewAndCancel();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_TRUE(skins.SkinName().isEmpty());
    EXPECT_EQ(dm.World.SkinName, QStringLiteral("Лето"));
    // The whole window picture must match, pixel for pixel.
    EXPECT_TRUE(look() == plain);

    // Started in a skin: the window laid out in it, with the real-estate
    // page open, whose boxes took their sizes in it.
    ASSERT_TRUE(skins.SetSkinName(region->skinName));
    dm.World.SkinName = region->skinName;
    // The panels are arranged again in the skin, and the real-estate page is opened, so its boxes
    // size themselves in that look.
    window->ArrangePanels();
    ASSERT_FALSE(window->Tools->NedvBtn->isHidden());
    window->Tools->NedvBtn->click();
    ASSERT_TRUE(window->Tools->sToolPanel->isVisible());
    const QImage skinned = look();
    EXPECT_FALSE(skinned == plain);
    previewAndCancel();
    EXPECT_EQ(skins.SkinName(), region->skinName);
    // After cancel the window must look exactly as it did in the skin, with the real-estate page
    // still laid out as before.
    EXPECT_TRUE(look() == skinned);
}

} // namespace

// The module tabs, menu entries and buttons a city's Town row asks for, as the
// main window shows them when the city opens and when its tab comes back.
#include "directory/DataModule.h"
#include "map/control/Geovant.h"
#include "platform/Db.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QTimer>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Values in the order of the Town columns ndv, trnsp, VerTrnsp, afs, rasp, Discont, tvshow. The
// case tables fill these fields by position.
struct Modules {
    int ndv, trnsp, verTrnsp, afs, rasp, discont, tvshow;
};

// One field for each widget, in the order shown() fills them. The cases' positional initialisers
// depend on this order.
struct Shown {
    bool stsNedv, stsTransp;
    int navigateTabWidth;
    bool TabTransp, TabTransp1, N12, N13, nDiscont, nTV, sbMenu, NedvBtn, sTabSheet3, TranspButton;
};

class CityModules : public SampleWindowTest {
protected:
    QString name(int i) const { return region->cities[std::size_t(i)].name; }
    // Looks up the loaded city by name and dereferences the result without checking it.
    TTown& town(int i) { return *dm.World.Town(dm.World.FindTown(name(i))); }

    // Opens the city's info.db in the programs folder for reading and writing, and runs UPDATE
    // with the assignments appended. There is no WHERE clause, so every row of Town changes. The
    // params bind to the ? marks in order.
    void setTownRow(int i, const QString& assignments, const platform::DbParams& params = {})
    {
        platform::DbConnection db;
        db.open(QDir(programs->path()).filePath(region->cities[std::size_t(i)].folder + QStringLiteral("/info.db")),
                platform::DbMode::ReadWrite);
        db.exec(QStringLiteral("UPDATE Town SET ") + assignments, params);
    }
    void setModules(int i, const Modules& m)
    {
        // Jet's True is -1; any non-zero value is on.
        setTownRow(i, QStringLiteral("ndv = ?, trnsp = ?, VerTrnsp = ?, afs = ?, rasp = ?, Discont = ?, tvshow = ?"),
                   {m.ndv, m.trnsp, m.verTrnsp, m.afs, m.rasp, m.discont, m.tvshow});
    }

    // The city's tab closes, so that the next LoadTown reads its row again.
    void close(int i) { window->Towns->spcTownsCloseBtnClick(window->PageIndex(town(i).TabSheet)); }

    // Tabs are read through isTabVisible at their index, and menu entries through
    // QAction::isVisible. Buttons are read as !isHidden, which checks only the button's own flag
    // and so works while the window is not on screen.
    Shown shown() const
    {
        TForm1& w = *window;
        const int width = w.Directory->NavigateTabWidth();
        // Whether the tool panel's page holding widget p has a visible tab.
        auto page = [&w](QWidget* p) { return w.Tools->sPageControl1->isTabVisible(w.Tools->sPageControl1->indexOf(p)); };
        return {w.Directory->spcNavigate->isTabVisible(w.Directory->spcNavigate->indexOf(w.Directory->stsNedv)),
                w.Directory->spcNavigate->isTabVisible(w.Directory->spcNavigate->indexOf(w.Directory->stsTransp)),
                width,
                page(w.Tools->TabTransp),
                page(w.Tools->TabTransp1),
                w.Directory->N12->isVisible(),
                w.Directory->N13->isVisible(),
                w.Directory->nDiscont->isVisible(),
                w.Directory->nTV->isVisible(),
                !w.Directory->sbMenu->isHidden(),
                !w.Tools->NedvBtn->isHidden(),
                page(w.Tools->sTabSheet3),
                !w.Tools->TranspButton->isHidden()};
    }
};

// Compares field by field, so a failure names both the field and the case.
void expectShown(const Shown& got, const Shown& want, const char* what)
{
    EXPECT_EQ(got.stsNedv, want.stsNedv) << what;
    EXPECT_EQ(got.stsTransp, want.stsTransp) << what;
    EXPECT_EQ(got.navigateTabWidth, want.navigateTabWidth) << what;
    EXPECT_EQ(got.TabTransp, want.TabTransp) << what;
    EXPECT_EQ(got.TabTransp1, want.TabTransp1) << what;
    EXPECT_EQ(got.N12, want.N12) << what;
    EXPECT_EQ(got.N13, want.N13) << what;
    EXPECT_EQ(got.nDiscont, want.nDiscont) << what;
    EXPECT_EQ(got.nTV, want.nTV) << what;
    EXPECT_EQ(got.sbMenu, want.sbMenu) << what;
    EXPECT_EQ(got.NedvBtn, want.NedvBtn) << what;
    EXPECT_EQ(got.sTabSheet3, want.sTabSheet3) << what;
    EXPECT_EQ(got.TranspButton, want.TranspButton) << what;
}

TEST_F(CityModules, TabsMenuEntriesAndButtonsFollowTheTownRow)
{
    struct Case {
        const char* what;
        Modules modules;
        Shown shown;
    };
    // Widths shown: 123 with neither tab, 97 with both, 135 with transport only. Transport value
    // -1 with VerTrnsp 2 gives stsTransp and TabTransp. Value -1 with VerTrnsp 1 gives TabTransp1
    // and no stsTransp tab.
    const Case cases[] = {
        {"no module", {0, 0, 0, 0, 0, 0, 0},
         {false, false, 123, false, false, false, false, false, false, false, false, false, false}},
        {"real estate, transport base, events guide", {-1, -1, 2, -1, 0, 0, 0},
         {true, true, 97, true, false, true, false, false, false, true, true, true, true}},
        {"transport base and discounts", {0, 1, 2, 0, 0, 1, 0},
         {false, true, 135, true, false, false, false, true, false, true, false, false, true}},
        {"real estate, stops on the map, timetable, TV", {-1, -1, 1, 0, -1, 0, -1},
         {true, false, 123, false, true, false, true, false, true, true, true, true, true}},
        // Only discount value 1 is the discount module.
        {"discount value 2", {0, 0, 0, 0, 0, 2, 0},
         {false, false, 123, false, false, false, false, false, false, false, false, false, false}},
    };
    // Each case writes the row, loads the city, compares, passes the splash, then closes the tab
    // so the next case's row is read again.
    for (const Case& c : cases) {
        setModules(1, c.modules);
        ASSERT_TRUE(dm.World.LoadTown(name(1), false)) << c.what;
        expectShown(shown(), c.shown, c.what);
        passSplash(town(1));
        close(1);
    }
    // The menu entries keep these texts.
    EXPECT_EQ(window->Directory->nDiscont->text(), QStringLiteral("% Скидки %"));
    EXPECT_EQ(window->Directory->nTV->text(), QStringLiteral("Телепрограмма"));
}

// The module menu button shows the pictures of the city's modules in turn,
// in the order of the full list: discounts, timetable, events guide, TV.
TEST_F(CityModules, TheMenuButtonCyclesThePicturesOfTheCitysModules)
{
    TDirectoryPanel& panel = *window->Directory;
    // The full list of four module pictures.
    const QList<QIcon> all = panel.sAlphaImageList6;
    ASSERT_EQ(all.size(), 4);
    // Four pictures of their own, drawn.
    for (int i = 0; i < all.size(); ++i)
        for (int j = 0; j < i; ++j)
            EXPECT_NE(all[i].pixmap(18).toImage(), all[j].pixmap(18).toImage()) << i << " " << j;
    // The picture changes every 2000 ms while the timer runs.
    EXPECT_EQ(panel.MenuTimer->interval(), 2000);
    EXPECT_TRUE(panel.MenuTimer->isActive());

    struct Case {
        const char* what;
        Modules modules;
        std::vector<int> pictures;
    };
    const Case cases[] = {
        {"every module", {0, 0, 0, -1, -1, 1, -1}, {0, 1, 2, 3}},
        {"timetable and TV", {0, 0, 0, 0, -1, 0, -1}, {1, 3}},
        {"events guide only", {0, 0, 0, -1, 0, 0, 0}, {2}},
        {"no module of the menu", {-1, -1, 2, 0, 0, 2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setModules(1, c.modules);
        ASSERT_TRUE(dm.World.LoadTown(name(1), false));
        // The pictures of the city are compared by cacheKey. They must therefore be copies of the
        // icons in the full list, not newly drawn ones.
        std::vector<qint64> keys, want;
        for (const QIcon& icon : panel.sAlphaImageList4)
            keys.push_back(icon.cacheKey());
        for (int i : c.pictures)
            want.push_back(all[i].cacheKey());
        EXPECT_EQ(keys, want);
        // Each tick the next picture, back to the first after the last.
        for (std::size_t tick = 0; tick <= want.size(); ++tick) {
            EXPECT_EQ(panel.sbMenu->icon().cacheKey(), want.empty() ? QIcon().cacheKey() : want[tick % want.size()])
                << tick;
            panel.MenuTimerTimer();
        }
        passSplash(town(1));
        close(1);
    }
}

TEST_F(CityModules, SwitchingTabsShowsEachCitysModules)
{
    // Each one ends as the last city of its kind in the region.
    int base = -1, other = -1;
    for (int i = 0; i < int(region->cities.size()); ++i)
        (region->cities[std::size_t(i)].region ? base : other) = i;
    ASSERT_GE(base, 0);
    ASSERT_GE(other, 0);
    town(base).IsRegion = true; // as start-up marks it
    setModules(base, {-1, -1, 2, -1, -1, 1, -1});
    setModules(other, {0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(dm.World.LoadTown(name(base), true));
    passSplash(town(base));
    ASSERT_TRUE(dm.World.LoadTown(name(other), false));
    passSplash(town(other));
    // After the other city loads, its row (no module) decides what is shown.
    EXPECT_FALSE(shown().stsNedv);
    EXPECT_FALSE(shown().sbMenu);
    // A city opens with the tool panel on its search tab.
    EXPECT_FALSE(window->Tools->sToolPanel->isHidden());
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->sTabSheet2);

    // The region base shows its list of cities in place of the tool panel.
    window->Towns->spcTowns->setCurrentIndex(window->PageIndex(town(base).TabSheet));
    ASSERT_EQ(dm.World.Current, town(base).Id);
    // Going back to the region base shows every module of its row again.
    expectShown(shown(), {true, true, 97, true, false, true, true, true, true, true, true, true, true}, "back");
    // On the region base the tool panel is hidden.
    EXPECT_TRUE(window->Tools->sToolPanel->isHidden());

    window->Towns->spcTowns->setCurrentIndex(window->PageIndex(town(other).TabSheet));
    EXPECT_FALSE(window->Tools->sToolPanel->isHidden());
    EXPECT_FALSE(shown().stsNedv);
}

TEST_F(CityModules, ZoomButtonsByScaleAndThe3DButton)
{
    struct Case {
        const char* what;
        double minScale, maxScale;
        bool zoomIn, zoomOut;
    };
    // The row's M1 is the scale the city opens with (no settings file yet).
    const Case cases[] = {
        {"at the smallest scale", 50, 400, true, false},
        {"at the largest scale", 2, 50, false, true},
        {"in between", 2, 400, true, true},
    };
    // M1 and the 3D flag are written once; the loop changes only the scale limits.
    setTownRow(1, QStringLiteral("M1 = 50, \"3d\" = -1"));
    for (const Case& c : cases) {
        setTownRow(1, QStringLiteral("minscale = ?, maxscale = ?"), {c.minScale, c.maxScale});
        ASSERT_TRUE(dm.World.LoadTown(name(1), false)) << c.what;
        passSplash(town(1));
        // Each case opens at scale 50. At a minimum of 50 only zoom in stays enabled, and at a
        // maximum of 50 only zoom out does.
        ASSERT_DOUBLE_EQ(town(1).Map->Scale(), 50) << c.what;
        EXPECT_EQ(window->MapTools->sbZoomIn->isEnabled(), c.zoomIn) << c.what;
        EXPECT_EQ(window->MapTools->sbZoomOut->isEnabled(), c.zoomOut) << c.what;
        EXPECT_TRUE(window->MapTools->sB3d->isChecked()) << c.what;
        close(1);
    }
}

} // namespace

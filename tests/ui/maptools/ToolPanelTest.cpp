// The tool panel of the main window on a generated sample folder: the side
// buttons open and close its tabs and each city remembers its tab; the map tool
// buttons switch the current city's map tool; the hints come back after
// "Очистить" and the tips button; the mini map follows the current city.
#include "directory/DataModule.h"
#include "directory/Startup.h"
#include "directory/splash/Tips.h"
#include "map/control/Geovant.h"
#include "map/control/MiniPreview.h"
#include "platform/Db.h"
#include "platform/RichView.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/sample/TipsUnit.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/maptools/LineMashtab.h"
#include "ui/maptools/ToolWindows.h"
#include "ui/options/OptionsForm.h"
#include "ui/splash/SplashForm.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QCursor>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class ToolPanel : public SampleWindowTest {
protected:
    // Shown, so that the buttons take clicks where the user would make them.
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        window->show();
    }
    // The region base by -1, the cities by 1, 2...
    TTown& open(int i)
    {
        const QString name = i < 0 ? region->regionBase()->name : cityNamed(i);
        return openCity(name);
    }
    // The i-th city that is not the region base.
    QString cityNamed(int i) const
    {
        for (const auto& c : region->cities)
            if (!c.region && --i == 0)
                return c.name;
        return {};
    }
    const sample::SampleCity& sampleCity(const TTown& town) const { return *region->city(town.Name); }
    void showTab(const TTown& town) { window->Towns->spcTowns->setCurrentWidget(town.TabSheet); }
    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    bool panelOpen() const { return !window->Tools->sToolPanel->isHidden(); }
    // The side buttons that are down, by name.
    QStringList down() const
    {
        QStringList out;
        for (QToolButton* b : {window->Tools->ToolButton, window->Tools->TopicButton, window->Tools->TranspButton, window->Tools->BookmarkBtn,
                               window->Tools->NedvBtn})
            if (b->isChecked())
                out << b->objectName();
        return out;
    }
    static int toolTab(const TTown& town) { return town.Options->ToolTab; }
};

TEST_F(ToolPanel, SideButtonsOpenSwitchAndCloseTheirTabs)
{
    TTown& town = open(1);
    // A city opens on its search tab; the close button starts the table from a closed panel.
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->sTabSheet2);
    EXPECT_EQ(down(), QStringList{QStringLiteral("ToolButton")});
    click(window->Tools->sSpeedButton28);
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(down().isEmpty());

    struct Step {
        QToolButton* TToolPanel::*button;
        bool open;
        QWidget* TToolPanel::*page;
        int toolTab;
        const char* down;
    };
    const Step steps[] = {
        {&TToolPanel::ToolButton, true, &TToolPanel::sTabSheet2, 1, "ToolButton"},
        {&TToolPanel::ToolButton, false, nullptr, -1, nullptr}, // pressed twice: closed again
        {&TToolPanel::TopicButton, true, &TToolPanel::sTabSheet1, 0, "TopicButton"},
        {&TToolPanel::ToolButton, true, &TToolPanel::sTabSheet2, 1, "ToolButton"}, // open on another tab: switches
        {&TToolPanel::BookmarkBtn, true, &TToolPanel::Bookmarks, 3, "BookmarkBtn"},
        {&TToolPanel::BookmarkBtn, false, nullptr, -1, nullptr},
        {&TToolPanel::TopicButton, true, &TToolPanel::sTabSheet1, 0, "TopicButton"},
        {&TToolPanel::TopicButton, false, nullptr, 0, nullptr}, // the rubric tab stays remembered
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        click((*window->Tools).*s.button);
        EXPECT_EQ(panelOpen(), s.open);
        if (s.open) {
            EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), (*window->Tools).*s.page);
            EXPECT_EQ(window->Tools->sToolPanel->height(), 265);
        }
        EXPECT_EQ(toolTab(town), s.toolTab);
        EXPECT_EQ(down(), s.down ? QStringList{QString::fromLatin1(s.down)} : QStringList{});
    }
}

TEST_F(ToolPanel, TabChangesAndTheCloseButton)
{
    TTown& town = open(1);
    ASSERT_TRUE(panelOpen());
    window->Tools->sPageControl1->setCurrentWidget(window->Tools->sTabSheet3);
    EXPECT_EQ(window->Tools->sToolPanel->height(), 300);
    EXPECT_EQ(down(), QStringList{QStringLiteral("NedvBtn")});
    EXPECT_EQ(toolTab(town), 4);
    window->Tools->sPageControl1->setCurrentWidget(window->Tools->TabTransp);
    EXPECT_EQ(window->Tools->sToolPanel->height(), 265);
    EXPECT_EQ(down(), QStringList{QStringLiteral("TranspButton")});
    EXPECT_EQ(toolTab(town), 2);

    click(window->Tools->sSpeedButton28);
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(down().isEmpty());
    EXPECT_EQ(toolTab(town), 2);
    // "Показать" after "Скрыть" opens the city's last tab again.
    window->Directory->sSpeedButton6->click();
    window->Directory->sSpeedButton5->click();
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->TabTransp);
    EXPECT_EQ(down(), QStringList{QStringLiteral("TranspButton")});
}

// Only the user's own choice of a tab runs the tab change handler: the side
// buttons and "Показать" set the page themselves. A remembered tab is its
// side button's code, 2 for either transport page.
TEST_F(ToolPanel, SideButtonsSetThePageWithoutTheChangeHandler)
{
    TTown& town = open(2);
    ASSERT_EQ(town.Options->VerTrnsp, 1); // the map's stops: TabTransp1
    TToolPanel& tools = *window->Tools;
    QSignalSpy changes(tools.sPageControl1, &QTabWidget::currentChanged);
    for (QToolButton* b : {tools.TopicButton, tools.BookmarkBtn, tools.NedvBtn, tools.ToolButton, tools.TranspButton})
        if (!b->isHidden())
            click(b);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(tools.sPageControl1->currentWidget(), tools.TabTransp1);
    EXPECT_EQ(toolTab(town), 2);
    window->Directory->sSpeedButton6->click();
    window->Directory->sSpeedButton5->click();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(tools.sPageControl1->currentWidget(), tools.TabTransp1);
    EXPECT_EQ(down(), QStringList{QStringLiteral("TranspButton")});

    // The user's click on a tab does run it.
    QTabBar* bar = tools.sPageControl1->tabBar();
    const auto clickTab = [&](QWidget* page) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tools.sPageControl1->indexOf(page)).center());
    };
    clickTab(tools.Bookmarks);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(toolTab(town), 3);
    EXPECT_EQ(down(), QStringList{QStringLiteral("BookmarkBtn")});
    clickTab(tools.TabTransp1);
    EXPECT_EQ(toolTab(town), 2);
    EXPECT_EQ(down(), QStringList{QStringLiteral("TranspButton")});
    // Closed on any tab, every side button is up.
    click(tools.sSpeedButton28);
    EXPECT_TRUE(down().isEmpty());
}

TEST_F(ToolPanel, TheRegionBaseRefusesTheSearchTabAndClosesThePanel)
{
    // Start-up marks the region base; the fixture only discovers the cities.
    dm.World.Town(dm.World.FindTown(region->regionBase()->name))->IsRegion = true;
    TTown& city = open(1);
    TTown& base = open(-1);
    ASSERT_TRUE(base.IsRegion);
    {
        MessageRecorder messages;
        click(window->Tools->ToolButton);
        EXPECT_EQ(messages.texts(), std::vector<QString>{QStringLiteral(
                                        "Поиск организаций не доступен на карте области. Выберите нужный город в "
                                        "меню \"Открыть\".")});
    }
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(down().isEmpty());

    // Brought forward, a city opens the panel on its search tab; the region
    // base closes it again.
    showTab(city);
    ASSERT_EQ(dm.World.Current, city.Id);
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->sTabSheet2);
    EXPECT_EQ(down(), QStringList{QStringLiteral("ToolButton")});
    showTab(base);
    ASSERT_EQ(dm.World.Current, base.Id);
    EXPECT_FALSE(panelOpen());
    EXPECT_TRUE(down().isEmpty());
}

// At the region base the rubrics, or any tab of the panel, leave the list of
// cities in sight, so that a city can still be chosen.
TEST_F(ToolPanel, TheRegionBasesCitiesStayInSightOfThePanel)
{
    dm.World.Town(dm.World.FindTown(region->regionBase()->name))->IsRegion = true;
    open(-1);
    const QWidget* towns = window->TownList->sTownPanel;
    const QWidget* panel = window->Tools->sToolPanel;
    // No city name of the list under the panel.
    const auto citiesInSight = [&] {
        const platform::RichView& list = *window->TownList->rvTown;
        for (const auto& c : region->cities) {
            if (c.region)
                continue;
            const QRect r = list.itemRect(list.findItem(c.name));
            if (r.isEmpty() || panel->geometry().intersects(QRect(list.viewport()->mapTo(window.get(), r.topLeft()), r.size())))
                return false;
        }
        return true;
    };
    for (const QSize size : {QSize(1280, 1024), QSize(1024, 768)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        window->resize(size);
        QApplication::processEvents();
        window->ShowTownPanel(true);
        ASSERT_TRUE(towns->isVisible());
        click(window->Tools->TopicButton);
        ASSERT_TRUE(panelOpen());
        EXPECT_TRUE(citiesInSight());
        if (size.width() >= 1280) {
            EXPECT_FALSE(panel->geometry().intersects(towns->geometry()));
        }
        window->Tools->sPageControl1->setCurrentWidget(window->Tools->sTabSheet3);
        EXPECT_TRUE(citiesInSight());
        EXPECT_TRUE(window->MapArea().contains(panel->geometry()));
        window->Tools->sPageControl1->setCurrentWidget(window->Tools->sTabSheet1);
        // Without the list the panel goes back beside the directory.
        const QPoint aside = panel->pos();
        window->TownList->btn1->click();
        EXPECT_NE(panel->pos(), aside);
        window->Tools->HideToolPanel();
    }
}

TEST_F(ToolPanel, EachCityKeepsItsToolTabAndMapTool)
{
    TTown& a = open(1);
    click(window->Tools->TopicButton);
    click(window->MapTools->sSBlinse);
    EXPECT_EQ(a.Map->Instrument(), iLinza);
    EXPECT_EQ(a.Options->Tool, 1 + 1);

    TTown& b = open(2);
    EXPECT_EQ(b.Options->Tool, 1);
    EXPECT_TRUE(window->MapTools->sSBdragmap->isChecked());
    EXPECT_EQ(b.Map->Instrument(), iDragMap);
    click(window->Tools->BookmarkBtn);
    EXPECT_EQ(window->Hooks.ToolTab(), 3);

    showTab(a);
    ASSERT_EQ(dm.World.Current, a.Id);
    EXPECT_EQ(window->Hooks.ToolTab(), 0);
    EXPECT_TRUE(window->MapTools->sSBlinse->isChecked());
    EXPECT_EQ(a.Map->Instrument(), iLinza);
    EXPECT_EQ(b.Map->Instrument(), iDragMap);
}

TEST_F(ToolPanel, TheMeasureButtonTurnsMeasuringOnAndOffAgain)
{
    TTown& town = open(1);
    TfMeasureResult& result = *window->MapTools->fMeasureResult;
    click(window->MapTools->sSBmeasure);
    EXPECT_EQ(town.Map->Instrument(), iMeasure);
    EXPECT_EQ(town.Options->Tool, 3);
    EXPECT_FALSE(result.isHidden());
    EXPECT_EQ(result.lSumm->text(), QStringLiteral("0 м."));

    result.lSumm->setText(QStringLiteral("120 м."));
    click(window->MapTools->sSBmeasure); // pressed while measuring: back to dragging
    EXPECT_EQ(town.Map->Instrument(), iDragMap);
    EXPECT_TRUE(window->MapTools->sSBdragmap->isChecked());
    EXPECT_FALSE(window->MapTools->sSBmeasure->isChecked());
    EXPECT_TRUE(result.isHidden());
    EXPECT_EQ(result.lSumm->text(), QStringLiteral("0 м."));
    EXPECT_EQ(town.Options->Tool, 1);

    // Closing the result window while measuring does the same.
    click(window->MapTools->sSBmeasure);
    result.lLast->setText(QStringLiteral("7 м."));
    result.close();
    EXPECT_EQ(town.Map->Instrument(), iDragMap);
    EXPECT_TRUE(window->MapTools->sSBdragmap->isChecked());
    EXPECT_TRUE(result.isHidden());
    EXPECT_EQ(result.lLast->text(), QStringLiteral("0 м."));

    // The lens, then the hidden region button.
    click(window->MapTools->sSBlinse);
    EXPECT_EQ(town.Map->Instrument(), iLinza);
    window->MapTools->sSpeedButton32->click();
    EXPECT_EQ(town.Map->Instrument(), iRegionRect);
}

TEST_F(ToolPanel, TheMeasureToolMeasuresAndTheLensZooms)
{
    TTown& town = open(1);
    TGeovant& map = *town.Map;
    ASSERT_TRUE(map.isVisible());
    const QPoint middle(map.width() / 2, map.height() / 2);
    click(window->MapTools->sSBmeasure);
    TfMeasureResult& result = *window->MapTools->fMeasureResult;
    QTest::mouseClick(&map, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&map, middle + QPoint(60, 0));
    QTest::mouseMove(&map, middle + QPoint(80, 0));
    ASSERT_EQ(map.MeasurePoints.size(), 2u);
    // The window shows the map's own lengths.
    const double length = map.PolylineLength(map.MeasurePoints);
    EXPECT_GT(length, 0);
    EXPECT_NE(result.lSumm->text(), QStringLiteral("0 м."));
    EXPECT_EQ(result.lSumm->text(), result.lLast->text()) << "one segment: the last is the whole";

    click(window->MapTools->sSBlinse);
    EXPECT_TRUE(map.MeasurePoints.empty());
    const double scale = map.Scale();
    QTest::mouseClick(&map, Qt::LeftButton, {}, middle);
    EXPECT_GT(map.Scale(), scale);
}

TEST_F(ToolPanel, ClearAndTheTipsButtonBringThePlaceholdersBack)
{
    TTown& town = open(1);
    click(window->Tools->ToolButton);
    for (TPlaceholderEdit* box : window->Search->SearchBoxes()) {
        box->enterRule();
        box->setText(QStringLiteral("аптека"));
    }
    window->Search->sBClear->click();
    for (TPlaceholderEdit* box : window->Search->SearchBoxes()) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->Tag(), 0);
        EXPECT_EQ(box->text(), box->hint());
        EXPECT_TRUE(box->value().isEmpty());
    }
    EXPECT_TRUE(window->Search->sEMegaFind->font().bold());
    EXPECT_EQ(window->Search->sEMegaFind->hint(), QStringLiteral("Введите слово для поиска.."));

    // The tips button: a box with the user's text shows its placeholder, and
    // the city forgets the text, so a switch of cities does not bring it back.
    window->Search->sEStreet->enterRule();
    window->Search->sEStreet->setText(QStringLiteral("Садовая"));
    EXPECT_EQ(town.Find->RestoreText(TSearchBox::Street), QStringLiteral("Садовая"));
    window->Search->sLTopicBox->show();
    click(window->Search->sSpeedButton4);
    EXPECT_EQ(window->Search->sEStreet->text(), QStringLiteral("Поиск по улице.."));
    EXPECT_EQ(window->Search->sEStreet->Tag(), 0);
    EXPECT_TRUE(town.Find->RestoreText(TSearchBox::Street).isEmpty());
    EXPECT_TRUE(window->Search->sLTopicBox->isHidden());

    // Typing into a box that got its placeholder back while it kept the focus
    // replaces the placeholder.
    for (const QChar c : QStringLiteral("кафе")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window->Search->sETitle, &press);
    }
    EXPECT_EQ(window->Search->sETitle->text(), QStringLiteral("кафе"));
    EXPECT_EQ(window->Search->sETitle->Tag(), 1);
}

TEST_F(ToolPanel, TheMiniMapFollowsTheCurrentCity)
{
    TTown& a = open(1);
    TSmallPreView* preview = window->MapTools->fMinimap->SmallPreView;
    EXPECT_EQ(SmallView(*a.Map), preview);
    click(window->MapTools->sBMiniMap);
    EXPECT_TRUE(window->MapTools->sBMiniMap->isChecked());
    EXPECT_FALSE(window->MapTools->fMinimap->isHidden());
    EXPECT_FALSE(preview->Rendered().isNull());

    EXPECT_TRUE(a.Options->MiniMap);

    // Each city shows the mini map as it had it.
    TTown& b = open(2);
    EXPECT_EQ(SmallView(*b.Map), preview);
    EXPECT_EQ(SmallView(*a.Map), nullptr);
    EXPECT_TRUE(window->MapTools->fMinimap->isHidden());
    EXPECT_FALSE(window->MapTools->sBMiniMap->isChecked());
    showTab(a);
    EXPECT_EQ(SmallView(*a.Map), preview);
    EXPECT_EQ(SmallView(*b.Map), nullptr);
    EXPECT_FALSE(window->MapTools->fMinimap->isHidden());
    EXPECT_TRUE(window->MapTools->sBMiniMap->isChecked());

    click(window->MapTools->sBMiniMap);
    EXPECT_TRUE(window->MapTools->fMinimap->isHidden());
    EXPECT_FALSE(a.Options->MiniMap);
    click(window->MapTools->sBMiniMap);
    window->MapTools->fMinimap->close(); // its close box releases the button
    EXPECT_FALSE(window->MapTools->sBMiniMap->isChecked());
    EXPECT_FALSE(a.Options->MiniMap);
    EXPECT_FALSE(b.Options->MiniMap);

    // Kept in the city's settings file: the city opens with its mini map again.
    click(window->MapTools->sBMiniMap);
    window->Towns->spcTownsCloseBtnClick(window->PageIndex(a.TabSheet));
    showTab(b);
    EXPECT_TRUE(window->MapTools->fMinimap->isHidden());
    open(1);
    EXPECT_TRUE(a.Options->MiniMap);
    EXPECT_FALSE(window->MapTools->fMinimap->isHidden());
    EXPECT_TRUE(window->MapTools->sBMiniMap->isChecked());
}

// The main window's own windows stand over it as windows that belong to it,
// never in the layer above all windows: there the mini map and the measurement
// window covered the print preview, the print dialog and every other window
// opened over the main window.
TEST_F(ToolPanel, TheToolWindowsStandOverTheMainWindowButUnderWindowsOpenedOverIt)
{
    open(1);
    click(window->MapTools->sBMiniMap);
    click(window->MapTools->sSBmeasure);
    for (QWidget* shown : {static_cast<QWidget*>(window->MapTools->fMinimap),
                           static_cast<QWidget*>(window->MapTools->fMeasureResult)}) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown)) << shown->objectName().toStdString();
        EXPECT_EQ(shown->windowHandle()->transientParent(), window->windowHandle()) << shown->objectName().toStdString();
    }
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const Qt::WindowType type = w->windowType();
        if (!w->isWindow() || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
            continue;
        EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << w->objectName().toStdString();
        if (w->windowHandle()) {
            EXPECT_FALSE(w->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) << w->objectName().toStdString();
        }
    }
}

TEST(MiniMapPlace, TheFirstFreeCornerAFreePartOrWhereItCoversLeast)
{
    const QRect area(0, 30, 1000, 700);
    const QSize size(200, 220);
    const QRect slider(930, 80, 24, 200), toolBar(500, 30, 490, 28);
    // The directory on the right: the tool bar and the slider at the map's left.
    const QRect sliderAtLeft(40, 80, 24, 200), toolBarAtLeft(10, 30, 490, 28), directoryAtRight(700, 34, 290, 690);
    const QRect leftHalf(0, 30, 600, 700), cities(620, 60, 380, 260), ads(800, 600, 200, 130);
    struct Case {
        const char* name;
        QRect slider;
        std::vector<QRect> obstacles;
        std::optional<QPoint> remembered;
        QPoint expected;
    };
    const Case cases[] = {
        {"beside the slider", slider, {slider, toolBar}, {}, {925 - 200, 88}},
        {"the panel is there: bottom right", slider, {slider, toolBar, QRect(600, 100, 300, 200)}, {}, {795, 505}},
        {"bottom right taken too: bottom left", slider,
         {slider, toolBar, QRect(600, 100, 300, 200), QRect(700, 600, 100, 100)}, {}, {5, 505}},
        {"the slider at the map's left: right of it", sliderAtLeft, {sliderAtLeft, toolBarAtLeft, directoryAtRight},
         {}, {69, 88}},
        {"no corner free: the free part nearest to the slider", slider, {slider, toolBar, leftHalf, cities, ads}, {},
         {725, 325}},
        {"nothing free: the corner that covers least", slider,
         {QRect(0, 30, 1000, 700), QRect(0, 30, 400, 700), QRect(700, 30, 300, 300)}, {}, {795, 505}},
        {"remembered", slider, {slider}, QPoint(400, 300), {400, 300}},
        {"remembered outside: moved in", slider, {slider}, QPoint(1500, -50), {800, 30}},
    };
    for (const Case& c : cases) {
        const QRect place = MiniMapPlace(area, size, c.slider, 88, c.obstacles, c.remembered);
        EXPECT_EQ(place.topLeft(), c.expected) << c.name;
        EXPECT_EQ(place.size(), size) << c.name;
    }
    // A window smaller than the mini map keeps its top left corner.
    EXPECT_EQ(MiniMapPlace(QRect(0, 30, 150, 150), size, slider, 88, {}, {}).topLeft(), QPoint(0, 30));

    // The measurement window beside the mini map, else under it.
    const QRect miniMap(QPoint(725, 88), size);
    const QSize measure(190, 90);
    std::vector<QRect> obstacles{slider, toolBar, miniMap};
    EXPECT_EQ(MeasureResultPlace(area, measure, miniMap, obstacles).topLeft(), QPoint(530, 88));
    obstacles.push_back(QRect(300, 60, 400, 300));
    EXPECT_EQ(MeasureResultPlace(area, measure, miniMap, obstacles).topLeft(), QPoint(725, 313));
}

// With the directory on the right and in a small window at the region base,
// the mini map and the measurement window covered the directory's buttons and
// first cards and the list of cities.
TEST_F(ToolPanel, TheToolWindowsKeepToTheMapBesideTheDirectoryOnEitherSide)
{
    dm.World.Town(dm.World.FindTown(region->regionBase()->name))->IsRegion = true;
    TTown& base = open(-1);
    ASSERT_TRUE(window->TownList->sTownPanel->isVisible());
    click(window->MapTools->sBMiniMap);
    click(window->MapTools->sSBmeasure);
    const QWidget* mini = window->MapTools->fMinimap;
    const QWidget* measure = window->MapTools->fMeasureResult;
    ASSERT_TRUE(mini->isVisible() && measure->isVisible());
    const auto inWindow = [this](const QWidget* w) {
        return QRect(window->mapFromGlobal(w->frameGeometry().topLeft()), w->frameGeometry().size());
    };
    const auto expectClear = [&](const QString& what) {
        const QRect miniPlace = inWindow(mini), measurePlace = inWindow(measure);
        EXPECT_FALSE(miniPlace.intersects(measurePlace)) << what.toStdString();
        for (const QRect& r : {miniPlace, measurePlace}) {
            EXPECT_TRUE(window->MapArea().contains(r)) << what.toStdString();
            for (const QRect& panel : window->MapTools->PanelsOverMap()) {
                if (panel == measurePlace)
                    continue;
                EXPECT_FALSE(r.intersects(panel)) << what.toStdString();
            }
        }
    };
    expectClear(QStringLiteral("left"));
    runModal(*window->OptionsForm, *window->MapTools->sbOptions, [&] {
        window->OptionsForm->sSprPosition.Buttons->button(1)->click();
        window->OptionsForm->sBitBtn1->click();
    });
    ASSERT_EQ(base.Options->SprPosition, 1);
    expectClear(QStringLiteral("right"));
    // A restored window, and one so small that the windows have to cover a
    // part: they stay on the map and apart.
    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
        window->resize(size);
        QApplication::processEvents();
        for (const int position : {1, 0}) {
            base.Options->SprPosition = position;
            window->ArrangePanels();
            const QString what = QStringLiteral("%1 at %2x%3").arg(position).arg(size.width()).arg(size.height());
            if (size.width() > 800) {
                expectClear(what);
                continue;
            }
            EXPECT_FALSE(inWindow(mini).intersects(inWindow(measure))) << what.toStdString();
            EXPECT_TRUE(window->MapArea().contains(inWindow(mini))) << what.toStdString();
            EXPECT_TRUE(window->MapArea().contains(inWindow(measure))) << what.toStdString();
        }
    }
}

TEST_F(ToolPanel, TheMiniMapOpensBesideTheSliderWithItsCaptionWholeAndKeepsItsPlace)
{
    TTown& a = open(1);
    TfMinimap& mini = *window->MapTools->fMinimap;
    EXPECT_GE(mini.width(), QFontMetrics(mini.font()).horizontalAdvance(QStringLiteral("Общий вид")) + 100);
    const auto inWindow = [this](const QWidget& w) {
        return QRect(window->mapFromGlobal(w.pos()), w.size());
    };
    const auto covered = [&](const QWidget* w) {
        return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()).intersects(inWindow(mini));
    };
    click(window->MapTools->sBMiniMap);
    ASSERT_TRUE(mini.isVisible());
    ASSERT_TRUE(a.ScaleBar);
    for (int i = 0; i < TLineMashtab::PieceCount; ++i)
        EXPECT_FALSE(covered(a.ScaleBar->Piece(i))) << i;
    EXPECT_FALSE(covered(window->MapTools->ToolPanel));
    EXPECT_FALSE(covered(window->Tools->sToolPanel));
    EXPECT_TRUE(window->MapArea().contains(inWindow(mini)));
    // Right beside the slider, under the map tools.
    const int sliderLeft = a.ScaleBar->Piece(TLineMashtab::TrackPiece)->mapTo(window.get(), QPoint(0, 0)).x();
    EXPECT_LE(sliderLeft - inWindow(mini).right(), 10);

    // Moved by the user: kept when it comes back, and kept inside the window.
    const QPoint moved = window->mapToGlobal(QPoint(420, 380));
    mini.move(moved);
    click(window->MapTools->sBMiniMap);
    EXPECT_FALSE(mini.isVisible());
    click(window->MapTools->sBMiniMap);
    EXPECT_EQ(mini.pos(), moved);
    mini.move(window->mapToGlobal(QPoint(window->width() - 40, window->height() - 40)));
    window->resize(window->width() - 100, window->height() - 50);
    QTest::qWait(20);
    EXPECT_TRUE(window->MapArea().contains(inWindow(mini)));
}

// A city brought forward with the measuring tool on shows the measurement
// window where the tool puts it, beside the mini map.
TEST_F(ToolPanel, TheMeasurementWindowComesBackAtItsPlace)
{
    TTown& a = open(1);
    click(window->MapTools->sSBmeasure);
    TfMeasureResult& result = *window->MapTools->fMeasureResult;
    const QPoint place = result.pos();
    result.move(place + QPoint(-200, 150));
    open(2);
    EXPECT_TRUE(result.isHidden());
    showTab(a);
    ASSERT_EQ(dm.World.Current, a.Id);
    EXPECT_FALSE(result.isHidden());
    EXPECT_EQ(result.pos(), place);

    // It keeps that place as the window changes size (restored from maximised).
    window->resize(window->width() - 150, window->height() - 60);
    QApplication::processEvents();
    const QPoint kept = result.pos();
    click(window->MapTools->sSBmeasure);
    ASSERT_TRUE(result.isHidden());
    click(window->MapTools->sSBmeasure);
    EXPECT_EQ(result.pos(), kept);
}

TEST_F(ToolPanel, TipsComeFromTheCityOrAreBuiltIn)
{
    TTown& city = open(1);
    LoadTips(city, dm.QAdr, ProgramName, city.Name);
    EXPECT_EQ(city.Tips, sample::sampleTips(sampleCity(city)));
    LoadTips(city, dm.QAdr, ProgramName, city.Name); // filled once
    EXPECT_EQ(city.Tips.size(), 5);
    QLabel label;
    ShowRandomTip(city, label);
    EXPECT_TRUE(city.Tips.contains(label.text()));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);

    // The region base has no Tips table: its splash gave it the built-in tips,
    // with the names put in.
    TTown& base = open(-1);
    ASSERT_EQ(base.Tips.size(), 14);
    EXPECT_EQ(base.Tips[0], QStringLiteral("В ") + ProgramName + u' ' + base.Name +
                                QStringLiteral(" есть Афиша всей культурной жизни города! Театры, музеи, кино, "
                                               "клубы, цирк, концерты, спортивные события и многое другое.."));
    EXPECT_EQ(base.Tips[7], QStringLiteral("Что в ") + ProgramName + u' ' + base.Name +
                                QStringLiteral(" можно расположить справочник как слева, так и справа."));
    EXPECT_EQ(base.Tips[13], QStringLiteral("Что существует возможность посмотреть Афишу на текущий день, на завтра, "
                                            "на выходные, на месяц вперёд."));
}

TEST(Tips, AnEmptyTableGivesNoTipAndAMissingColumnReachesTheCaller)
{
    QTemporaryDir dir;
    platform::DbConnection db;
    db.open(dir.filePath(QStringLiteral("info.db")), platform::DbMode::Create);
    db.exec(QStringLiteral("CREATE TABLE Tips (id INTEGER PRIMARY KEY, tipsText TEXT)"));
    platform::DbDataset query(&db);
    TTown town;
    LoadTips(town, query, QStringLiteral("П"), QStringLiteral("Г"));
    EXPECT_TRUE(town.Tips.isEmpty());
    EXPECT_TRUE(RandomTip(town).isEmpty());
    QLabel label(QStringLiteral("прежний"));
    ShowRandomTip(town, label);
    EXPECT_TRUE(label.text().isEmpty());

    db.exec(QStringLiteral("DROP TABLE Tips"));
    db.exec(QStringLiteral("CREATE TABLE Tips (id INTEGER PRIMARY KEY, other TEXT)"));
    db.exec(QStringLiteral("INSERT INTO Tips (other) VALUES ('x')"));
    EXPECT_THROW(LoadTips(town, query, QStringLiteral("П"), QStringLiteral("Г")), platform::DbError);
}

TEST_F(ToolPanel, APrintMenuClosedElsewhereLeavesItsButtonPlain)
{
    openShownCity();
    QToolButton* print = window->MapTools->sSpeedButton37;
    QMenu* menu = window->MapTools->DDPrint;
    // The menu opened from the lit button and closed with the pointer at `at`.
    const auto openAndCloseWithThePointerAt = [&](QPoint at) {
        print->setAttribute(Qt::WA_UnderMouse, true);
        QCursor::setPos(at);
        menu->popup(print->mapToGlobal(QPoint(0, print->height())));
        menu->hide();
        QApplication::processEvents();
    };
    // The pointer went from the button down to the map while the menu had it.
    openAndCloseWithThePointerAt(window->mapToGlobal(window->rect().center()));
    EXPECT_FALSE(print->underMouse());
    // Closed with the pointer still on it, the button stays lit.
    openAndCloseWithThePointerAt(print->mapToGlobal(print->rect().center()));
    EXPECT_TRUE(print->underMouse());
}

} // namespace

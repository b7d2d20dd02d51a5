/*
 * Tests the main window built over a small world of four towns: which controls exist and what they
 * say, the initial pages, timers and hidden controls, the placeholder rule of the search boxes,
 * the sizing of city tabs, the city menu and list, and the folding of the directory panel. Each
 * fixture test fills a TWorld, builds the form over it, shows it and lets pending events run, so
 * geometry is real before anything is read. Outside effects are observed by putting recording
 * lambdas into the form's Hooks callbacks (LoadTown, CloseTownTab, SaveSettings, ToolTab) before
 * acting. Plain tests check the helpers LayoutTabsGeometry and TownMenuCaption directly, and one
 * test swaps the global ProgramName to check the plan edition's wording.
 */
#include "directory/Startup.h"
#include "directory/World.h"
#include "platform/RichView.h"
#include "ui/MainWindow.h"
#include "ui/RVStyle1.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Three cities as discovery leaves them: a region base first.
void fillWorld(TWorld& world)
{
    // Arguments are name, path, year and month; the month shows in the city menu, so 3 gives
    // "Март", 12 "Декабрь" and 0 no month name. Towns get indexes 0 to 3 in this order, and the
    // menu actions carry these indexes as data.
    world.AddTown(QStringLiteral("Город"), QStringLiteral("/p/a"), 2009, 3);
    // The lower-case "область" makes this town the region base that the city menu lists first.
    world.AddTown(QStringLiteral("Озёрская область"), QStringLiteral("/p/b"), 2010, 12);
    world.AddTown(QStringLiteral("Заречный"), QStringLiteral("/p/c"), 2011, 0);
    // Spelled with a capital "Область", this town is listed among the ordinary cities, after the
    // separator.
    world.AddTown(QStringLiteral("Северная Область"), QStringLiteral("/p/d"), 2008, 1);
    // The first town is current; the directory panel test later marks this same town as a region
    // base.
    world.Current = 0;
}

// Only buttons, labels and actions have a caption here; any other object, such as a search edit,
// gives an empty string, which the caller never compares.
QString widgetCaption(QObject* o)
{
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text();
    return {};
}

// Widgets are tried first, since QAction is not a QWidget and keeps its own tooltip.
QString widgetHint(QObject* o)
{
    if (auto* w = qobject_cast<QWidget*>(o))
        return w->toolTip();
    if (auto* a = qobject_cast<QAction*>(o))
        return a->toolTip();
    return {};
}

// The control of that name in the main window itself, not in one of its own
// windows: the discounts window has buttons named as the bookmark tab's.
QObject* ownControl(QWidget* form, const QString& name)
{
    // findChildren searches the whole object tree by objectName, so one name can match in several
    // windows.
    for (QObject* o : form->findChildren<QObject*>(name)) {
        const auto* w = qobject_cast<QWidget*>(o);
        // Objects that are not widgets, such as actions and timers, have no window and are taken
        // as they are; a widget counts only when its top-level window is the form itself.
        if (!w || w->window() == form)
            return o;
    }
    return nullptr;
}

// The world is declared before the form, so it is built first and destroyed after the form.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        // The world must be filled before the form is constructed: the city menu test reads the
        // menu actions without any further call.
        fillWorld(world);
        form = std::make_unique<TForm1>(world);
        // 1024x768 is above the 800x600 minimum size that a later test checks.
        form->resize(1024, 768);
        form->show();
        form->setEnabled(true);
        // Running pending events lets show and layout happen, so tab rectangles, item rectangles
        // and panel heights hold real values when the tests read them.
        QApplication::processEvents();
    }
    TWorld world;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindowTest, ControlsHaveTheirNamesCaptionsAndHints)
{
    struct Case {
        const char* name;
        // The hint field has the same rule as the caption: nullptr means it is not compared.
        const char* caption; // nullptr: not checked
        const char* hint;
    };
    const Case cases[] = {
        {"AddTab", "Открыть", "Открыть карту города из списка доступных"},
        {"sBClear", "Очистить", nullptr},
        {"sBFind", "Найти", nullptr},
        {"scbFindInArea", "Искать в выделенной области", nullptr},
        {"sSpeedButton4", nullptr, "Показать подсказки"},
        {"sSpeedButton1", nullptr, "Добавить закладку"},
        {"sSpeedButton2", nullptr, "Редактировать название закладки"},
        {"sSpeedButton17", nullptr, "Удалить закладку"},
        {"SpeedButton2", nullptr, "Свернуть все карточки"},
        {"SpeedButton1", nullptr, "Развернуть все карточки"},
        {"sBHistoryBack", nullptr, "История: назад"},
        {"sBHistoryNext", nullptr, "История: вперед"},
        {"sSpeedButton5", "Показать", "Показать панель справочника и окно поиска"},
        {"sSpeedButton6", "Скрыть", "Скрыть панель справочника и окно поиска"},
        {"sSBdragmap", nullptr, "Инструмент: Основной"},
        {"sSBlinse", nullptr, "Инструмент: Лупа"},
        {"sSBmeasure", nullptr, "Инструмент: измерение расстояний"},
        {"sBMiniMap", nullptr, "Общий вид"},
        {"sB3d", nullptr, "Псевдо3D"},
        {"sSpeedButton29", nullptr, "Поиск объектов на карте"},
        {"sbOptions", nullptr, "Настройки"},
        {"sbUpdate", nullptr, "Запустить центр обновлений"},
        {"TranspButton", nullptr, "Транспортная схема"},
        {"sbStationA", "> >", "Показать остановку на карте"},
        {"sbStationB", "> >", "Показать остановку на карте"},
        {"sbFindMarshrut", "Найти проезд", nullptr},
        {"sbNedvUpdate", "Обновление", nullptr},
        {"sbNedvFind", "Найти", nullptr},
        {"sCheckBox8", "Комнаты", nullptr},
        {"sCheckBox12", "4-комн. и более", nullptr},
        {"sCheckBox13", "Частные дома", nullptr},
        {"N2", "Печать фрагмента &карты", nullptr},
        {"N3", "Печать &справочника", "Печатаются только развернутые карточки справочника"},
        {"N14", "Печать карты и справочника", nullptr},
        {"N12", "Афиша города", nullptr},
        {"N13", "Расписание транспорта", nullptr},
        {"nTV", "Телепрограмма", nullptr},
        {"N4", "&Добавить комментарий", nullptr},
        {"N5", "&Изменить комментарий", nullptr},
        {"N8", "&Удалить комментарий", nullptr},
        {"N15", "Копировать &адрес сайта", nullptr},
        {"N9", "&Развернуть все карточки", nullptr},
        {"N10", "&Свернуть все карточки", nullptr},
        {"sEMegaFind", "", "Поиск по ключевому слову.."},
        {"sEPhone", "", "Поиск по номеру телефона.."},
        {"sEEmail", "", "Поиск по e-mail адресу.."},
    };
    for (const Case& c : cases) {
        QObject* o = ownControl(form.get(), QString::fromLatin1(c.name));
        // ASSERT ends the test at the first missing control, because the lines after it would use
        // a null object.
        ASSERT_NE(o, nullptr) << c.name;
        // A null or empty caption is skipped; the three search edits list "" because they have no
        // text caption to compare.
        if (c.caption && *c.caption) {
            EXPECT_EQ(widgetCaption(o), QString::fromUtf8(c.caption)) << c.name;
        }
        if (c.hint) {
            EXPECT_EQ(widgetHint(o), QString::fromUtf8(c.hint)) << c.name;
        }
    }
    // These tooltips are rich text opening with a bold title, so only that prefix is compared.
    EXPECT_TRUE(form->Tools->BookmarkBtn->toolTip().startsWith(QStringLiteral("<b>Закладки на карте</b>")));
    EXPECT_TRUE(form->Tools->NedvBtn->toolTip().startsWith(QStringLiteral("<b>Недвижимость</b>")));
    // The discounts action's text is built from ProgramName, so it follows the edition the program
    // runs as.
    EXPECT_EQ(form->Directory->nDiscont->text(), QStringLiteral("Скидки с ") + ProgramName);

    // Every member names the control it holds.
    for (const char* name : {"spcTowns", "TownMenu", "sTownPanel", "rvTown", "btn1", "sToolPanel", "sDragBar1",
                             "sSpeedButton28", "sPageControl1", "sEdit1", "sListBox1", "sListBox2", "lbMapBookmark",
                             "scbStationA", "scbStationB", "scbMarshrut", "sSpeedButton36", "seStationFind",
                             "slbStations", "seNedvPriceBeg", "seNedvPriceEnd", "scbNedvTypes", "scbAgent",
                             "sLTopicBox", "sLStreetBox", "sLNumberBox", "sBannerPanel", "BannerImage", "ToolButton",
                             "TopicButton", "BookmarkBtn", "NedvBtn", "sbMenu", "DDaddition", "spcNavigate", "stsSprav",
                             "stsNedv", "stsTransp", "rvFull", "rvNedvView", "scbNedvSort", "rvTransp",
                             "sSpravBtnPanel", "ToolPanel", "sbZoomIn", "sbZoomOut", "sSpeedButton32",
                             "sSpeedButton37", "DDPrint", "sSpeedButton8", "sRecBtnPanel", "ImPanel", "imPanel2",
                             "PopupMenu1", "ActionList1", "ClearLogo", "StreetCompare", "BannerTimer", "MenuTimer"})
        EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
}

TEST_F(MainWindowTest, PagesTimersAndHiddenControlsAreAsTheFormHasThem)
{
    // Six tool pages, with "Транспорт" present twice; the count and every title are checked in
    // order.
    const QStringList tools = {"Рубрики", "Поиск", "Транспорт", "Закладки на карте", "Недвижимость", "Транспорт"};
    ASSERT_EQ(form->Tools->sPageControl1->count(), tools.size());
    for (int i = 0; i < tools.size(); ++i)
        EXPECT_EQ(form->Tools->sPageControl1->tabText(i), tools[i]) << i;
    // The page indexes are the remembered tool tabs of the cities.
    EXPECT_EQ(form->Tools->sPageControl1->widget(0), form->Tools->sTabSheet1);
    EXPECT_EQ(form->Tools->sPageControl1->widget(1), form->Tools->sTabSheet2);
    // Index 2 is skipped: only the pages a city can remember as its tool tab are checked by
    // identity.
    EXPECT_EQ(form->Tools->sPageControl1->widget(3), form->Tools->Bookmarks);
    EXPECT_EQ(form->Tools->sPageControl1->widget(4), form->Tools->sTabSheet3);
    EXPECT_EQ(form->Directory->spcNavigate->tabText(0), QStringLiteral("Организации"));
    EXPECT_EQ(form->Directory->spcNavigate->tabText(1), QStringLiteral("Недвижимость"));
    EXPECT_EQ(form->Directory->spcNavigate->tabText(2), QStringLiteral("Транспорт"));
    EXPECT_EQ(form->Banners->BannerTimer->interval(), 5000);
    EXPECT_EQ(form->Directory->MenuTimer->interval(), 2000);
    // The banner timer has its 5 second interval set but is not running when the window opens.
    EXPECT_FALSE(form->Banners->BannerTimer->isActive());
    // Each of these widgets exists but is not visible once the window is shown.
    const QList<QWidget*> hidden = {form->Search->scbFindInArea, form->Rubrics->sListBox2,   form->MapTools->sbZoomIn,
                                    form->MapTools->sbZoomOut,     form->MapTools->sSpeedButton32, form->Directory->sSpeedButton5,
                                    form->TownList->sTownPanel,    form->Search->sLTopicBox,  form->Search->sLStreetBox,
                                    form->Search->sLNumberBox,   form->RealEstate->scbAgent};
    for (QWidget* w : hidden)
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    for (QAction* a : {form->Cards->N6, form->Cards->N7, form->Cards->N11, form->Cards->N16, form->Directory->nDiscont})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_EQ(form->RealEstate->scbNedvSort->count(), 3);
    EXPECT_EQ(form->RealEstate->scbNedvSort->currentText(), QStringLiteral("Количеству комнат"));
    // One style sheet for every view.
    for (platform::RichView* v : {form->Cards->rvFull, form->RealEstate->rvNedvView, form->Transport->rvTransp, form->TownList->rvTown})
        EXPECT_EQ(v->model().styles(), form->RVStyle1);
    // The style count equals RVText::Count, so building the form adds no text style beyond the
    // standard ones.
    EXPECT_EQ(form->RVStyle1->textStyleCount(), RVText::Count);
    EXPECT_EQ(form->minimumSize(), QSize(800, 600));
}

TEST_F(MainWindowTest, SearchBoxesFollowThePlaceholderRule)
{
    const QStringList hints = {"Введите слово для поиска..", "Поиск по названию..", "№ телефона..",
                               "Поиск по рубрике..", "Поиск по улице..", "№ дома..", "Адрес сайта..", "E-mail.."};
    // The eight boxes come in the same order as the hints list; only box 0, the keyword box, shows
    // its hint in bold.
    const auto boxes = form->Search->SearchBoxes();
    ASSERT_EQ(boxes.size(), 8);
    for (int i = 0; i < 8; ++i) {
        TPlaceholderEdit* box = boxes[i];
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->text(), hints[i]);
        EXPECT_EQ(box->Tag(), 0);
        // In hint state Tag is 0, the text is the hint in gray, and value() stays empty.
        EXPECT_TRUE(box->value().isEmpty()) << "a hint is never a value";
        EXPECT_EQ(box->palette().color(QPalette::Text), QColor(Qt::gray));
        EXPECT_EQ(box->font().bold(), i == 0);

        // Taking focus leaves hint state: text cleared, Tag 1, black and not bold.
        box->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->Tag(), 1);
        EXPECT_FALSE(box->font().bold());
        EXPECT_EQ(box->palette().color(QPalette::Text), QColor(Qt::black));
        // Entering again keeps what is there.
        QTest::keyClicks(box, QStringLiteral("cafe"));
        // Calling the enter rule again on a box already out of hint state must not clear the typed
        // "cafe".
        box->enterRule();
        EXPECT_EQ(box->value(), QStringLiteral("cafe"));

        // Leaving with a text keeps it; leaving empty (or blank) brings the hint back.
        form->Search->sBFind->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(box->Tag(), 1);
        EXPECT_EQ(box->value(), QStringLiteral("cafe"));
        box->setFocus();
        // Two spaces count as empty: leaving puts the hint back and Tag returns to 0.
        box->setText(QStringLiteral("  "));
        form->Search->sBFind->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(box->Tag(), 0);
        EXPECT_EQ(box->text(), hints[i]);
        EXPECT_TRUE(box->value().isEmpty());
    }
}

TEST_F(MainWindowTest, ValueChangesNeverCarryTheHint)
{
    QStringList seen;
    // Every valueChanged emission is recorded, so the exact sequence can be compared at the end.
    QObject::connect(form->Search->sETitle, &TPlaceholderEdit::valueChanged, [&](const QString& t) { seen << t; });
    form->Search->sETitle->setFocus();
    QTest::keyClicks(form->Search->sETitle, QStringLiteral("ab"));
    // The clear button puts the box back into hint state, and the value it reports is empty, never
    // the hint text.
    form->Search->sSpeedButton20->click(); // the clear button puts the hint back
    EXPECT_EQ(form->Search->sETitle->Tag(), 0);
    EXPECT_EQ(form->Search->sETitle->text(), QStringLiteral("Поиск по названию.."));
    // A text equal to another box's hint is an ordinary value here: it is both reported and kept.
    form->Search->sETitle->setValue(QStringLiteral("№ дома..")); // another box's hint is an ordinary text
    // Entering empties the box, the clear button empties the value.
    EXPECT_EQ(seen, (QStringList{"", "a", "ab", "", "№ дома.."}));
    EXPECT_EQ(form->Search->sETitle->value(), QStringLiteral("№ дома.."));
    // A click brings the box out of its hint even while it keeps the focus.
    form->Search->sETitle->showHint();
    QTest::mouseClick(form->Search->sETitle, Qt::LeftButton);
    EXPECT_EQ(form->Search->sETitle->Tag(), 1);
    EXPECT_TRUE(form->Search->sETitle->text().isEmpty());
}

TEST(LayoutTabs, GivesEveryTabTheSameWidth)
{
    struct Case {
        int w, a, t, n;
        TTabLayout expected;
    };
    // The second field is the tab count times the tab width plus 10, the x of the add button:
    // 8*87+10 = 706, 5*139+10 = 705, and 10 with no tab open.
    const Case cases[] = {
        {792, 83, 150, 8, {87, 8 * 87 + 10}},  // eight tabs share the width
        {792, 83, 150, 1, {150, 160}},         // one tab keeps its full width
        {792, 83, 87, 4, {150, 610}},          // fewer tabs grow back to full width
        {792, 83, 150, 5, {139, 705}},         // Trunc((792 - 83 - 10) / 5) = 139
        {693, 83, 150, 4, {150, 610}},         // exactly fits: 693 - 600 - 83 - 11 = -1 < 0 -> fitted 150
        {792, 83, 150, 0, {150, 10}},          // the last tab closed
        {60, 83, 150, 3, {1, 13}},             // a window narrower than the button
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutTabsGeometry(c.w, c.a, c.t, c.n), c.expected) << c.w << " " << c.n;
}

TEST_F(MainWindowTest, LayoutTabsSizesTheTabsAndPlacesTheButton)
{
    for (int i = 0; i < 3; ++i) {
        // The layout is asked for one tab more than the current count, before the page that tab
        // belongs to is added.
        form->LayoutTabs(form->Towns->spcTowns->count() + 1);
        form->Towns->AddTownPage(QStringLiteral("Город %1").arg(i), i == 0);
    }
    QApplication::processEvents();
    // The expected width comes from the real widths of the tab widget and the add button, with 150
    // as the full tab width and 3 tabs.
    const int expected = LayoutTabsGeometry(form->Towns->spcTowns->width(), form->Towns->AddTab->width(), 150, 3).TabWidth;
    EXPECT_EQ(form->Towns->TabWidth(), expected);
    EXPECT_EQ(form->Towns->spcTowns->tabBar()->tabRect(1).width(), expected);
    EXPECT_EQ(form->Towns->spcTowns->tabBar()->tabRect(1).height(), 20);
    // The button sits at the second field's x, three tab widths plus 10, with a top of 1.
    EXPECT_EQ(form->Towns->AddTab->geometry().topLeft(), QPoint(3 * expected + 10, 1));
    // The first tab has no close button, the others have one.
    const QWidget* first = form->Towns->spcTowns->tabBar()->tabButton(0, QTabBar::RightSide);
    // Tab 0 may have no close button at all or a hidden one; either way it cannot be closed.
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_NE(form->Towns->spcTowns->tabBar()->tabButton(1, QTabBar::RightSide), nullptr);
    EXPECT_TRUE(form->Towns->spcTowns->tabBar()->tabButton(1, QTabBar::RightSide)->isVisible());
    // Each page holds a container for its map.
    ASSERT_NE(form->Towns->TownPage(1), nullptr);
    EXPECT_NE(form->Towns->TownPage(1)->layout(), nullptr);
}

TEST_F(MainWindowTest, ClosingATabLetsTheCityGoAndRemovesThePage)
{
    for (int i = 0; i < 2; ++i)
        form->Towns->AddTownPage(QStringLiteral("Город %1").arg(i), false);
    QList<int> closed;
    // The hook records each index it is asked to close.
    form->Hooks.CloseTownTab = [&](int index) { closed << index; };
    // The signal goes through the form's own handler: it calls the hook with index 0 and removes
    // that page, leaving "Город 1".
    emit form->Towns->spcTowns->tabCloseRequested(0);
    EXPECT_EQ(closed, QList<int>{0});
    ASSERT_EQ(form->Towns->spcTowns->count(), 1);
    EXPECT_EQ(form->Towns->spcTowns->tabText(0), QStringLiteral("Город 1"));
    // Index 5 is out of range, so the hook is not called again.
    form->Towns->spcTownsCloseBtnClick(5); // no such tab
    EXPECT_EQ(closed, QList<int>{0});
}

TEST_F(MainWindowTest, CityMenuListsRegionBasesFirstEachWithASeparator)
{
    const QList<QAction*> items = form->Towns->TownMenu->actions();
    // One region base, one separator and three cities give 5 actions.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Озёрская область (Декабрь 2010)"));
    // Action data is the town's index in the world, not its position in the menu: 1, 0 and 3.
    EXPECT_EQ(items[0]->data().toInt(), 1);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Город (Март 2009)"));
    EXPECT_EQ(items[2]->data().toInt(), 0);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Заречный ( 2011)")); // month 0 has no name
    // "Область" with a capital letter is not a region base here.
    EXPECT_EQ(items[4]->text(), QStringLiteral("Северная Область (Январь 2008)"));
    EXPECT_EQ(items[4]->data().toInt(), 3);

    QStringList loaded;
    form->Hooks.LoadTown = [&](const QString& name, bool hide) {
        // "+" marks a call made with the hide flag; menu picks are recorded without it.
        loaded << name + (hide ? "+" : "");
        return true;
    };
    items[2]->trigger();
    items[0]->trigger();
    // Names arrive in the order the actions were triggered, not in menu order.
    EXPECT_EQ(loaded, (QStringList{"Город", "Озёрская область"}));
}

TEST(TownMenuCaption, NamesTheMonthOrNothing)
{
    EXPECT_EQ(TownMenuCaption(QStringLiteral("А"), 2012, 5), QStringLiteral("А (Май 2012)"));
    EXPECT_EQ(TownMenuCaption(QStringLiteral("А"), 2012, 12), QStringLiteral("А (Декабрь 2012)"));
    // Only months 1 to 12 have names; any other value leaves the parentheses with the space and
    // the year.
    for (int month : {0, 13, -1, 1000})
        EXPECT_EQ(TownMenuCaption(QStringLiteral("А"), 2012, month), QStringLiteral("А ( 2012)")) << month;
}

TEST_F(MainWindowTest, CityListLinksOpenTheirCity)
{
    // The region base is made current before the list is built; it does not appear among the
    // listed names.
    world.Current = 1;
    form->TownList->ShowTownList();
    const auto& items = form->TownList->rvTown->model().body.items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, QStringLiteral("Для поиска информации об организациях выберите нужный город:"));
    EXPECT_EQ(items[0].textStyle, RVText::BlueHeadings);
    QStringList names;
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].textStyle, RVText::TownName);
        EXPECT_EQ(items[i].paraStyle, RVPara::StopsIndent);
        names << items[i].text;
    }
    EXPECT_EQ(names, (QStringList{"Город", "Заречный", "Северная Область"}));

    QStringList loaded;
    form->Hooks.LoadTown = [&](const QString& name, bool hide) {
        loaded << name + (hide ? "+" : "");
        return true;
    };
    // The panel is shown, raised and laid out so the view has real item rectangles to click.
    form->TownList->sTownPanel->show();
    form->TownList->sTownPanel->raise();
    QApplication::processEvents();
    const int serial = form->TownList->rvTown->findItem(QStringLiteral("Заречный"));
    ASSERT_GE(serial, 0);
    const QRect r = form->TownList->rvTown->itemRect(serial);
    ASSERT_FALSE(r.isEmpty());
    // The click lands 2 pixels right of the centre of the town's item and must load that town
    // once, without the hide flag.
    QTest::mouseClick(form->TownList->rvTown->viewport(), Qt::LeftButton, {}, r.center() + QPoint(2, 0));
    EXPECT_EQ(loaded, QStringList{"Заречный"});
    // The heading is no link.
    const int heading = form->TownList->rvTown->findItem(items[0].text);
    // A click on the heading leaves the record unchanged.
    QTest::mouseClick(form->TownList->rvTown->viewport(), Qt::LeftButton, {}, form->TownList->rvTown->itemRect(heading).center());
    EXPECT_EQ(loaded, QStringList{"Заречный"});

    // btn1 hides the city list panel.
    form->TownList->btn1->click();
    EXPECT_FALSE(form->TownList->sTownPanel->isVisible());
}

TEST_F(MainWindowTest, ClosingTheWindowSavesTheSettings)
{
    int saved = 0;
    // Closing the window must call the save hook exactly once.
    form->Hooks.SaveSettings = [&] { ++saved; };
    form->close();
    EXPECT_EQ(saved, 1);
}

TEST_F(MainWindowTest, HideAndShowTheDirectoryPanel)
{
    int toolTab = 1;
    // The hook says tool tab 1 is remembered, so unfolding brings back sTabSheet2 with ToolButton
    // down.
    form->Hooks.ToolTab = [&] { return toolTab; };
    const int fullHeight = form->Directory->sBannerPanel->height();
    // The "Скрыть" button folds the panel: the tool panel hides, "Показать" replaces "Скрыть", and
    // history back is disabled.
    form->Directory->sSpeedButton6->click();
    // Folded, the panel keeps its banner, side buttons and button row, each
    // whole and none over another; the result pages go.
    QWidget* panel = form->Directory->sBannerPanel;
    EXPECT_LT(panel->height(), fullHeight);
    EXPECT_FALSE(form->Directory->spcNavigate->isVisibleTo(panel));
    QList<QWidget*> parts{form->Banners->BannerImage, form->Directory->sSpravBtnPanel};
    for (QToolButton* b : {form->Tools->ToolButton, form->Tools->TopicButton, form->Tools->TranspButton,
                           form->Tools->BookmarkBtn, form->Tools->NedvBtn, form->Directory->sbMenu})
        if (b->isVisibleTo(panel))
            parts << b;
    // The side buttons stand in a row of their own: all in the panel's terms.
    const auto inPanel = [&](const QWidget* w) { return QRect(w->mapTo(panel, QPoint()), w->size()); };
    for (int i = 0; i < parts.size(); ++i) {
        const QRect r = inPanel(parts[i]);
        EXPECT_TRUE(panel->rect().contains(r)) << parts[i]->objectName().toStdString();
        // A part counts as whole when it is at least as tall as its size hint.
        EXPECT_GE(r.height(), parts[i]->sizeHint().height()) << parts[i]->objectName().toStdString();
        // Each pair is checked once, starting past i, so no part lies over another.
        for (int k = i + 1; k < parts.size(); ++k)
            EXPECT_FALSE(r.intersects(inPanel(parts[k])))
                << parts[i]->objectName().toStdString() << " " << parts[k]->objectName().toStdString();
    }
    EXPECT_FALSE(form->Tools->sToolPanel->isVisible());
    EXPECT_TRUE(form->Directory->sSpeedButton5->isVisible());
    EXPECT_FALSE(form->Directory->sSpeedButton6->isVisible());
    EXPECT_FALSE(form->Cards->sBHistoryBack->isEnabled());

    // Unfolding restores the full height and the result pages, and enables history back again.
    form->Directory->sSpeedButton5->click();
    EXPECT_EQ(form->Directory->sBannerPanel->height(), fullHeight);
    EXPECT_TRUE(form->Directory->spcNavigate->isVisibleTo(panel));
    EXPECT_TRUE(form->Tools->sToolPanel->isVisible());
    EXPECT_EQ(form->Tools->sPageControl1->currentWidget(), form->Tools->sTabSheet2);
    EXPECT_TRUE(form->Tools->ToolButton->isChecked());
    EXPECT_TRUE(form->Cards->sBHistoryBack->isEnabled());

    // The region base gets no tool panel, but the side button of its tab down.
    ASSERT_TRUE(world.CurrentTown());
    // With the current town marked as region base, folding releases ToolButton, and unfolding
    // presses it again while the tool panel stays hidden.
    world.CurrentTown()->IsRegion = true;
    form->Directory->sSpeedButton6->click();
    EXPECT_FALSE(form->Tools->ToolButton->isChecked());
    form->Directory->sSpeedButton5->click();
    EXPECT_FALSE(form->Tools->sToolPanel->isVisible());
    EXPECT_TRUE(form->Tools->ToolButton->isChecked());
}

} // namespace

namespace {

TEST_F(MainWindowTest, DragBarMovesTheToolPanelAndClosesTheRubricList)
{
    // The rubric list is shown first so that its closing on the press can be seen.
    form->Search->sLTopicBox->show();
    const QPoint before = form->Tools->sToolPanel->pos();
    const QPoint grab(10, 5);
    // Pressing on the drag bar closes the rubric list before any movement.
    QTest::mousePress(form->Tools->sDragBar1, Qt::LeftButton, {}, grab);
    EXPECT_FALSE(form->Search->sLTopicBox->isVisible());
    // The move carries LeftButton among the held buttons, as during a drag, and a global position
    // mapped from the bar.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(40, 30)), form->Tools->sDragBar1->mapToGlobal(QPointF(grab + QPoint(40, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Tools->sDragBar1, &move);
    // The panel moves by the same 40 by 30 offset as the mouse.
    EXPECT_EQ(form->Tools->sToolPanel->pos(), before + QPoint(40, 30));
    // Release ends the drag so no drag state carries on.
    QTest::mouseRelease(form->Tools->sDragBar1, Qt::LeftButton, {}, grab + QPoint(40, 30));
}

} // namespace

namespace {

TEST(MainWindowEdition, PlanEditionNamesTheMapAPlan)
{
    // ProgramName is global: it is saved here and restored at the end so other tests see the usual
    // edition.
    const QString saved = ProgramName;
    ProgramName = QStringLiteral("КвилоБУР");
    TWorld world;
    world.AddTown(QStringLiteral("Город"), QStringLiteral("/p/a"), 2009, 3);
    {
        // The form lives in its own block, so it is destroyed before ProgramName is restored; it
        // is never shown.
        TForm1 form(world);
        EXPECT_EQ(form.MapTools->N2->text(), QStringLiteral("Печать фрагмента &план-схемы"));
        EXPECT_EQ(form.MapTools->N14->text(), QStringLiteral("Печать план-схемы &и справочника"));
        EXPECT_EQ(form.Tools->sPageControl1->tabText(form.Tools->sPageControl1->indexOf(form.Tools->Bookmarks)),
                  QStringLiteral("Закладки на план-схеме"));
        EXPECT_EQ(form.MapTools->sSpeedButton29->toolTip(), QStringLiteral("Поиск объектов на план-схеме"));
        EXPECT_TRUE(form.Tools->BookmarkBtn->toolTip().startsWith(QStringLiteral("<b>Закладки на план-схеме</b>")));
        EXPECT_EQ(form.Directory->nDiscont->text(), QStringLiteral("Скидки с КвилоБУР"));
        // Under this edition the map is called a plan throughout, and the window title is the
        // program name.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("КвилоБУР"));
    }
    ProgramName = saved;
}

} // namespace

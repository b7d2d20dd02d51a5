// The transport of the main window on a generated sample folder: typing into
// the stop boxes lists the stops, choosing stops and searching lists the
// routes, a route row opens its stops, a stop of the map lists its routes,
// the map-stops page of a city without a transport base lists the map's
// stops, and the timetable opens.
#include "directory/transport/Transport.h"
#include "map/control/Geovant.h"
#include "platform/Paths.h"
#include "platform/RichView.h"
#include "tests/support/HelpHomePage.h"
#include "tests/support/OpenUrlRecorder.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/SampleStreets.h"
#include "tests/support/sample/TranspDbUnit.h"
#include "tests/ui/SampleWindowFixture.h"
#include "ui/RVStyle1.h"
#include "ui/transport/TransportPage.h"
#include "ui/widgets/PlaceholderEdit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <set>

namespace {

using platform::RichContent;
using platform::RichItem;

// The texts of a content in order, tables walked into.
void collect(const RichContent& c, QStringList& out, std::vector<const RichItem*>* items = nullptr)
{
    for (const RichItem& i : c.items) {
        if (i.kind == platform::RichItemKind::Table) {
            const platform::RichTable& t = *i.table();
            for (int r = 0; r < t.rows(); ++r)
                for (int col = 0; col < t.columns(); ++col)
                    collect(t.cell(r, col).content, out, items);
        } else if (!i.text.isEmpty()) {
            out << i.text;
            if (items)
                items->push_back(&i);
        }
    }
}

// Typed letter by letter, Cyrillic as a Russian layout gives it.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}

const platform::RichTable* firstTable(const RichContent& c)
{
    for (const RichItem& i : c.items)
        if (i.table())
            return i.table();
    return nullptr;
}

class Transport : public SampleWindowTest {
protected:
    void SetUp() override
    {
        SampleWindowTest::SetUp();
        window->show();
    }
    // The sample city with a transport base and the one with the map's stops.
    const sample::SampleCity& city(int variant) const
    {
        for (const auto& c : region->cities)
            if (sample::sampleTransportVariant(*region, c) == variant)
                return c;
        return region->cities.front();
    }
    TTown& openTransportCity() { return openCity(city(2).name); }
    TTransportView& view() { return *window->Transport; }
    QStringList shown() const
    {
        QStringList out;
        collect(window->Transport->rvTransp->model().body, out);
        return out;
    }
    // The route labels of the view's route table.
    QStringList routeRows() const
    {
        QStringList out;
        const platform::RichTable* t = firstTable(window->Transport->rvTransp->model().body);
        for (int r = 0; t && r < t->rows(); ++r)
            out << t->cell(r, 0).content.items.front().text;
        return out;
    }
    int tableTag() const
    {
        const platform::RichTable* t = firstTable(window->Transport->rvTransp->model().body);
        return t ? t->tag : 0;
    }
    void type(QComboBox* box, const QString& text)
    {
        box->setFocus();
        typeText(box, text);
    }
    static QString boxText(const QComboBox* box) { return static_cast<TPlaceholderEdit*>(box->lineEdit())->value(); }
    QStringList items(const QComboBox* box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The routes of the plan through both stops, by label.
    std::set<QString> planRoutes(const QString& a, const QString& b) const
    {
        const sample::SampleTransport t = sample::cityTransport(*region, city(2));
        const auto through = [&](const sample::SampleRoute& r, const QString& stop) {
            for (const auto* list : {&r.forward, &r.backward})
                for (int id : *list)
                    for (const auto& p : t.platforms)
                        if (p.id == id && p.stop == stop)
                            return true;
            return false;
        };
        std::set<QString> out;
        for (const auto& r : t.routes)
            if (through(r, a) && through(r, b))
                for (const auto& k : t.types)
                    if (k.id == r.type)
                        out.insert(r.name + ", " + k.name);
        return out;
    }

    OpenUrlRecorder urls;
};

TEST_F(Transport, TypingIntoAStopBoxListsTheStopsThatHoldTheText)
{
    TTown& town = openTransportCity();
    QComboBox* a = view().scbStationA;
    const auto matching = [&](const QString& part) {
        QStringList names;
        for (const auto& s : town.Transport->Stations)
            if (s->Name.toLower().contains(part))
                names << s->Name;
        std::sort(names.begin(), names.end());
        return names;
    };
    // The list opens with eight empty items first, then the matches in
    // alphabetical order.
    type(a, "р");
    QStringList listed = items(a);
    ASSERT_GE(listed.size(), 8);
    EXPECT_EQ(listed.mid(0, 8), QStringList(8, QString()));
    EXPECT_EQ(listed.mid(8), matching("р"));
    EXPECT_TRUE(a->view()->isVisible());
    // Typed on while it is open, the list holds the matches alone.
    type(a, "Е");
    EXPECT_EQ(items(a), matching("ре"));
    ASSERT_FALSE(matching("ре").isEmpty());
    EXPECT_EQ(boxText(a), "рЕ");
    EXPECT_EQ(a->lineEdit()->cursorPosition(), 2);
    a->hidePopup();

    type(a, "ЖЖ");
    EXPECT_EQ(items(a), QStringList{"\"режж\" нигде не встречается.."});
}

TEST_F(Transport, OnlyTheFilterKeysFilterAndEitherWayOfEmptyingEmptiesTheBox)
{
    TTown& town = openTransportCity();
    QComboBox* a = view().scbStationA;
    type(a, "ре");
    a->hidePopup();
    ASSERT_EQ(town.Find->StopText, "ре");

    // Escape empties the box; keys that type nothing leave it so.
    QTest::keyClick(a, Qt::Key_Escape);
    EXPECT_TRUE(boxText(a).isEmpty());
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Shift, Qt::Key_F5}) {
        QTest::keyClick(a, key);
        EXPECT_EQ(a->count(), 0) << key;
        EXPECT_FALSE(a->view()->isVisible()) << key;
        EXPECT_TRUE(boxText(a).isEmpty()) << key;
    }

    // Everything selected and deleted, or the last letter deleted, with the
    // list closed or still open: the box is left as Escape leaves it, and the
    // same text typed again lists its stops again.
    for (const bool listOpen : {false, true})
        for (const Qt::Key erase : {Qt::Key_Backspace, Qt::Key_Delete})
            for (const bool selectAll : {true, false}) {
                SCOPED_TRACE(testing::Message() << "open " << listOpen << " key " << erase << " all " << selectAll);
                type(a, selectAll ? "ре" : "р");
                ASSERT_TRUE(a->view()->isVisible());
                const int listed = a->count();
                if (!listOpen)
                    a->hidePopup();
                QWidget* keys = listOpen ? static_cast<QWidget*>(a->view()) : a;
                if (selectAll) {
                    // Ctrl is often let go before the A.
                    QTest::keyPress(keys, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyRelease(keys, Qt::Key_A, Qt::NoModifier);
                } else {
                    QTest::keyClick(keys, erase == Qt::Key_Delete ? Qt::Key_Home : Qt::Key_End);
                }
                QTest::keyClick(keys, erase);
                QApplication::processEvents();
                EXPECT_TRUE(boxText(a).isEmpty());
                EXPECT_TRUE(town.Find->StopText.isEmpty());
                EXPECT_EQ(a->count(), 0);
                EXPECT_FALSE(a->view()->isVisible());

                type(a, selectAll ? "ре" : "р");
                EXPECT_TRUE(a->view()->isVisible());
                EXPECT_EQ(a->count(), listed);
                QTest::keyClick(a, Qt::Key_Escape);
                QApplication::processEvents();
            }
    // A deletion that leaves text filters by what is left.
    type(a, "ре");
    a->hidePopup();
    QTest::keyClick(a, Qt::Key_Backspace);
    EXPECT_EQ(boxText(a), "р");
    EXPECT_EQ(town.Find->StopText, "р");
    EXPECT_TRUE(a->view()->isVisible());
    a->hidePopup();
}

// What the open list shows the user: its rows in sight, top to bottom.
QStringList rowsInSight(const QComboBox& box)
{
    QStringList rows;
    const QAbstractItemView& view = *box.view();
    for (int i = 0; i < box.count(); ++i) {
        const QRect r = view.visualRect(box.model()->index(i, 0));
        if (!r.isEmpty() && view.viewport()->rect().intersects(r))
            rows << box.itemText(i);
    }
    return rows;
}

// The list that the first letter opens shows the stops it matches, however
// the box was emptied before.
TEST_F(Transport, TheFirstLetterListsTheStopsItMatches)
{
    TTown& town = openTransportCity();
    QComboBox* a = view().scbStationA;
    QStringList matches;
    for (const auto& s : town.Transport->Stations)
        if (s->Name.toLower().contains(QStringLiteral("р")))
            matches << s->Name;
    std::sort(matches.begin(), matches.end());
    ASSERT_GE(matches.size(), 2);
    for (const Qt::Key emptying : {Qt::Key_unknown, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Escape}) {
        SCOPED_TRACE(testing::Message() << "emptied with " << emptying);
        if (emptying != Qt::Key_unknown) {
            type(a, "ре");
            ASSERT_TRUE(a->view()->isVisible());
            // The list has the keys while it is open; the caret stays at
            // the end of what is left.
            for (int i = 0; i < (emptying == Qt::Key_Escape ? 1 : 2); ++i) {
                if (emptying == Qt::Key_Delete)
                    QTest::keyClick(a->view(), Qt::Key_Home);
                QTest::keyClick(a->view(), emptying);
            }
            QApplication::processEvents();
            ASSERT_TRUE(boxText(a).isEmpty());
            ASSERT_FALSE(a->view()->isVisible());
        }
        type(a, "р");
        QApplication::processEvents();
        ASSERT_TRUE(a->view()->isVisible());
        EXPECT_EQ(rowsInSight(*a), matches.mid(0, 8));
        QTest::keyClick(a->view(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST_F(Transport, ChoosingStopsListsTheirRoutesAndTheSearchTheCommonOnes)
{
    TTown& town = openTransportCity();
    TTransport& t = *town.Transport;
    // A stop with both platforms on the map, and one that no route joins to it.
    TStations& from = *t.StationByName("Центральный рынок");
    ASSERT_EQ(from.Platforms.size(), 2u);
    type(view().scbStationA, from.Name);
    // Enter closes the open list, whose close-up chooses the stop.
    QTest::keyClick(view().scbStationA, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(t.StopA, &from);
    EXPECT_EQ(window->Directory->spcNavigate->currentWidget(), window->Directory->stsTransp);
    EXPECT_EQ(shown().front(), "Остановка: Центральный рынок");
    EXPECT_EQ(tableTag(), TransportTable::StopRoutes);
    EXPECT_EQ(routeRows().size(), int(from.Routes.size()));
    EXPECT_GE(from.Routes.size(), 2u);
    std::set<int> blinking(town.Map->BlinkList().begin(), town.Map->BlinkList().end());
    EXPECT_EQ(blinking.size(), 2u);

    for (const auto& to : t.Stations) {
        const std::set<QString> expected = planRoutes(from.Name, to->Name);
        if (to.get() == &from)
            continue;
        view().ChooseStop(*to, false);
        view().sbFindMarshrut->click();
        EXPECT_EQ(shown().front(), "Поиск проезда между остановками Центральный рынок и " + to->Name);
        const QStringList rows = routeRows();
        if (expected.empty())
            EXPECT_EQ(rows, QStringList{TransportNotFound}) << to->Name.toStdString();
        else
            EXPECT_EQ(std::set<QString>(rows.begin(), rows.end()), expected) << to->Name.toStdString();
    }
}

TEST_F(Transport, ARouteRowOpensItsStopsBothWaysAndClosesAgain)
{
    TTown& town = openTransportCity();
    TTransport& t = *town.Transport;
    view().ChooseStop(*t.StationByName("Площадь Ленина"), true);
    const QStringList rows = routeRows();
    ASSERT_GE(rows.size(), 2);
    TMarshrut& first = *t.StationByName("Площадь Ленина")->Routes[0];
    view().RouteRowClick(first.Id);
    ASSERT_TRUE(first.Expanded);
    const QStringList open = shown();
    EXPECT_EQ(routeRows(), rows);
    EXPECT_TRUE(open.contains("Показать маршрут"));
    const QString forward = "От " + first.StopsForward.front()->Station->Name + " до " +
                            first.StopsForward.back()->Station->Name;
    EXPECT_TRUE(open.contains(forward));
    // Every stop is followed by " > ", the last one too.
    EXPECT_EQ(open.count(" > "), int(first.StopsForward.size() + first.StopsBackward.size()));

    // "Показать маршрут" pins the route's platforms; the next drawing of the
    // view takes the pins away.
    const int objects = int(town.Map->Objects().size());
    platform::RichHit link;
    link.serial = 0;
    link.textStyle = RVText::ShowRoute;
    link.tag = first.Id;
    window->Cards->rvFullJump(link);
    std::set<int> platforms;
    for (const auto* stops : {&first.StopsForward, &first.StopsBackward})
        for (const TOst_pl* p : *stops)
            platforms.insert(p->Id);
    EXPECT_EQ(town.Base->PinCount, int(platforms.size()));
    EXPECT_EQ(int(town.Map->Objects().size()), objects + int(platforms.size()));

    // A stop of the list blinks its platform on the map.
    const TOst_pl& stop = *first.StopsForward.back();
    platform::RichHit stopLink;
    stopLink.serial = 0;
    stopLink.textStyle = RVText::StationsOtstup;
    stopLink.tag = stop.Id;
    window->Cards->rvFullJump(stopLink);
    EXPECT_EQ(town.Map->BlinkList(), std::vector<int>{town.Map->FindById(stop.IdMap.Value, false)});

    view().RouteRowClick(first.Id);
    EXPECT_FALSE(first.Expanded);
    EXPECT_FALSE(shown().contains("Показать маршрут"));
    EXPECT_EQ(town.Base->PinCount, 0);
    EXPECT_EQ(int(town.Map->Objects().size()), objects);
}

TEST_F(Transport, AStopOfTheMapListsTheRoutesOfItsPlatform)
{
    TTown& town = openTransportCity();
    TTransport& t = *town.Transport;
    const std::vector<TZybSampleStop> stops =
        SampleMapStops(MakeSampleMap(sample::sampleMapOptions(*region, city(2))));
    ASSERT_FALSE(stops.empty());
    const TZybSampleStop& stop = stops.front();
    EXPECT_TRUE(view().StopClick(stop.Index, 200, 150));
    ASSERT_TRUE(window->Balloon->Balloon());
    EXPECT_TRUE(window->Balloon->Balloon()->Visible());
    EXPECT_EQ(shown().front(), "Остановка: " + stop.Name);
    EXPECT_EQ(tableTag(), TransportTable::PlatformRoutes);
    TOst_pl* platform = nullptr;
    for (const auto& s : t.Stations)
        for (const auto& p : s->Platforms)
            if (p->IdMap == TMapObjectId(stop.Id))
                platform = p.get();
    ASSERT_TRUE(platform);
    EXPECT_EQ(routeRows().size(), int(platform->Routes.size()));
    EXPECT_EQ(town.Map->BlinkList(), std::vector<int>{stop.Index});
    // A building is no stop.
    EXPECT_FALSE(view().StopClick(1, 200, 150));
}

TEST_F(Transport, TheButtonOpensThePageOfTheCitysVariant)
{
    TTown& base = openTransportCity();
    QToolButton* button = window->Tools->TranspButton;
    button->click();
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->TabTransp);
    EXPECT_EQ(base.Options->ToolTab, 2);
    button->click();
    EXPECT_TRUE(window->Tools->sToolPanel->isHidden());
    EXPECT_EQ(base.Options->ToolTab, -1);

    TTown& stops = openCity(city(1).name);
    button->click();
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->TabTransp1);
    EXPECT_EQ(stops.Options->ToolTab, 2);
    // The directory panel shrunk and shown again comes back on the same page.
    window->Directory->sSpeedButton6Click();
    window->Directory->sSpeedButton5Click();
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->TabTransp1);
    EXPECT_TRUE(window->Tools->TranspButton->isChecked());
    QListWidget* list = view().slbStations;
    ASSERT_GT(list->count(), 0);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_TRUE(list->item(i)->text().startsWith("ост. ")) << list->item(i)->text().toStdString();
    // The filter, then a stop shown on the map.
    view().seStationFind->setFocus();
    typeText(view().seStationFind, "ЛЕН");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    view().slbStationsClick();
    EXPECT_EQ(stops.Map->BlinkList().size(), 2u);
}

// Two cities that know their stops from the map only: each shows its own,
// when it opens and when it becomes current again.
TEST_F(Transport, TheMapStopListFollowsTheCurrentCity)
{
    const auto setVariant = [&](int variant) {
        platform::DbConnection db;
        db.open(QDir(programs->path()).filePath(city(2).folder + "/info.db"), platform::DbMode::ReadWrite);
        db.exec("UPDATE Town SET VerTrnsp = ?", {variant});
    };
    setVariant(1);
    const auto restore = qScopeGuard([&] { setVariant(2); });
    TTown& first = openCity(city(1).name);
    window->Tools->TranspButton->click();
    ASSERT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->TabTransp1);
    QListWidget* list = view().slbStations;
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    };
    const auto filter = [&] {
        view().seStationFind->setFocus();
        typeText(view().seStationFind, "ЛЕН");
        ASSERT_EQ(list->count(), 1);
    };
    filter();

    TTown& second = openCity(city(2).name);
    EXPECT_GT(list->count(), 1);
    EXPECT_EQ(listed(), second.Base->StopNames);
    filter();
    openCity(first.Name);
    EXPECT_EQ(listed(), first.Base->StopNames);
    openCity(second.Name);
    EXPECT_EQ(listed(), second.Base->StopNames);
    // The button opens the city's page, and closes it again.
    window->Tools->TranspButton->click();
    EXPECT_EQ(window->Tools->sPageControl1->currentWidget(), window->Tools->TabTransp1);
    EXPECT_EQ(listed(), second.Base->StopNames);
    window->Tools->TranspButton->click();
    EXPECT_TRUE(window->Tools->sToolPanel->isHidden());
    EXPECT_EQ(second.Options->ToolTab, -1);
}

TEST_F(Transport, TheTimetableOpensFromAFileOfItsOwn)
{
    TTown& town = openTransportCity();
    window->Directory->N13->trigger();
    ASSERT_EQ(urls.Opened.size(), 1);
    const QString path = urls.Opened.front().toLocalFile();
    EXPECT_TRUE(platform::isInsideFolder(platform::privateTempFolder(), path));
    EXPECT_TRUE(path.endsWith(".chm"));
    const std::optional<HelpHomePage> home = helpHomePage(path);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->text.contains(QStringLiteral("Расписание городского транспорта")));
    EXPECT_EQ(town.Base->TempFiles, QStringList{path});
}

TEST_F(Transport, TheKeywordIconPutsTheHintBack)
{
    openTransportCity();
    TPlaceholderEdit* box = window->Search->sEMegaFind;
    box->setValue("аптека");
    window->Search->sSpeedButton13->click();
    EXPECT_EQ(box->Tag(), 0);
    EXPECT_EQ(box->text(), "Введите слово для поиска..");
    EXPECT_TRUE(box->font().bold());
}

TEST_F(Transport, SwitchingCitiesClearsTheChoice)
{
    TTown& first = openTransportCity();
    type(view().scbStationA, "Почтамт");
    // Enter closes the open list, whose close-up chooses the stop.
    QTest::keyClick(view().scbStationA, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(first.Transport->StopA);
    openCity(city(1).name);
    openCity(first.Name);
    EXPECT_EQ(first.Transport->StopA, nullptr);
    EXPECT_EQ(first.Base->TransportMode, -1);
    EXPECT_EQ(view().scbStationA->count(), 0);
    EXPECT_EQ(static_cast<TPlaceholderEdit*>(view().scbStationA->lineEdit())->Tag(), 0);
    EXPECT_EQ(view().scbStationA->lineEdit()->text(), "Введите название остановки..");
}

} // namespace

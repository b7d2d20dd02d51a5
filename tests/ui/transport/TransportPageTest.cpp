// The transport view's document: its tables, tags, colours and texts by mode.
#include "directory/transport/Transport.h"
#include "ui/RVStyle1.h"
#include "ui/transport/TransportPage.h"

#include <gtest/gtest.h>

namespace {

using platform::RichContent;
using platform::RichTable;

// Two stops, three routes: route 1 through both stops, expanded.
struct Network {
    platform::DbConnection db;
    TTransport t{db};

    Network()
    {
        for (const char* name : {"Вокзал", "Рынок"}) {
            auto s = std::make_unique<TStations>();
            s->Name = QString::fromUtf8(name);
            auto p = std::make_unique<TOst_pl>();
            // Platform ids come out as 1 and 2 because Id is taken from the station count before
            // the station is pushed. Later the test reads id 2 back as the tag of "Рынок".
            p->Id = int(t.Stations.size()) + 1;
            p->Station = s.get();
            s->Platforms.push_back(std::move(p));
            t.Stations.push_back(std::move(s));
        }
        for (int i = 1; i <= 3; ++i) {
            auto r = std::make_unique<TMarshrut>();
            r->Id = i;
            r->Name = QString::number(i);
            r->TransportType = {1, QStringLiteral("Автобус")};
            t.Routes.push_back(std::move(r));
        }
        // Only route 1 is expanded and has stops: forward through both platforms, backward through
        // the second alone. That is why its backward line runs from "Рынок" to "Рынок".
        TMarshrut& first = *t.Routes[0];
        first.Expanded = true;
        first.StopsForward = {t.Stations[0]->Platforms[0].get(), t.Stations[1]->Platforms[0].get()};
        first.StopsBackward = {t.Stations[1]->Platforms[0].get()};
        // All three routes pass the first station, which gives the StopRoutes table its three
        // rows.
        for (const auto& r : t.Routes)
            t.Stations[0]->Routes.push_back(r.get());
        t.Stations[0]->Marked = true;
        // The second platform carries route 1 only, so PlatformRoutes mode lists a single row.
        t.Stations[1]->Platforms[0]->Routes = {t.Routes[0].get()};
        t.Stations[1]->Platforms[0]->Marked = true;
    }
};

// The three colours differ so a cell's colour shows which one it got. Route rows alternate CC and
// CC2, and the second row of the expanded route's stop table takes CM.
TCardLook look()
{
    TCardLook l;
    l.CC = Qt::white;
    l.CC2 = Qt::lightGray;
    l.CM = Qt::yellow;
    return l;
}

// A solid, non-null picture, so the hint's image item can be checked as present.
QImage buttonPicture()
{
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::darkBlue);
    return img;
}

// Returns the first table among the body's top-level items. Throwing when there is none makes a
// page without a table fail the test instead of returning nothing.
const RichTable& tableOf(const RichContent& body)
{
    for (const auto& item : body.items)
        if (item.table())
            return *item.table();
    throw std::logic_error("no table");
}

TEST(TransportPage, RouteRowsAlternateTheirColoursAndAnOpenRouteListsItsStops)
{
    Network n;
    RichContent body;
    BuildTransportPage(body, &n.t, "Остановка: Вокзал", TransportMode::StopRoutes, look(), buttonPicture());
    ASSERT_EQ(body.items.front().text, "Остановка: Вокзал");
    EXPECT_EQ(body.items.front().textStyle, RVText::LastCaption);
    const RichTable& routes = tableOf(body);
    EXPECT_EQ(routes.tag, TransportTable::StopRoutes);
    // One row per route through the first station, each tagged with the route id and styled as a
    // heading.
    ASSERT_EQ(routes.rows(), 3);
    EXPECT_EQ(routes.cell(0, 0).color, QColor(Qt::white));
    EXPECT_EQ(routes.cell(1, 0).color, QColor(Qt::lightGray));
    EXPECT_EQ(routes.cell(2, 0).color, QColor(Qt::white));
    EXPECT_EQ(routes.cell(0, 0).minHeight, 19);
    const auto& line = routes.cell(0, 0).content.items.front();
    EXPECT_EQ(line.text, "1, Автобус");
    EXPECT_EQ(line.tag, 1);
    EXPECT_EQ(line.textStyle, RVText::Heading);

    // Route 1 is expanded, so its cell ends with the nested table of its stops: forward in the
    // first row, backward in the second.
    const RichTable& stops = *routes.cell(0, 0).content.items.back().table();
    EXPECT_EQ(stops.tag, TransportTable::StopRouteStops);
    ASSERT_EQ(stops.rows(), 2);
    EXPECT_EQ(stops.cell(1, 0).color, QColor(Qt::yellow));
    QStringList forward, backward;
    for (const auto& i : stops.cell(0, 0).content.items)
        forward << i.text;
    for (const auto& i : stops.cell(1, 0).content.items)
        backward << i.text;
    // After the "show route" link and the from-to line comes an empty item, then each stop
    // followed by " > ".
    EXPECT_EQ(forward, (QStringList{"Показать маршрут", "От Вокзал до Рынок", "", "Вокзал", " > ", "Рынок", " > "}));
    EXPECT_EQ(backward, (QStringList{"От Рынок до Рынок", "", "Рынок", " > "}));
    EXPECT_EQ(stops.cell(0, 0).content.items[0].textStyle, RVText::ShowRoute);
    EXPECT_EQ(stops.cell(0, 0).content.items[0].tag, 1);
    EXPECT_EQ(stops.cell(0, 0).content.items[5].tag, 2); // the platform id
    EXPECT_EQ(stops.cell(0, 0).content.items[5].textStyle, RVText::StationsOtstup);
}

TEST(TransportPage, EachModeListsItsRoutes)
{
    Network n;
    RichContent body;
    // Empty caption and no picture. Only route 1 uses the second platform, hence one row.
    BuildTransportPage(body, &n.t, {}, TransportMode::PlatformRoutes, look(), {});
    EXPECT_EQ(tableOf(body).tag, TransportTable::PlatformRoutes);
    EXPECT_EQ(tableOf(body).rows(), 1);
    EXPECT_EQ(tableOf(body).cell(0, 0).content.items.back().table()->tag, TransportTable::PlatformRouteStops);

    // RouteList lists only routes marked Shown, here route 3 alone.
    n.t.Routes[2]->Shown = true;
    BuildTransportPage(body, &n.t, "Маршруты: ", TransportMode::RouteList, look(), {});
    ASSERT_EQ(tableOf(body).rows(), 1);
    EXPECT_EQ(tableOf(body).cell(0, 0).content.items.front().text, "3, Автобус");

    n.t.Routes[2]->Shown = false;
    // With no route shown, the table keeps one row holding the not-found text in comment style.
    BuildTransportPage(body, &n.t, "Поиск проезда", TransportMode::RouteList, look(), {});
    ASSERT_EQ(tableOf(body).rows(), 1);
    EXPECT_EQ(tableOf(body).cell(0, 0).content.items.front().text, TransportNotFound);
    EXPECT_EQ(tableOf(body).cell(0, 0).content.items.front().textStyle, RVText::Comment);

    // No transport at all. The body reused from the builds above ends with exactly one item, so
    // each build replaces what was there.
    BuildTransportPage(body, nullptr, {}, TransportMode::Hint, look(), buttonPicture());
    ASSERT_EQ(body.items.size(), 1u);
    EXPECT_EQ(body.items[0].name, "empty");
    const auto& hint = tableOf(body).cell(0, 0).content.items;
    ASSERT_EQ(hint.size(), 3u);
    // The middle item is the button picture, between the two halves of the hint text.
    EXPECT_EQ(hint[1].name, "Подсказка");
    EXPECT_FALSE(hint[1].image.isNull());
    EXPECT_EQ(hint[2].text, ") на панели инструментов.");
}

} // namespace

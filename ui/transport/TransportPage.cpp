/*
 * Builds the transport view into a rich document body: an optional heading, then either the hint
 * table or one routes table whose rows the mode selects. BuildTransportPage picks the table tag
 * and the inner stops tag from the mode. It walks the transport's stations, platforms or routes to
 * decide which routes get a row. addRoute fills each row and nests a table of both directions'
 * stops when the route is expanded. The body is cleared first, so each call replaces the whole
 * view.
 */
#include "ui/transport/TransportPage.h"

#include "directory/transport/Transport.h"
#include "ui/RVStyle1.h"

using platform::RichContent;
using platform::RichTable;

namespace {

// A one-column table with no rows yet. It carries the tag a click is matched against, gray
// horizontal rules, no padding, and rows one pixel apart.
RichTable routeTable(int tag)
{
    RichTable table(1, 0);
    table.tag = tag;
    table.horizontalRules = Qt::gray;
    table.borderWidth = 1;
    table.cellSpacingX = 0;
    table.cellSpacingY = 1;
    table.cellPadding = 0;
    return table;
}

// One direction of an open route: "От ... до ...", then its stops, each
// followed by " > ".
void addStops(RichContent& cell, const std::vector<TOst_pl*>& stops)
{
    // An empty direction gets no "От ... до ..." line, but it still gets the empty line below.
    if (!stops.empty())
        cell.addText(QStringLiteral("От ") + stops.front()->Station->Name + QStringLiteral(" до ") +
                         stops.back()->Station->Name,
                     RVText::Station, RVPara::NormalText);
    cell.addText(QString(), RVText::NormalText, RVPara::NormalText);
    // The first stop opens a paragraph and each later one continues it, so the stops run on as one
    // wrapped line, each followed by " > ", the last one included. Each stop carries its platform
    // Id as tag, which TransportLink reads back as hit.tag.
    bool first = true;
    for (const TOst_pl* stop : stops) {
        cell.addText(stop->Station->Name, RVText::StationsOtstup, first ? RVPara::NormalText : platform::kRichContinue,
                     stop->Id);
        cell.addText(QStringLiteral(" > "), RVText::NormalText);
        first = false;
    }
}

// The route label carries route.Id as tag. With rows() counted after addRow, rows 1, 3, 5 get CC
// and rows 2, 4 get CC2.
void addRoute(RichTable& table, const TMarshrut& route, int stopsTag, const TCardLook& look)
{
    const int row = table.addRow();
    platform::RichCell& cell = table.cell(row, 0);
    // The first row gets CC: the count is taken with the new row.
    cell.color = table.rows() % 2 == 1 ? look.CC : look.CC2;
    cell.minHeight = 19;
    cell.vAlign = Qt::AlignVCenter;
    cell.content.addText(route.Label(), RVText::Heading, RVPara::Title, route.Id);
    // A collapsed route is only its label row; only an expanded one nests the stops table.
    if (!route.Expanded)
        return;
    RichTable stops(1, 0);
    stops.tag = stopsTag;
    // Row 0 holds the "Показать маршрут" link, tagged with route.Id, and the forward stops. Row 1
    // holds the backward stops. Both rows are colored CM.
    for (int direction = 0; direction < 2; ++direction) {
        const int r = stops.addRow();
        platform::RichCell& c = stops.cell(r, 0);
        c.color = look.CM;
        if (direction == 0)
            c.content.addLink(QStringLiteral("Показать маршрут"), RVText::ShowRoute, route.Id, QString(),
                              RVPara::NormalText);
        addStops(c.content, direction == 0 ? route.StopsForward : route.StopsBackward);
    }
    cell.content.addTable(std::move(stops));
}

// The hint is a one-cell table whose text has the tool button's picture set between its two parts.
void addHint(RichContent& body, const QImage& toolIcon)
{
    RichTable table(1, 1);
    RichContent& cell = table.cell(0, 0).content;
    cell.addText(QStringLiteral("Для поиска остановок и маршрутов городского транспорта нажите на кнопку "
                                "\"транспорт\" ("),
                 RVText::Comment, RVPara::Title);
    cell.addPicture(toolIcon, platform::kRichContinue, 0, platform::RichVAlign::Middle).name =
        QStringLiteral("Подсказка");
    cell.addText(QStringLiteral(") на панели инструментов."), RVText::Comment);
    body.addTable(std::move(table));
    body.items.back().name = QStringLiteral("empty");
}

} // namespace

void BuildTransportPage(RichContent& body, const TTransport* transport, const QString& heading, int mode,
                        const TCardLook& look, const QImage& toolIcon)
{
    // Clearing first means any earlier view is dropped. A nonempty heading is shown in every mode,
    // so Failed shows the heading alone.
    body.items.clear();
    if (!heading.isEmpty())
        body.addText(heading, RVText::LastCaption, RVPara::Title);
    if (mode == TransportMode::Hint) {
        addHint(body, toolIcon);
        return;
    }
    if (mode == TransportMode::Failed)
        return;
    // Mode 9 uses tags 720 and 730. Every other mode that gets this far uses 700 and 710, and any
    // other mode value gets an empty StopRoutes table.
    RichTable table = routeTable(mode == TransportMode::PlatformRoutes ? TransportTable::PlatformRoutes
                                                                       : TransportTable::StopRoutes);
    const int stopsTag =
        mode == TransportMode::PlatformRoutes ? TransportTable::PlatformRouteStops : TransportTable::StopRouteStops;
    // A null transport leaves the table empty; in RouteList mode that still yields the not-found
    // row below.
    if (transport) {
        if (mode == TransportMode::StopRoutes) {
            // A route through two marked stations gets a row for each of them.
            for (const auto& station : transport->Stations)
                if (station->Marked)
                    for (const TMarshrut* route : station->Routes)
                        addRoute(table, *route, stopsTag, look);
        } else if (mode == TransportMode::PlatformRoutes) {
            // Only the platforms' own Marked flags count here; a station's Marked flag is ignored.
            for (const auto& station : transport->Stations)
                for (const auto& platform : station->Platforms)
                    if (platform->Marked)
                        for (const TMarshrut* route : platform->Routes)
                            addRoute(table, *route, stopsTag, look);
        } else if (mode == TransportMode::RouteList) {
            for (const auto& route : transport->Routes)
                if (route->Shown)
                    addRoute(table, *route, stopsTag, look);
        }
    }
    // Only the route list gets a not-found line when it is empty; the stop modes then show an
    // empty table. Row 0 is the only row here because the table was empty.
    if (mode == TransportMode::RouteList && table.rows() == 0) {
        table.addRow();
        table.cell(0, 0).content.addText(QString::fromUtf8(TransportNotFound), RVText::Comment, RVPara::Title);
    }
    body.addTable(std::move(table));
}

// What opening and switching a city does to its transport, and the timetable
// of the Town row.
#include "directory/transport/TownTransport.h"

#include "directory/CityWindow.h"
#include "directory/DataModule.h"
#include "directory/Town.h"
#include "platform/Log.h"

#include <QScopeGuard>

void TTown::ResetTransport(TCityWindow* window)
{
    // The boxes and the mode are reset whatever happens to the model.
    const auto boxes = qScopeGuard([this, window] {
        if (Base)
            Base->TransportMode = -1;
        if (window)
            window->ResetTransportPage(*this);
    });
    if (!Transport)
        return;
    TTransport& t = *Transport;
    t.StopA = nullptr;
    t.StopB = nullptr;
    t.ClearStationHits();
    t.ClearPlatformHits();
    t.ClearRouteShown();
    t.ClearExpanded();
    t.SelectedStations.clear();
    t.FilteredRoutes.clear();
}

void OpenTownTransport(TTown& town, TDataModule1& dm, const std::function<void(int)>& progress)
{
    town.Transport.reset();
    if (!dm.ConnectTransp(town)) {
        qCWarning(lcDirectory) << "the transport base of" << town.Name << "does not open";
        return;
    }
    town.Transport = std::make_unique<TTransport>(dm.ADOTranspConnect);
    TTransport& t = *town.Transport;
    // A loader that fails costs its own list; the city opens all the same.
    const auto load = [&town](const char* what, auto step) {
        try {
            step();
        } catch (const platform::DbError& e) {
            qCWarning(lcDirectory) << "the transport" << what << "of" << town.Name << "do not load:" << e.what();
        }
    };
    load("types", [&] { t.LoadTypes(); });
    if (progress)
        progress(103);
    load("routes", [&] { t.LoadRoutes(); });
    load("stops", [&] { t.LoadStations(); });
}

std::optional<QByteArray> ReadTimetable(platform::DbConnection& info)
{
    if (!info.hasColumn(QStringLiteral("Town"), QStringLiteral("raspB")))
        return std::nullopt;
    const platform::DbDataset set = info.query(QStringLiteral("SELECT raspB FROM Town ORDER BY rowid LIMIT 1"));
    if (set.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> blob = set.row(0).field(0).toBlob();
    if (blob && blob->isEmpty())
        return std::nullopt;
    return blob;
}

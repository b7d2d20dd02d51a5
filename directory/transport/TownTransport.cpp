// What opening and switching a city does to its transport, and the timetable
// of the Town row.
#include "directory/transport/TownTransport.h"

#include "directory/CityWindow.h"
#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"
#include "directory/Town.h"
#include "directory/search/KeywordIndexFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"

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
    town.TransportFailure.clear();
    town.TransportFailureTold = false;
    const QString file = platform::findEntryIgnoringCase(town.Folder, QStringLiteral("transp.db"));
    const auto version = KeywordIndexVersionOf(file, {});
    town.TransportRead = version ? version->Text() : QString();
    const auto fail = [&](const platform::DbError& e) {
        town.Transport.reset();
        town.TransportFailure = DatabaseFailureText(e, QStringLiteral("transp.db"));
        dm.Checks.NoteFailure(file, e);
    };
    // No route or stop is read from a file that is not whole: a short list
    // would say nothing.
    const TDbVerdict verdict = dm.Checks.Verdict(file);
    if (verdict.Verdict == TDbVerdict::Kind::Stopped)
        return;
    if (!verdict.Whole()) {
        fail(verdict.Error(QStringLiteral("transp.db")));
        return;
    }
    if (QString failure; !dm.ConnectTransp(town, &failure)) {
        qCWarning(lcDirectory) << "the transport base of" << town.Name << "does not open";
        town.TransportFailure = failure;
        return;
    }
    town.Transport = std::make_unique<TTransport>(dm.ADOTranspConnect);
    TTransport& t = *town.Transport;
    // A loader that fails would leave its list short: the city opens without
    // transport, which says why at its first use.
    try {
        t.LoadTypes();
        if (progress)
            progress(103);
        t.LoadRoutes();
        t.LoadStations();
    } catch (const platform::DbError& e) {
        fail(e);
    }
}

void ReopenTownTransport(TTown& town, TDataModule1& dm)
{
    const QString file = platform::findEntryIgnoringCase(town.Folder, QStringLiteral("transp.db"));
    const auto version = KeywordIndexVersionOf(file, {});
    if (!version || town.TransportRead.isEmpty() || version->Text() != town.TransportRead) {
        OpenTownTransport(town, dm, {});
        return;
    }
    if (QString failure; town.Transport && !dm.ConnectTransp(town, &failure)) {
        town.Transport.reset();
        town.TransportFailure = failure;
        town.TransportFailureTold = false;
    }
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

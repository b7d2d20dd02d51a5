// A route shown on the city map: a pin on each of its platforms.
#include "directory/Base.h"
#include "directory/mapmarks/MapPins.h"
#include "directory/transport/Transport.h"
#include "map/control/Geovant.h"

#include <optional>

namespace {

// The pin of a route by its transport type; none for a type without a sign.
std::optional<TPinKind> pinKind(int transportType)
{
    switch (transportType) {
    case 1:
    case 4: return TPinKind::StopType1;
    case 2: return TPinKind::StopType2;
    case 3: return TPinKind::StopType3;
    default: return std::nullopt;
    }
}

} // namespace

std::vector<int> TTransport::ShowRouteOnMap(TMarshrut& route, TBase& base, TGeovant& map)
{
    ClearPins(base, map);
    if (!route.StopsLoaded)
        LoadRouteStops(route);
    std::vector<int> pinned;
    const std::optional<TPinKind> kind = pinKind(route.TransportType.Id);
    if (!kind)
        return pinned;
    for (const auto* stops : {&route.StopsForward, &route.StopsBackward})
        for (const TOst_pl* stop : *stops) {
            const int index = map.FindById(stop->IdMap.Value, false);
            if (index < 0)
                continue;
            PinObject(base, map, index, stop->Id, *kind);
            pinned.push_back(index);
        }
    return pinned;
}

// A route shown on the city map: a pin on each of its platforms.
#include "directory/Base.h"
#include "directory/transport/Transport.h"
#include "map/control/Geovant.h"

namespace {

// The pin kind of a route by its transport type: 4 trolleybus, 5 tram, 6 bus
// and minibus; 0 none.
int pinKind(int transportType)
{
    switch (transportType) {
    case 1:
    case 4: return 6;
    case 2: return 4;
    case 3: return 5;
    default: return 0;
    }
}

} // namespace

std::vector<int> TTransport::ShowRouteOnMap(TMarshrut& route, TBase& base, TGeovant& map)
{
    base.ClearPins(map);
    if (!route.StopsLoaded)
        LoadRouteStops(route);
    std::vector<int> pinned;
    const int kind = pinKind(route.TransportType.Id);
    for (const auto* stops : {&route.StopsForward, &route.StopsBackward})
        for (const TOst_pl* stop : *stops) {
            const int index = map.FindById(stop->IdMap.Value, false);
            if (index < 0 || kind == 0)
                continue;
            base.PinObject(index, stop->Id, map, kind);
            pinned.push_back(index);
        }
    return pinned;
}

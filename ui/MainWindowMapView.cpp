// How the main window moves a city map's view to objects and makes them blink.
#include "ui/MainWindow.h"

#include "directory/Town.h"
#include "directory/World.h"
#include "map/Geovant.h"

#include <cmath>

void TForm1::ViewMapObj(std::span<const int> ids, TGeovant& map)
{
    if (ids.empty())
        return;
    const TTown* town = world_.Town(world_.Current);
    if (!town || town->Map != &map || !town->Options)
        return;
    const TOptions& options = *town->Options;
    if (options.MapMove == 1 && options.KMap > 0) {
        map.StopBlink();
        map.ZoomToObjects(ids, std::nearbyint(double(map.Mashtab()) / options.KMap));
    }
}

void TForm1::StartBlink(std::span<const int> ids, TGeovant& map)
{
    map.StartBlink(ids, 300, 1000);
}

void TForm1::BindMapViewEvents(TGeovant&)
{
}

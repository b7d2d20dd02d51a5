// The main window's handlers of every city map's events; they always act on
// the current city.
#include "ui/MainWindow.h"

#include "map/Geovant.h"

void TForm1::BindMapEvents(TGeovant& map)
{
    BindMapViewEvents(map);
    map.OnProgress = [this](TGeovant& sender, int position) { Geovant1Progress(sender, position); };
}

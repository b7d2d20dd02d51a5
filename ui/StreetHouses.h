#pragma once
// The house numbers a street has on a city map.
#include <QStringList>

class TGeovant;

// Every house number the map's objects give the street, as their first or as
// their second (corner) address, each once: the sort keys of the numbers
// (NormalizeHouseNumber) in the order of their Windows-1251 bytes, trimmed.
// Streets compare ignoring letter case. The map's edit buffer is not touched.
QStringList StreetHouseNumbers(const TGeovant& map, const QString& street);

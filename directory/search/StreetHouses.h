#pragma once
// The house numbers a street has on a city map, and the sort key they are
// ordered by.
#include <QStringList>

#include <vector>

class TBase;
class TGeovant;

// The sort key of a house number: the leading digits right-aligned in five
// places, then the rest left-aligned in five, upper-cased; "2" sorts before
// "10", "10А" after "10". Longer parts are kept whole.
QString NormalizeHouseNumber(const QString& number);

// Every house number the map's objects give the street, as their first or as
// their second (corner) address, each once: the sort keys of the numbers
// (NormalizeHouseNumber) in the order of their Windows-1251 bytes, trimmed.
// Streets compare ignoring letter case. The map's edit buffer is not touched.
QStringList StreetHouseNumbers(const TGeovant& map, const QString& street);

// The houses of one street for the find-on-map dialog, and the objects that
// stand on it.
struct TStreetHouses {
    QStringList Houses;       // as StreetHouseNumbers lists them
    std::vector<int> Objects; // indexes of the map's list, one per object on the street, in list order
};

// Every object whose first street, or else whose second street, equals
// `street` exactly; its house number of that street gives a list entry (empty
// numbers give none, the object still counts). None for an empty street.
TStreetHouses StreetHouseObjects(const TGeovant& map, const QString& street);

// Collects the house numbers of `street` from the map (StreetHouseNumbers)
// into the houses of the base's street at streetIndex; their number, or -1
// when there are none or streetIndex is no street of the base (then nothing
// is stored).
int FindAllHousesGeovant(TBase& base, const QString& street, int streetIndex, const TGeovant& map);

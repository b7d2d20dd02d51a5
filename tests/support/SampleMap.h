#pragma once
// A generated town map: a grid of named streets, blocks of buildings with
// addresses, house numbers, heights and buildings of several parts, street
// names along the streets, notes, parks as groups, a river and a raster;
// beyond the river two settlements of their own (towns 1 and 2 of the map's
// town list), each a street of houses; then the overview roads (types 105 and
// 106) that stand for the streets at small scales; last, when asked for, the
// platforms of the town's transport stops.
#include "tests/support/MapStreamWriter.h"

#include <QString>

struct TZybSampleMapOptions {
    int Objects = 1500; // top-level objects, about (at least the streets)
    quint32 Seed = 1;
    // Only what this stream version can hold is generated, so that a stream
    // written in it reads back to the same objects.
    int Version = 14;
    QString TownName = QStringLiteral("Новоградск");
    // Stop platforms at crossings: notes whose street is "ост. " and the
    // stop's name, one beside each of the two streets that cross there.
    bool Stops = false;
};

TZybMapContent MakeSampleMap(const TZybSampleMapOptions& options);

// The type code and icon of a stop platform (library "mirv-tl").
inline constexpr int SampleStopTypeCode = 45;
inline constexpr const char* SampleStopIcon = "ost";

// One stop platform of a sample map.
struct TZybSampleStop {
    QString Name;       // the stop's name, without "ост. "
    int Row = 0;        // the crossing: the east-west street (0 at the north)
    int Column = 0;     // and the north-south street (0 at the west)
    bool AlongRow = false; // beside the east-west street, else beside the other
    qint32 Id = 0;      // the note's object id
    int Index = 0;      // its index in the object list
};

// The stop platforms of a map made with Stops, in list order.
std::vector<TZybSampleStop> SampleMapStops(const TZybMapContent& map);

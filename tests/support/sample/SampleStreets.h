#pragma once
// The streets of a sample city with their houses, taken from the city's sample
// map: the directory's addresses name the map's streets and house numbers, and
// an address's map index is the index of its building in the map's object list.
#include "tests/support/SampleMap.h"
#include "tests/support/sample/SampleRegion.h"

#include <QString>
#include <vector>

namespace sample {

struct SampleHouse {
    QString number;   // as the map's building carries it: "12", "12А", "7/2", "3к1"
    int mapIndex = 0; // the building's index in the map's object list
    int mapId = 0;    // the building's object id
    float x = 0;      // the building's centre in map units
    float y = 0;
    int floors = 5;   // as the building's height gives them
};

struct SampleStreet {
    int id = 0;       // Streets.id: the map's street number + 1
    QString name;     // "ул. Ленина"
    std::vector<SampleHouse> houses; // empty for a street no building faces
};

struct SampleStreetPlan {
    std::vector<SampleStreet> streets;
    int objectCount = 0; // objects in the map's list; every map index is below it
};

// How many organisations the directory of a city holds.
int organisationCount(const SampleRegion& region, const SampleCity& city);

// The options the city's map is made with, so that the map written for the
// city and the directory's addresses agree.
TZybSampleMapOptions sampleMapOptions(const SampleRegion& region, const SampleCity& city);

// The streets and houses of the city's map, in the map's order. A building of
// several parts is named by its first part.
SampleStreetPlan planStreets(const SampleRegion& region, const SampleCity& city);

} // namespace sample

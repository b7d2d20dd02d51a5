#pragma once
// The streets of a sample city with their houses: the one plan that the
// directory's addresses and the city map's buildings are made from, so that an
// address's map index names the building with its street and house number.
#include "tests/support/sample/SampleRegion.h"

#include <QString>
#include <vector>

namespace sample {

struct SampleHouse {
    QString number;   // "12", "12а", "7/2"
    int mapIndex = 0; // the building's index in the map's object list
};

struct SampleStreet {
    int id = 0;       // Streets.id, from 1 in plan order
    QString name;     // "ул. Ленина"
    std::vector<SampleHouse> houses;
};

struct SampleStreetPlan {
    std::vector<SampleStreet> streets;
    int buildingCount = 0;
};

// How many organisations the directory of a city holds.
int organisationCount(const SampleRegion& region, const SampleCity& city);

// The streets and houses of a city, the same for the same region and city. The
// buildings take map indexes 0, 1, 2 ... in street and house order: the order
// in which the map lays them out.
SampleStreetPlan planStreets(const SampleRegion& region, const SampleCity& city);

} // namespace sample

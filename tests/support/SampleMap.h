#pragma once
// A generated town map: a grid of named streets, blocks of buildings with
// addresses, house numbers, heights and buildings of several parts, street
// names along the streets, notes, parks as groups, a river and a raster; last,
// the overview roads (types 105 and 106) that stand for the streets at small scales.
#include "tests/support/MapStreamWriter.h"

#include <QString>

struct TZybSampleMapOptions {
    int Objects = 1500; // top-level objects, about (at least the streets)
    quint32 Seed = 1;
    // Only what this stream version can hold is generated, so that a stream
    // written in it reads back to the same objects.
    int Version = 14;
    QString TownName = QStringLiteral("Новоградск");
};

TZybMapContent MakeSampleMap(const TZybSampleMapOptions& options);

#pragma once
// One part of the sample program folder. Each database of a city (and its map, and
// each program-wide folder) is one unit; the generator runs them in turn.
#include "tests/support/sample/SampleRegion.h"

#include <QString>

namespace sample {

class SampleUnit {
public:
    virtual ~SampleUnit() = default;
    // Also names the unit's stream of random numbers.
    virtual QString name() const = 0;
    // Writes what the unit adds to the program folder as a whole.
    virtual bool writeProgramFolder(const SampleRegion&, const QString& /*programFolder*/, QString* /*error*/) { return true; }
    // Writes the unit's files of one city into its (existing) folder. Random
    // choices come from SampleRandom(region.seed, name() + city.folder).
    virtual bool writeCity(const SampleRegion&, const SampleCity&, const QString& /*cityFolder*/, QString* /*error*/) { return true; }
};

} // namespace sample

#pragma once
// Writes a complete sample program folder: a region base and its cities, each in
// a folder of its own, and the program-wide folders. Tests make their fixtures with
// it; tools/make-sample is its command line.
#include "tests/support/sample/SampleRegion.h"
#include "tests/support/sample/SampleUnit.h"

#include <QString>
#include <memory>
#include <vector>

namespace sample {

struct SampleOptions {
    QString out;        // the program folder to write (made when missing)
    QString programs;   // when set: the folder whose mirvtl and updater are copied in
    SampleSize size = SampleSize::Small;
    std::uint64_t seed = 1;
    QDate today = sampleToday(); // the day dated data centre on
    int largeCityOrganisations = 50000; // with the large size
};

// Every unit, in the order they run.
std::vector<std::unique_ptr<SampleUnit>> sampleUnits();

// Writes the folder; false with `error` set when something cannot be written.
// Files already there are replaced; nothing else is removed.
bool makeSampleFolder(const SampleOptions& options, SampleRegion* planned = nullptr, QString* error = nullptr);

} // namespace sample

#pragma once
// The real-estate base of a city: ndv.db with a few hundred offers (flats,
// houses, rooms and commercial premises for sale and for rent) at addresses of
// the city's map, its agencies and its reference lists. The cities differ in
// what a base may hold: the first city of the plan has ten districts, the
// map objects' ids beside their indexes and an agency table with pictures; the
// next one three districts, map indexes only and no agency table, so that the
// agencies come from the offers. The region base has no real estate.
#include "tests/support/sample/SampleUnit.h"

namespace sample {

class NdvDbUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("Ndv"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// Writes the city's ndv.db with `offers` offers to `path` (the benchmark's
// large base uses it too).
bool writeNdvDb(const QString& path, const SampleRegion& region, const SampleCity& city, int offers, QString* error);

// How many offers the sample's bases hold.
inline constexpr int SampleNdvOffers = 320;
// The districts of a base written with ten districts, by their value.
inline constexpr const char* SampleNdvDistricts[] = {"Центральный", "Ленинский",       "Советский", "Заводской",
                                                     "Октябрьский", "Кировский",       "Северный",  "Железнодорожный",
                                                     "Южный",       "Пригородный"};

} // namespace sample

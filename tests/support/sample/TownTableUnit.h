#pragma once
// The Town table of every city's info.db: one row of the city's settings, its
// module flags and its map, scrambled into the map blob. Runs after the unit
// that writes the directory tables into the same file.
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRect>
#include <cstdint>

namespace sample {

// The first view of a sample city: the middle of the town in the middle of the
// map area a 1280 by 1024 window leaves beside its panels (in map pixels: right
// of the directory panel, below the map tool bar, left of the scale slider),
// at a scale where the town fills that area, street names read at 10 pixels
// and house numbers show.
inline constexpr QRect SampleMapArea{328, 40, 890, 950};
inline constexpr double SampleStartScale = 125;
// House numbers show above this scale.
inline constexpr int SampleHouseNumberScale = 90;
// Below it the overview roads and the street names show, above it the street
// lines of the detailed layer.
inline constexpr int SampleDetailScale = 200;
// The house-number font is the scale divided by this: 9 at the start.
inline constexpr int SampleFontDivisor = 13;
// Pins and logos show from this scale up: below it, at the whole town's view
// and in the mini map, they would cover the streets.
inline constexpr double SampleIconScale = 60;
// Objects of at most this many pixels each way are left out of a drawing.
inline constexpr int SampleObjectView = 5;

class TownTableUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("Town"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

// A map stream as the Town table stores it: cut into `blockSize` blocks (the
// last padded with zeros), stored in a shuffled order with block numbers that
// may carry multiples of 1000, each block XOR-ed with `table`. At most 999
// blocks, so `blockSize` grows for a long stream.
QByteArray ScrambleMapBlob(QByteArrayView stream, int blockSize, std::uint64_t seed, const QByteArray& table);

// The city key the sample Town row gives a city.
QString sampleTownKey(const SampleCity& city);

} // namespace sample

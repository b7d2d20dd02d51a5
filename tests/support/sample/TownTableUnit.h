#pragma once
// The Town table of every city's info.db: one row of the city's settings, its
// module flags and its map, scrambled into the map blob. Runs after the unit
// that writes the directory tables into the same file.
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace sample {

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

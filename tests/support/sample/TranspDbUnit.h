#pragma once
// The public transport of the sample cities, transp.db: buses, trolleybuses,
// trams and a minibus along the sample map's streets, their stops at the
// map's stop platforms. Also the large generated networks of the benchmark
// and the tests that check the route search against a search by hand.
#include "tests/support/sample/SampleUnit.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace sample {

struct SampleTransportType {
    int id = 0;
    QString name;
};

struct SamplePlatform {
    int id = 0;       // stations.id
    QString stop;     // stations.name: the platforms of one stop share it
    int mapId = 0;    // stations.id_map: the id of its map object
    int kind = 1;     // stations.typeost
};

struct SampleRoute {
    int id = 0;
    QString name;
    int type = 0;              // marshrut.typetransp
    std::vector<int> forward;  // platform ids in travel order
    std::vector<int> backward;
};

struct SampleTransport {
    std::vector<SampleTransportType> types; // sprav rows of type 0
    std::vector<SamplePlatform> platforms;
    std::vector<SampleRoute> routes;
};

// The transport variant of a sample city: 0 none (the region base), 1 the
// stops of the map only (the second city), 2 a transport base (the others).
int sampleTransportVariant(const SampleRegion& region, const SampleCity& city);

// The network of a city with a transport base, laid over its sample map.
SampleTransport cityTransport(const SampleRegion& region, const SampleCity& city);

// A generated network of `routes` routes over `stops` stops (one to three
// platforms each), the same for the same seed.
SampleTransport largeTransport(int routes, int stops, std::uint64_t seed);

// Writes `transport` as a new transp.db at `path`, with an index on the route
// stops as the shipped bases have; throws platform::DbError.
void writeTranspDb(const QString& path, const SampleTransport& transport);

// The city's transport timetable, a compiled help file for the Town row.
QByteArray sampleTimetable(const SampleRegion& region, const SampleCity& city);

class TranspDbUnit : public SampleUnit {
public:
    QString name() const override { return QStringLiteral("transp.db"); }
    bool writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error) override;
};

} // namespace sample

#include "tests/support/sample/SampleStreets.h"

#include "tests/support/sample/SampleRandom.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace sample {

int organisationCount(const SampleRegion& region, const SampleCity& city)
{
    if (region.size == SampleSize::Large && region.cities.size() > 1 && region.cities[1].folder == city.folder)
        return region.largeCityOrganisations;
    return city.region ? 200 : 320;
}

TZybSampleMapOptions sampleMapOptions(const SampleRegion& region, const SampleCity& city)
{
    TZybSampleMapOptions options;
    // About two map objects for every organisation: a large city gets some
    // twenty thousand buildings.
    options.Objects = std::max(1500, organisationCount(region, city) / 2);
    options.Seed = static_cast<quint32>(SampleRandom(region.seed, QStringLiteral("map") + city.folder).next());
    options.TownName = city.name;
    options.Stops = !city.region;
    return options;
}

SampleStreetPlan planStreets(const SampleRegion& region, const SampleCity& city)
{
    const TZybMapContent map = MakeSampleMap(sampleMapOptions(region, city));
    SampleStreetPlan plan;
    plan.objectCount = static_cast<int>(map.Objects.size());
    // The directory is the town's: the settlements' streets and houses of
    // the map stay out of it.
    const auto inTown = [](const TZYBMapObjectMem& o) { return o.HasAddress && o.Address && o.Address->TownId <= 0; };
    std::set<int> townStreets;
    for (const TZYBMapObjectMem& o : map.Objects)
        if (inTown(o)) {
            townStreets.insert(o.Address->StreetId);
            townStreets.insert(o.Address->Street1Id);
        }
    std::map<int, std::size_t> byId; // the map's street id -> its street here
    for (const TZybDictEntry& s : map.Streets) {
        // The stops' names stand in the map's dictionary, not in the directory.
        if (s.Name.startsWith(QStringLiteral("ост. ")) || !townStreets.contains(s.Id))
            continue;
        byId.emplace(s.Id, plan.streets.size());
        SampleStreet street;
        street.id = static_cast<int>(plan.streets.size()) + 1;
        street.name = s.Name;
        plan.streets.push_back(std::move(street));
    }
    std::set<std::pair<int, QString>> named;
    for (std::size_t i = 0; i < map.Objects.size(); ++i) {
        const TZYBMapObjectMem& o = map.Objects[i];
        if (!inTown(o))
            continue;
        const auto street = byId.find(o.Address->StreetId);
        const QString number = o.Address->House.Text();
        if (street == byId.end() || number.isEmpty())
            continue;
        // A wing carries the address of its house: the first part stands for it.
        if (!named.insert({static_cast<int>(street->second), number}).second)
            continue;
        // 0.6 height units a floor; a map without heights has five-storey houses.
        const int floors = o.Height > 0 ? std::max(1, int(std::lround(o.Height / 0.6))) : 5;
        plan.streets[street->second].houses.push_back({number, static_cast<int>(i), o.ID, o.CenterX, o.CenterY, floors});
    }
    return plan;
}

} // namespace sample

/*
 * Plans the sample region: the fixed region base plus cities drawn from CityNames by the seed.
 * Randomness comes only from SampleRandom streams named here, so the same size and seed always
 * give the same plan. samplePhoneCode draws from a per-city stream of its own, so calling it never
 * shifts the planned values.
 */
#include "tests/support/sample/SampleRegion.h"

#include "tests/support/sample/SampleRandom.h"

#include <algorithm>
#include <iterator>

namespace sample {
namespace {

struct Name {
    const char* folder;
    const char* name;
};

constexpr Name RegionName{"Ozerskaya", "Озёрская область"};

constexpr Name CityNames[] = {
    {"Berezovsk", "Берёзовск"},       {"Zarechny", "Заречный"},     {"Kamensk", "Каменск-Озёрный"},
    {"Svetloyarsk", "Светлоярск"},    {"Verkhneborsk", "Верхнеборск"}, {"Olkhovka", "Ольховка"},
    {"Krasnogorye", "Красногорье"},   {"Sosnovoborsk", "Сосновоборск"},
};

} // namespace

QDate sampleToday() { return QDate(2025, 3, 5); }

const SampleCity* SampleRegion::regionBase() const
{
    // This finds the first city flagged as the region; planRegion puts the region base first.
    const auto it = std::find_if(cities.begin(), cities.end(), [](const SampleCity& c) { return c.region; });
    return it == cities.end() ? nullptr : &*it;
}

const SampleCity* SampleRegion::city(const QString& name) const
{
    const auto it = std::find_if(cities.begin(), cities.end(), [&](const SampleCity& c) { return c.name == name; });
    return it == cities.end() ? nullptr : &*it;
}

QString samplePhoneCode(const SampleRegion& region, const SampleCity& city)
{
    // between(3000, 8699) always gives four digits.
    return QString::number(SampleRandom(region.seed, QStringLiteral("phone code") + city.folder).between(3000, 8699));
}

SampleRegion planRegion(SampleSize size, std::uint64_t seed)
{
    SampleRegion region;
    region.size = size;
    region.seed = seed;
    region.skinName = QStringLiteral("Осень");
    region.today = sampleToday();
    SampleRandom random(seed, QStringLiteral("region"));

    std::vector<Name> pool(std::begin(CityNames), std::end(CityNames));
    // This is a Fisher–Yates shuffle: with 8 names, i runs from 8 down to 2, and position i-1 is
    // swapped with a random index in [0, i-1].
    for (std::size_t i = pool.size(); i > 1; --i)
        std::swap(pool[i - 1], pool[static_cast<std::size_t>(random.between(0, static_cast<int>(i) - 1))]);
    // The first 2 or 6 shuffled names become the cities; both counts fit within the 8 names.
    const std::size_t count = size == SampleSize::Small ? 2 : 6;

    // The year and month are drawn once and shared by the region base and every city.
    const int year = random.between(2019, 2026);
    const int month = random.between(1, 12);
    const double latitude = random.real(54.0, 60.0), longitude = random.real(56.0, 64.0);
    // Each call draws the index, and for a city also its two offsets, in call order, so reordering
    // the calls changes every later value. For example, a city lies within ±1.5 degrees of
    // latitude and ±2.0 degrees of longitude of the region's point.
    const auto make = [&](const Name& n, bool isRegion) {
        SampleCity c;
        c.folder = QString::fromLatin1(n.folder);
        c.name = QString::fromUtf8(n.name);
        c.region = isRegion;
        c.year = year;
        c.month = month;
        c.text = isRegion ? QString() : QString::fromUtf8(RegionName.name);
        c.index = random.between(100, 999);
        c.latitude = latitude + (isRegion ? 0.0 : random.real(-1.5, 1.5));
        c.longitude = longitude + (isRegion ? 0.0 : random.real(-2.0, 2.0));
        return c;
    };
    // The region base goes first, as SampleRegion::cities expects.
    region.cities.push_back(make(RegionName, true));
    for (std::size_t i = 0; i < count; ++i)
        region.cities.push_back(make(pool[i], false));
    return region;
}

} // namespace sample

#pragma once
// The plan of a sample region: which cities it has and what their descriptors say.
// Every unit of the generator writes its part of a city from this plan.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace sample {

enum class SampleSize { Small, Large };

struct SampleCity {
    QString folder;    // the folder name in the program folder (ASCII)
    QString name;      // the city name of info.dat
    bool region = false;
    int year = 0;      // data year and month
    int month = 0;
    QString text;      // the descriptor's text field
    int index = 0;     // the number the update server knows the city by
    double latitude = 0;
    double longitude = 0;
};

struct SampleRegion {
    SampleSize size = SampleSize::Small;
    std::uint64_t seed = 1;
    std::vector<SampleCity> cities; // the region base first
    QString skinName;               // the skin Options.xml names (the Skins folder has a second)
    QDate today;                    // the day dated data (the events guide) centre on
    int largeCityOrganisations = 50000; // the organisations of the large size's big city

    const SampleCity* regionBase() const;
    const SampleCity* city(const QString& name) const;
};

// The day dated data centre on unless another is asked for: tests set their
// clocks to it.
QDate sampleToday();

// The city's telephone code, as its Town row gives it: four digits, which
// its long-distance numbers carry after the 8.
QString samplePhoneCode(const SampleRegion& region, const SampleCity& city);

// A region base and at least two cities (more for the large size), the same for
// the same size and seed.
SampleRegion planRegion(SampleSize size, std::uint64_t seed);

} // namespace sample

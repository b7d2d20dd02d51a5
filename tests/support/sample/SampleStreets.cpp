#include "tests/support/sample/SampleStreets.h"

#include "tests/support/sample/SampleRandom.h"

#include <algorithm>
#include <iterator>

namespace sample {
namespace {

// Street names as towns of the region have them: the kind, then the name in the
// grammatical gender the kind asks for.
constexpr const char* FeminineNames[] = {
    "Советская",   "Садовая",     "Лесная",      "Школьная",   "Молодёжная", "Заречная",   "Октябрьская",
    "Первомайская", "Комсомольская", "Набережная", "Юбилейная",  "Северная",   "Южная",      "Полевая",
    "Зелёная",     "Берёзовая",   "Рабочая",     "Пионерская", "Промышленная", "Вокзальная", "Луговая",
    "Озёрная",     "Солнечная",   "Весенняя",    "Тихая",      "Сосновая",   "Речная",     "Нагорная",
    "Заводская",   "Почтовая",    "Кооперативная", "Спортивная", "Торговая",  "Кедровая",   "Ягодная",
};
constexpr const char* PersonNames[] = {
    "Ленина",   "Мира",       "Гагарина",   "Пушкина", "Кирова",    "Чехова",      "Лермонтова", "Горького",
    "Фрунзе",   "Свердлова",  "Матросова",  "Королёва", "Некрасова", "Чкалова",     "Тургенева",  "Маяковского",
    "Жукова",   "Суворова",   "Кутузова",   "Ломоносова", "Циолковского", "Попова",   "Менделеева", "Шевченко",
    "Островского", "Титова",  "Калинина",   "Дзержинского", "Куйбышева", "Володарского",
};
constexpr const char* MasculineNames[] = {
    "Школьный", "Садовый", "Лесной",   "Тихий",    "Почтовый", "Северный", "Речной",
    "Зелёный",  "Луговой", "Полевой",  "Рабочий",  "Весенний", "Кедровый", "Заводской",
};

QString streetName(int i)
{
    const auto count = [](const auto& a) { return static_cast<int>(std::size(a)); };
    const int f = count(FeminineNames), p = count(PersonNames), m = count(MasculineNames);
    const int round = i / (f + p + m);
    int k = i % (f + p + m);
    QString name;
    if (k < f)
        name = QStringLiteral("ул. ") + QString::fromUtf8(FeminineNames[k]);
    else if ((k -= f) < p)
        name = (k % 5 == 0 ? QStringLiteral("пр-т ") : QStringLiteral("ул. ")) + QString::fromUtf8(PersonNames[k]);
    else
        name = QStringLiteral("пер. ") + QString::fromUtf8(MasculineNames[k - p]);
    // Larger towns repeat names with an ordinal, as "2-я ул. Садовая".
    if (round > 0)
        name = QStringLiteral("%1-я %2").arg(round + 1).arg(name);
    return name;
}

} // namespace

int organisationCount(const SampleRegion& region, const SampleCity& city)
{
    if (region.size == SampleSize::Large && !region.cities.empty() && region.cities.size() > 1 &&
        region.cities[1].folder == city.folder)
        return 50000;
    return city.region ? 200 : 320;
}

SampleStreetPlan planStreets(const SampleRegion& region, const SampleCity& city)
{
    SampleRandom random(region.seed, QStringLiteral("streets") + city.folder);
    const int organisations = organisationCount(region, city);
    // About one building for every two or three organisations, on streets of
    // 8 to 60 houses.
    const int wanted = std::max(60, organisations * 2 / 5);
    SampleStreetPlan plan;
    int mapIndex = 0;
    for (int s = 0; mapIndex < wanted; ++s) {
        SampleStreet street;
        street.id = s + 1;
        street.name = streetName(s);
        const int houses = random.between(8, 60);
        for (int h = 1; h <= houses; ++h) {
            QString number = QString::number(h);
            const int variant = random.between(0, 19);
            if (variant == 0)
                number += QStringLiteral("а");
            else if (variant == 1)
                number += QStringLiteral("/%1").arg(random.between(1, 4));
            street.houses.push_back({number, mapIndex++});
        }
        plan.streets.push_back(std::move(street));
    }
    plan.buildingCount = mapIndex;
    return plan;
}

} // namespace sample

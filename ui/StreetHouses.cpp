/*
 * Lists the house numbers on one street from the map's addressed objects. For each object, the
 * street it matches, compared in upper case, decides whether House or House1 is used. Each number
 * is normalised with NormalizeHouseNumber, then the numbers are sorted and de-duplicated by their
 * Cp1251 bytes, and the trimmed, non-empty numbers are returned.
 */
#include "ui/StreetHouses.h"

#include "map/control/Geovant.h"
#include "platform/Cp1251.h"
#include "platform/TextUtil.h"
#include "ui/SearchLists.h"

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

QStringList StreetHouseNumbers(const TGeovant& map, const QString& street)
{
    // A blank street matches nothing and gives an empty list.
    if (platform::trimText(street).isEmpty())
        return {};
    const QString wanted = platform::upperText(street);
    std::vector<std::pair<QByteArray, QString>> keys;
    TAdres address;
    for (const TZYBMapObjectMem& object : map.Objects()) {
        if (!object.HasAddress || !object.Address)
            continue;
        map.GetAddress(object, address);
        QString house;
        // The main street is tried first, so an object on both streets adds its House only.
        if (platform::upperText(address.Street) == wanted && !platform::trimText(address.House).isEmpty())
            house = address.House;
        else if (platform::upperText(address.Street1) == wanted && !platform::trimText(address.House1).isEmpty())
            house = address.House1;
        else
            continue;
        QString key = NormalizeHouseNumber(house);
        QByteArray bytes = platform::toCp1251(key);
        keys.emplace_back(std::move(bytes), std::move(key));
    }
    // Ordering uses the Cp1251 bytes, not QString comparison.
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorting first puts equal keys next to each other, so std::unique drops every repeat.
    keys.erase(std::unique(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               keys.end());
    QStringList houses;
    for (const auto& key : keys) {
        const QString number = platform::trimText(key.second);
        if (!number.isEmpty())
            houses.push_back(number);
    }
    return houses;
}

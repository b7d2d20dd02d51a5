#include "directory/search/StreetHouses.h"

#include "directory/Base.h"
#include "map/control/Geovant.h"
#include "platform/Cp1251.h"
#include "platform/TextUtil.h"

#include <QByteArray>

#include <algorithm>
#include <utility>
#include <vector>

QString NormalizeHouseNumber(const QString& number)
{
    const QString s = platform::trimLeftText(number);
    qsizetype digits = 0;
    while (digits < s.size() && s[digits] >= u'0' && s[digits] <= u'9')
        ++digits;
    const QString rest = platform::trimRightText(s.mid(digits));
    return platform::upperText(s.left(digits).rightJustified(5, u' ') + rest.leftJustified(5, u' '));
}

QStringList StreetHouseNumbers(const TGeovant& map, const QString& street)
{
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
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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

int FindAllHousesGeovant(TBase& base, const QString& street, int streetIndex, const TGeovant& map)
{
    const QStringList numbers = StreetHouseNumbers(map, street);
    if (streetIndex < 0 || streetIndex >= int(base.Streets.size()))
        return -1;
    std::vector<THouse>& houses = base.Streets[std::size_t(streetIndex)].Houses;
    houses.clear();
    for (const QString& n : numbers)
        houses.push_back({n});
    return houses.empty() ? -1 : int(houses.size());
}

/*
 * House numbers of a street are gathered from the map's addressed objects and reduced to sort
 * keys. NormalizeHouseNumber pads the digit part and the rest to five places each. sortedHouseKeys
 * orders the keys by their Windows-1251 bytes, keeps one of each and trims them.
 * StreetHouseNumbers compares streets ignoring case. StreetHouseObjects compares them exactly and
 * also records which objects stand on the street. FindAllHousesGeovant stores the numbers into one
 * street of the base.
 */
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
    // For " 12а " the digits "12" become "   12" and the rest "а" becomes "а    ", upper-cased to
    // "   12А    ". "2" gives "    2     ", whose leading blanks sort it before "   10".
    return platform::upperText(s.left(digits).rightJustified(5, u' ') + rest.leftJustified(5, u' '));
}

namespace {

// The sort keys of the numbers in the order of their Windows-1251 bytes, each
// once, trimmed, without empty ones.
QStringList sortedHouseKeys(const QStringList& numbers)
{
    std::vector<std::pair<QByteArray, QString>> keys;
    keys.reserve(std::size_t(numbers.size()));
    for (const QString& house : numbers) {
        QString key = NormalizeHouseNumber(house);
        QByteArray bytes = platform::toCp1251(key);
        keys.emplace_back(std::move(bytes), std::move(key));
    }
    // The stable sort keeps numbers with equal keys in input order, and unique keeps the first of
    // each run, so "12а" and "12А" give one entry.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               keys.end());
    QStringList houses;
    for (const auto& key : keys) {
        // Trimming removes the padding. A number of only blanks has an all-blank key, which ends
        // up empty here and is dropped.
        const QString number = platform::trimText(key.second);
        if (!number.isEmpty())
            houses.push_back(number);
    }
    return houses;
}

} // namespace

QStringList StreetHouseNumbers(const TGeovant& map, const QString& street)
{
    if (platform::trimText(street).isEmpty())
        return {};
    const QString wanted = platform::upperText(street);
    QStringList numbers;
    TAdres address;
    for (const TZYBMapObjectMem& object : map.Objects()) {
        if (!object.HasAddress || !object.Address)
            continue;
        map.GetAddress(object, address);
        if (platform::upperText(address.Street) == wanted && !platform::trimText(address.House).isEmpty())
            numbers.push_back(address.House);
        else if (platform::upperText(address.Street1) == wanted && !platform::trimText(address.House1).isEmpty())
            numbers.push_back(address.House1);
    }
    return sortedHouseKeys(numbers);
}

TStreetHouses StreetHouseObjects(const TGeovant& map, const QString& street)
{
    TStreetHouses result;
    if (street.isEmpty())
        return result;
    QStringList numbers;
    TAdres address;
    const auto& objects = map.Objects();
    for (int i = 0; i < int(objects.size()); ++i) {
        const TZYBMapObjectMem& object = objects[std::size_t(i)];
        if (!object.HasAddress || !object.Address)
            continue;
        map.GetAddress(object, address);
        if (address.Street == street)
            numbers.push_back(address.House);
        else if (address.Street1 == street)
            numbers.push_back(address.House1);
        else
            continue;
        result.Objects.push_back(i);
    }
    // Equal keys are one entry, whichever of them is kept.
    result.Houses = sortedHouseKeys(numbers);
    return result;
}

int FindAllHousesGeovant(TBase& base, const QString& street, int streetIndex, const TGeovant& map)
{
    // Numbers are collected before the index is checked. An index out of range returns -1 and
    // leaves every street's houses as they were.
    const QStringList numbers = StreetHouseNumbers(map, street);
    if (streetIndex < 0 || streetIndex >= int(base.Streets.size()))
        return -1;
    std::vector<THouse>& houses = base.Streets[std::size_t(streetIndex)].Houses;
    houses.clear();
    for (const QString& n : numbers)
        houses.push_back({n});
    return houses.empty() ? -1 : int(houses.size());
}

/*
 * Builds the text of the balloon shown over a clicked map object from TObjectInfoSource. The title
 * comes from the object's type code, unless the street name marks a stop. The first line then
 * gives the name, street, district or address, depending on the kind of object. Lines for the
 * floor count, taken from the height by FloorCount, and for the settlement follow when they have a
 * value.
 */
#include "directory/balloon/ObjectInfo.h"

#include "directory/DataModule.h"
#include "platform/TextUtil.h"

#include <cmath>

namespace {

// Codes 1 to 3 and 100 to 107 count as streets, both for the title and for the first line.
bool isStreet(int typeCode) { return (typeCode >= 1 && typeCode <= 3) || (typeCode >= 100 && typeCode <= 107); }

QString titleFor(int typeCode)
{
    if (isStreet(typeCode))
        return QStringLiteral("Улица");
    // Code 10 gets an empty title, so its balloon has no title line; any code not listed gets
    // "Сооружение".
    switch (typeCode) {
    case 10:
        return {};
    case 11:
        return QStringLiteral("Детский сад\\ясли");
    case 12:
        return QStringLiteral("Школа");
    case 13:
        return QStringLiteral("Магазин\\Торговый центр");
    case 15:
        return QStringLiteral("Не жилое здание");
    case 24:
        return QStringLiteral("Строящееся здание");
    case 30:
        return QStringLiteral("Район");
    default:
        return QStringLiteral("Сооружение");
    }
}

// "street, house", or the street alone without a house.
QString address(const QString& street, const QString& house)
{
    return house.isEmpty() ? street : street + QStringLiteral(", ") + house;
}

} // namespace

int FloorCount(float height)
{
    // The height is a single; 1.8 / 0.6 gives 2.99999992 in double, so whole
    // counts are found within a tolerance, never by equality.
    const double h = double(height) / 0.6;
    // NaN or an infinite value, from a float that is itself NaN or infinite, gives no floors.
    if (!std::isfinite(h))
        return 0;
    const double n = std::round(h);
    // For 1.8f, h is about 2.99999992 and rounds to 3 within the tolerance, so the result is 3
    // floors. A height of 1.0 gives 1.667, which is not whole, so the result is 0. Zero and
    // negative counts give 0, and the upper bound keeps int(n) in range.
    return n > 0 && n < 1e6 && std::abs(h - n) < 0.0001 ? int(n) : 0;
}

std::optional<TObjectInfo> ObjectInfoText(const TObjectInfoSource& o)
{
    if (o.Street.isEmpty())
        return std::nullopt;
    TObjectInfo info;
    // The street is upper-cased first, so a stop is found in any letter case, and that check
    // overrides the type code.
    const bool stop = platform::upperText(o.Street).contains(QStringLiteral("ОСТ."));
    info.Title = stop ? QStringLiteral("Остановка") : titleFor(o.TypeCode);
    if (stop) {
        info.Lines << QStringLiteral("Название: ") + o.Street;
    } else if (isStreet(o.TypeCode)) {
        info.Lines << QStringLiteral("Улица: ") + o.Street;
    } else if (o.TypeCode == 30) {
        info.Lines << QStringLiteral("Район: ") + o.Street;
    } else {
        // Only objects that are neither streets, districts nor stops show a house number and a
        // second address.
        info.Lines << QStringLiteral("Адрес: ") + address(o.Street, o.House);
        if (!o.Street1.isEmpty())
            info.Lines << QStringLiteral("Адрес2: ") + address(o.Street1, o.House1);
    }
    // A count of 0 adds no line; Plural picks the word form that fits n.
    if (const int n = FloorCount(o.Height))
        info.Lines << QString::number(n)
                          + TDataModule1::Plural(n, QStringLiteral(" этаж"), QStringLiteral(" этажа"), QStringLiteral(" этажей"));
    if (!o.Town.isEmpty())
        info.Lines << QStringLiteral("Населенный пункт: ") + o.Town;
    return info;
}

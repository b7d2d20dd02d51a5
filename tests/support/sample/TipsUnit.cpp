/*
 * Builds the Tips table in an ordinary city's info.db from a fixed list of five Russian tips, the
 * first of which names the city. The region base gets neither the list nor the table.
 */
#include "tests/support/sample/TipsUnit.h"

#include "tests/support/sample/SampleDb.h"

namespace sample {

QStringList sampleTips(const SampleCity& city)
{
    // The empty list for the region base matches writeCity, which returns before opening that
    // city's info.db.
    if (city.region)
        return {};
    return {
        QStringLiteral("Справочник города %1 обновляется каждый месяц.").arg(city.name),
        QStringLiteral("Щёлкните по дому на карте, чтобы увидеть его адрес."),
        QStringLiteral("Улицу можно найти, начав вводить её название в поле \"Поиск по улице..\"."),
        QStringLiteral("Колесо мыши меняет масштаб карты."),
        QStringLiteral("Кнопка \"Общий вид\" показывает всю карту в маленьком окне."),
    };
}

bool TipsUnit::writeCity(const SampleRegion&, const SampleCity& city, const QString& cityFolder, QString* error)
{
    if (city.region)
        return true;
    // The table is created without a DROP, and tipsText rows get ids 1, 2, … in insertion order,
    // so the stored order is sampleTips' order.
    return addToInfoDb(cityFolder, city.name, QStringLiteral("the tips"), error, [&](platform::DbConnection& db) {
        db.exec(QStringLiteral("CREATE TABLE Tips (id INTEGER PRIMARY KEY, tipsText TEXT)"));
        for (const QString& tip : sampleTips(city))
            db.exec(QStringLiteral("INSERT INTO Tips (tipsText) VALUES (?)"), platform::DbParams{tip});
    });
}

} // namespace sample

#include "tests/support/sample/TipsUnit.h"

#include "platform/Db.h"

#include <QDir>

namespace sample {

QStringList sampleTips(const SampleCity& city)
{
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
    try {
        platform::DbConnection db;
        db.open(QDir(cityFolder).filePath(QStringLiteral("info.db")), platform::DbMode::Create);
        platform::DbTransaction transaction(db);
        db.exec(QStringLiteral("CREATE TABLE Tips (id INTEGER PRIMARY KEY, tipsText TEXT)"));
        for (const QString& tip : sampleTips(city))
            db.exec(QStringLiteral("INSERT INTO Tips (tipsText) VALUES (?)"), platform::DbParams{tip});
        transaction.commit();
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write the tips of %1: %2").arg(city.name, e.message());
        return false;
    }
    return true;
}

} // namespace sample

#include "tests/support/sample/UserDbUnit.h"

#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"

#include <QDir>

#include <iterator>
#include <set>
#include <utility>

namespace sample {
namespace {

const char* Schema = R"(
CREATE TABLE additional (id INTEGER PRIMARY KEY AUTOINCREMENT, id_main INTEGER NOT NULL, comment TEXT NOT NULL);
CREATE TABLE uJumps (id INTEGER PRIMARY KEY AUTOINCREMENT, id_main INTEGER NOT NULL, id_utopic INTEGER NOT NULL,
                     UNIQUE (id_main, id_utopic));
CREATE TABLE usertopics (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, id_icon INTEGER NOT NULL);
CREATE TABLE synk (id INTEGER PRIMARY KEY AUTOINCREMENT, synk_date REAL NOT NULL);
CREATE TABLE mapbookmarks (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, scale REAL NOT NULL,
                           xwind REAL NOT NULL, ywind REAL NOT NULL);
)";

constexpr std::pair<const char*, int> UserTopics[] = {
    {"Партнеры", 104}, {"Коллеги", 101}, {"Поставщики", 100}, {"Должники", 102}, {"Избранное", 103},
};

constexpr const char* Comments[] = {
    "Звонить после обеда, спросить Ирину Петровну.",
    "Хорошие цены, но долго ждать доставку.",
    "Договор № 47 до конца года.",
    "Скидка 5% по карте постоянного клиента.",
    "Парковка со двора, вход с торца здания.",
    "Не работают по субботам, хотя в справочнике указано иначе.",
    "Менеджер Сергей, доб. 215.",
    "Тестовый комментарий.",
};

constexpr const char* Bookmarks[] = {"Дом", "Работа", "Центр", "Дача"};

void writeUserData(platform::DbConnection& db, const SampleRegion& region, const SampleCity& city)
{
    SampleRandom random(region.seed, QStringLiteral("user.db") + city.folder);
    const int organisations = organisationCount(region, city);

    platform::DbTransaction transaction(db);
    db.execScript(QString::fromUtf8(Schema));

    std::set<int> commented;
    while (commented.size() < std::size(Comments))
        commented.insert(random.between(1, organisations));
    SampleInserter additional(db, QStringLiteral("additional"), {QStringLiteral("id"), QStringLiteral("id_main"), QStringLiteral("comment")});
    int id = 1;
    for (const int main : commented) {
        additional.add({id, main, QString::fromUtf8(Comments[id - 1])});
        ++id;
    }

    SampleInserter topics(db, QStringLiteral("usertopics"), {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("id_icon")});
    id = 1;
    for (const auto& [name, icon] : UserTopics)
        topics.add({id++, QString::fromUtf8(name), icon});

    std::set<std::pair<int, int>> links;
    while (links.size() < 20)
        links.insert({random.between(1, organisations), random.between(1, static_cast<int>(std::size(UserTopics)))});
    SampleInserter jumps(db, QStringLiteral("uJumps"), {QStringLiteral("id"), QStringLiteral("id_main"), QStringLiteral("id_utopic")});
    id = 1;
    for (const auto& [main, topic] : links)
        jumps.add({id++, main, topic});

    SampleInserter synk(db, QStringLiteral("synk"), {QStringLiteral("id"), QStringLiteral("synk_date")});
    synk.add({1, 45000.0 + random.between(0, 1500) + random.between(0, 86399) / 86400.0});

    SampleInserter bookmarks(db, QStringLiteral("mapbookmarks"),
                             {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("scale"), QStringLiteral("xwind"),
                              QStringLiteral("ywind")});
    id = 1;
    for (const char* name : Bookmarks)
        bookmarks.add({id++, QString::fromUtf8(name), random.between(2, 12) * 10.0, random.real(0, 20000), random.real(0, 20000)});
    transaction.commit();
}

} // namespace

bool UserDbUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    const QString path = QDir(cityFolder).filePath(QStringLiteral("user.db"));
    try {
        platform::DbConnection db;
        createSampleDatabase(db, path);
        writeUserData(db, region, city);
        return true;
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, e.message());
        return false;
    }
}

} // namespace sample

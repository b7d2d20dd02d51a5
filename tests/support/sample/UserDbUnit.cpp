/*
 * Fills each city's user.db with sample user data drawn from a random sequence seeded by the
 * region's seed and the city's folder. writeCity first reads the city's first view (P1, P2, M1)
 * from the Town table of its info.db. If that table has no row, it uses 0, 0 at scale 100. It then
 * creates the database and passes the view to writeUserData. writeUserData runs the schema script
 * and fills the comment, rubric-link, synchronisation and bookmark tables inside one transaction.
 * A DbError becomes a message in `error` and a false result.
 */
#include "tests/support/sample/UserDbUnit.h"

#include "directory/UserDatabase.h"

#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <utility>

namespace sample {
namespace {


// The five rubrics every new user.db starts with, ids 1..5.
constexpr int UserTopicCount = 5;

// Comment texts for the `additional` table: row id i gets Comments[i - 1].
constexpr const char* Comments[] = {
    "Звонить после обеда, спросить Ирину Петровну.",
    "Хорошие цены, но долго ждать доставку.",
    "Договор № 47 до конца года.",
    "Скидка 5% по карте постоянного клиента.",
    "Парковка со двора, вход с торца здания.",
    "Не работают по субботам, хотя в справочнике указано иначе.",
    "Менеджер Сергей, доб. 215.",
    "Заказывать за неделю, перед праздниками раньше.",
};

// Bookmark names, stored with ids 1..4 in this order.
constexpr const char* Bookmarks[] = {"Дом", "Работа", "Центр", "Дача"};

// `start` is the city's first view (P1, P2, M1 of its Town row): the bookmarks
// lie around it, on the town.
void writeUserData(platform::DbConnection& db, const SampleRegion& region, const SampleCity& city,
                   const std::array<double, 3>& start)
{
    // Adding the city's folder to the seed gives each city of one region its own sequence.
    SampleRandom random(region.seed, QStringLiteral("user.db") + city.folder);
    const int organisations = organisationCount(region, city);

    platform::DbTransaction transaction(db);
    // The tables and rubrics as the program makes them for a new city.
    db.execScript(UserDatabaseScript());

    // Duplicates drop out of the set, so the loop draws until eight distinct organisation ids are
    // chosen; the city needs at least eight organisations for it to finish.
    std::set<int> commented;
    while (commented.size() < std::size(Comments))
        commented.insert(random.between(1, organisations));
    SampleInserter additional(db, QStringLiteral("additional"), {QStringLiteral("id"), QStringLiteral("id_main"), QStringLiteral("comment")});
    int id = 1;
    // The set iterates in ascending order, so the first comment goes to the smallest chosen id.
    for (const int main : commented) {
        additional.add({id, main, QString::fromUtf8(Comments[id - 1])});
        ++id;
    }

    // Twenty distinct (organisation, rubric) pairs: an organisation may sit in several rubrics but
    // never twice in one. This needs organisations × 5 ≥ 20.
    std::set<std::pair<int, int>> links;
    while (links.size() < 20)
        links.insert({random.between(1, organisations), random.between(1, UserTopicCount)});
    SampleInserter jumps(db, QStringLiteral("uJumps"), {QStringLiteral("id"), QStringLiteral("id_main"), QStringLiteral("id_utopic")});
    id = 1;
    for (const auto& [main, topic] : links)
        jumps.add({id++, main, topic});

    SampleInserter synk(db, QStringLiteral("synk"), {QStringLiteral("id"), QStringLiteral("synk_date")});
    // Whole days 45000..46500 plus a fraction of a day from a second of the day; e.g. 45200 and
    // 43200 give 45200.5.
    synk.add({1, 45000.0 + random.between(0, 1500) + random.between(0, 86399) / 86400.0});

    SampleInserter bookmarks(db, QStringLiteral("mapbookmarks"),
                             {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("scale"), QStringLiteral("xwind"),
                              QStringLiteral("ywind")});
    id = 1;
    for (const char* name : Bookmarks)
    {
        // Half a window either way of the first view, at half to twice its scale.
        const double scale = start[2] * random.between(5, 20) / 10.0;
        // The reach shrinks as the start scale grows: M1 100 gives ±400, M1 200 gives ±200.
        const double reach = 400.0 * 100.0 / start[2];
        bookmarks.add({id++, QString::fromUtf8(name), scale, start[0] + random.real(-reach, reach),
                       start[1] + random.real(-reach, reach)});
    }
    transaction.commit();
}

} // namespace

bool UserDbUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    const QString path = QDir(cityFolder).filePath(QStringLiteral("user.db"));
    try {
        // The view used when Town has no row.
        std::array<double, 3> start{0, 0, 100};
        {
            platform::DbConnection info;
            info.open(QDir(cityFolder).filePath(QStringLiteral("info.db")), platform::DbMode::Read);
            const platform::DbDataset town = info.query(QStringLiteral("SELECT P1, P2, M1 FROM Town"));
            // M1 is clamped to at least 1 so the bookmark reach (divided by it) stays finite and
            // the scales stay positive.
            if (!town.isEmpty())
                start = {town.field(QStringLiteral("P1")).asReal(), town.field(QStringLiteral("P2")).asReal(),
                         std::max(1.0, town.field(QStringLiteral("M1")).asReal())};
        }
        platform::DbConnection db;
        createSampleDatabase(db, path);
        writeUserData(db, region, city, start);
        return true;
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, e.message());
        return false;
    }
}

} // namespace sample

/*
 * Writes a sample real-estate base, ndv.db, for each city that is not a region. writeNdvDb creates
 * the database file, then writeBase fills it inside one transaction. writeBase builds the
 * reference list first, then random offers placed in the houses of the city's street plan, then
 * the agency rows. Cities at odd positions in the region's list get the full kind of base, with a
 * countnedv column for agencies and an id_map2 column for offers. Any DbError is turned into the
 * error text and a false result.
 */
#include "tests/support/sample/NdvDbUnit.h"

#include "platform/DateUtil.h"
#include "tests/support/sample/SampleDb.h"
#include "tests/support/sample/SampleRandom.h"
#include "tests/support/sample/SampleStreets.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace sample {
namespace {

// The reference list: offer types (typeA 1) by value; the offers name them
// by their position.
enum Section { Sale, Rent, Commercial };
// Row i is stored with valueA (i + 1) * 10 and typeA 1; an offer's types column holds the index 0
// to 2.
const char* const Sections[] = {"Продажа", "Аренда", "Коммерческая недвижимость"};

struct Agency {
    const char* name;
    QColor colour; // of its picture; invalid: none
};

// An agency's position is its index into counts and agencyPhones; only the three with a valid
// colour get a picture, the others get a null pict.
const Agency Agencies[] = {
    {"АН «Новосёл»", QColor(30, 110, 60)},
    {"Агентство «Квадратный метр»", QColor(20, 80, 160)},
    {"Центр недвижимости «Ключ»", QColor(150, 40, 30)},
    {"АН «Домострой»", QColor()},
    {"Риэлторская компания «Уютный дом»", QColor()},
};

const char* const FlatWalls[] = {"панельный", "кирпичный", "монолитный", "блочный"};
const char* const HouseWalls[] = {"бревенчатый", "кирпичный", "брус", "газобетон"};
const char* const PremisesKinds[] = {"нежилое помещение", "офисное", "торговое", "склад"};
// An empty entry leaves the field blank in the offer.
const char* const Baths[] = {"раздельный", "совмещённый", ""};
// What follows "Балкон: " in an offer.
const char* const Balconies[] = {"есть", "застеклён", "лоджия", "нет", ""};
// Drawn for the t field of flats, rooms and premises.
const char* const Phones[] = {"есть", "нет", ""};
const char* const Sources[] = {"Газета «Всё для вас»", "Сайт агентства", "Частное объявление", "Бюллетень недвижимости"};

const char* const FlatNotes[] = {
    "Светлая квартира, пластиковые окна, новая сантехника. Рядом школа и детский сад.",
    "Косметический ремонт, встроенная кухня. Документы готовы, один взрослый собственник.",
    "Квартира в тихом дворе, окна на две стороны, входная металлическая дверь.",
    "Требуется ремонт. Возможна ипотека, материнский капитал.",
    "Евроремонт, тёплые полы, счётчики на воду и газ. Освобождена.",
    "",
};
const char* const RentNotes[] = {
    "Сдаётся на длительный срок, мебель и бытовая техника есть. Без животных.",
    "Семье из двух-трёх человек. Оплата помесячно, коммунальные услуги отдельно.",
    "Рядом остановка, магазины. Интернет подключён.",
    "",
};
const char* const HouseNotes[] = {
    "Участок 8 соток, баня, колодец, плодовый сад. Газ по улице.",
    "Дом после ремонта, печное отопление, летняя кухня, гараж.",
    "Добротный дом на тихой улице, скважина, септик, подъезд круглый год.",
};
// The notes of the room codes -1 to -4 (shown as КСС, СРТ, КГТ, СОТ), each
// of what the code stands for.
const char* const RoomNotes[][2] = {
    {"Комната в секции на две семьи, соседи спокойные.", "Чистый подъезд, железная дверь в секцию, рядом рынок."},
    {"Комната в секции, кухня на две семьи, рядом остановка.", "Светлая комната, окно во двор, соседи спокойные."},
    {"Комната гостиничного типа, душ и туалет на блок.", "Гостинка после ремонта, своя раковина, рядом рынок."},
    {"Комната в общежитии секционного типа, вахта.", "Комната в общежитии, душ на этаже, рядом остановка."},
};
// A room with a balcony says so.
const char* const BalconyNote = " Выход на балкон из комнаты.";
const char* const PremisesNotes[] = {
    "Отдельный вход с улицы, первая линия, высокий пешеходный трафик.",
    "Помещение под офис или салон, охраняемая парковка.",
    "Витринные окна, все коммуникации, возможна перепланировка.",
};

// Draws a uniform index from 0 to N - 1; the room codes below show that between includes both
// bounds.
template <std::size_t N>
const char* pick(const char* const (&items)[N], SampleRandom& random)
{
    return items[std::size_t(random.between(0, int(N) - 1))];
}

// The first group is zero-padded, so a draw of 7 gives 8-907-…; the last two groups are drawn from
// 10 to 99 and are always two digits.
QString mobile(SampleRandom& random)
{
    return QStringLiteral("8-9%1-%2-%3-%4")
        .arg(random.between(0, 99), 2, 10, QLatin1Char('0'))
        .arg(random.between(100, 999))
        .arg(random.between(10, 99))
        .arg(random.between(10, 99));
}

// Gives three two-digit groups, for example 45-12-78.
QString cityPhone(SampleRandom& random)
{
    return QStringLiteral("%1-%2-%3").arg(random.between(20, 79)).arg(random.between(10, 99)).arg(random.between(10, 99));
}

// An agency's picture: its name in its colour on a light plate.
QByteArray agencyPicture(const Agency& a)
{
    QImage img(150, 44, QImage::Format_RGB32);
    img.fill(QColor(252, 250, 244));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(a.colour, 2));
    p.drawRoundedRect(QRectF(2, 2, 146, 40), 6, 6);
    // A roof over the first letters.
    p.drawPolyline(QPolygonF({QPointF(10, 20), QPointF(24, 8), QPointF(38, 20)}));
    QString brand = QString::fromUtf8(a.name);
    // Keeps only the text after «, and chopped(1) drops the last character, the closing » in each
    // listed name: "АН «Новосёл»" becomes "Новосёл".
    if (const qsizetype open = brand.indexOf(u'«'); open >= 0)
        brand = brand.mid(open + 1).chopped(1);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(15);
    // Steps the size down while the name measures over 100 pixels, to fit the 104-pixel box to the
    // right of the roof; the size never drops below 9 pixels.
    for (int px = 15; px > 8 && QFontMetricsF(f).horizontalAdvance(brand) > 100; --px)
        f.setPixelSize(px);
    p.setFont(f);
    p.drawText(QRectF(42, 4, 104, 36), Qt::AlignCenter, brand);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes go into the agent table's pict column.
    img.save(&buffer, "PNG");
    return bytes;
}

// The text fields match the nedv columns of the same names. komnat is 0 for a private house, -1 to
// -4 for the room codes, and the number of rooms for a flat.
struct Offer {
    int section = Sale;
    int komnat = 1;
    QString etazh, s, pl, su, bl, t, comment, tel, source;
    double price = 0;
};

// Prices in thousands of roubles, rounded as sellers write them.
double roundPrice(double v, double step) { return std::round(v / step) * step; }

// An offer in a house of so many floors: a private house is one of one or
// two floors, a flat or a room is in a block of flats, premises are on the
// first or the second floor.
Offer makeOffer(SampleRandom& random, int floors)
{
    // Draws 0 to 57 for sale (58%), 58 to 84 for rent (27%) and 85 to 99 for commercial (15%).
    Offer o;
    const int kind = random.between(0, 99);
    o.section = kind < 58 ? Sale : kind < 85 ? Rent : Commercial;
    const int what = random.between(0, 99);
    if (o.section == Commercial) {
        o.komnat = random.between(1, 6);
        // The floor is at most 2 and never above the building, so a one-floor building gives 1/1.
        o.etazh = QStringLiteral("%1/%2").arg(random.between(1, std::min(floors, 2))).arg(floors);
        o.s = QString::number(random.between(18, 420));
        o.pl = QString::fromUtf8(pick(PremisesKinds, random));
        o.su = random.between(0, 1) ? QStringLiteral("есть") : QString();
        o.t = QString::fromUtf8(pick(Phones, random));
        o.comment = QString::fromUtf8(pick(PremisesNotes, random));
        // The price comes from one of two ranges with equal odds; the larger range is rounded to
        // hundreds.
        o.price = random.between(0, 1) ? roundPrice(random.real(1800, 26000), 100) : roundPrice(random.real(15, 180), 1);
        return o;
    }
    // Every one-floor building is a house; a two-floor building is a house when what is below 60.
    if (floors == 1 || (floors == 2 && what < 60)) { // a private house
        o.komnat = 0;
        o.etazh = QString::number(floors);
        o.s = QString::number(random.between(38, 180));
        o.pl = QString::fromUtf8(pick(HouseWalls, random));
        o.su = random.between(0, 2) ? QStringLiteral("в доме") : QStringLiteral("во дворе");
        o.comment = QString::fromUtf8(pick(HouseNotes, random));
        o.price = o.section == Sale ? roundPrice(random.real(900, 8500), 50) : roundPrice(random.real(8, 30), 1);
        return o;
    }
    const int floor = random.between(1, floors);
    o.etazh = QStringLiteral("%1/%2").arg(floor).arg(floors);
    o.pl = QString::fromUtf8(pick(FlatWalls, random));
    o.su = QString::fromUtf8(pick(Baths, random));
    o.bl = QString::fromUtf8(pick(Balconies, random));
    // A flat on the ground floor has no balcony.
    if (floor == 1 && !o.bl.isEmpty())
        o.bl = QStringLiteral("нет");
    o.t = QString::fromUtf8(pick(Phones, random));
    // what is drawn before the section and reused here, so 24% of flat-block offers are rooms.
    if (what < 24) { // a room: the codes -1..-4
        o.komnat = -random.between(1, 4);
        o.s = QString::number(random.between(11, 24));
        // The code -3 reads row 2, the СРТ row ordering above; the extra note appears only when
        // the balcony is "есть" or "застеклён".
        o.comment = QString::fromUtf8(pick(RoomNotes[-o.komnat - 1], random));
        if (o.bl == u"есть" || o.bl == u"застеклён")
            o.comment += QString::fromUtf8(BalconyNote);
        o.price = o.section == Sale ? roundPrice(random.real(380, 1350), 10) : roundPrice(random.real(4, 9), 0.5);
        return o;
    }
    // Weighted draw: 3 in 10 one room, 3 in 10 two, 2 in 10 three, 1 in 10 each four and five.
    o.komnat = std::array{1, 1, 1, 2, 2, 2, 3, 3, 4, 5}[std::size_t(random.between(0, 9))];
    const int total = 18 + o.komnat * random.between(13, 19);
    // The areas are total, living and kitchen: for 2 rooms and a draw of 15, total is 18 + 30 =
    // 48, giving "48/28/9" with a kitchen draw of 9 (48 * 6 / 10 = 28 by integer division).
    o.s = QStringLiteral("%1/%2/%3").arg(total).arg(total * 6 / 10).arg(random.between(6, 12));
    o.comment = QString::fromUtf8(o.section == Sale ? pick(FlatNotes, random) : pick(RentNotes, random));
    // For a total of 48 and a draw of 40, 1100 + 1920 = 3020, which rounds to the nearest 50 as
    // 3000.
    o.price = o.section == Sale ? roundPrice(1100 + total * random.real(28, 62), 50)
                                : roundPrice(6 + o.komnat * random.real(3, 7), 0.5);
    return o;
}

// index is the building's place in the map's object list and id its map id; nedv stores them as
// id_map and id_map2.
struct House {
    QString address;
    int index = 0;
    int id = 0;
    int floors = 5;
};

void writeBase(platform::DbConnection& db, const SampleRegion& region, const SampleCity& city, int offers)
{
    // A city missing from the list gets the list's size as its position, so its kind follows that
    // size's parity.
    const auto position = std::find_if(region.cities.begin(), region.cities.end(),
                                       [&](const SampleCity& c) { return c.folder == city.folder; }) -
                          region.cities.begin();
    // Every second city is of the other kind of base.
    const bool full = position % 2 == 1;
    // Offers draw from a stream of their own, seeded from the region's seed and the city's folder.
    SampleRandom random(region.seed, QStringLiteral("Ndv") + city.folder);

    const SampleStreetPlan plan = planStreets(region, city);
    std::vector<House> houses;
    for (const SampleStreet& s : plan.streets)
        for (const SampleHouse& h : s.houses)
            houses.push_back({s.name + QStringLiteral(", ") + h.number, h.mapIndex, h.mapId, h.floors});
    // The draws below index houses, and blockOfFlats falls back to houses[from], so an empty plan
    // is refused here.
    if (houses.empty())
        throw platform::DbError(0, QStringLiteral("the map of %1 has no houses").arg(city.name));

    db.execScript(QStringLiteral("CREATE TABLE sprav (id INTEGER PRIMARY KEY, nameA TEXT, valueA INTEGER, typeA INTEGER);"
                                 "CREATE TABLE agent (id INTEGER PRIMARY KEY, name TEXT%1, pict BLOB);"
                                 "CREATE TABLE nedv (id INTEGER PRIMARY KEY, dateadd REAL, komnat INTEGER, adress TEXT, "
                                 "etazh TEXT, s TEXT, pl TEXT, su TEXT, bl TEXT, t TEXT, comment TEXT, id_agent TEXT, "
                                 "tel TEXT, source TEXT, price REAL, area INTEGER, types INTEGER, id_map INTEGER%2);")
                      .arg(full ? QStringLiteral(", countnedv INTEGER") : QString(),
                           full ? QStringLiteral(", id_map2 INTEGER") : QString()));
    platform::DbTransaction transaction(db);
    {
        SampleInserter sprav(db, QStringLiteral("sprav"), {QStringLiteral("nameA"), QStringLiteral("valueA"), QStringLiteral("typeA")});
        for (int i = 0; i < int(std::size(Sections)); ++i)
            sprav.add({QString::fromUtf8(Sections[i]), (i + 1) * 10, 1});
        // The offers' area column is drawn from 1 to the same district count, so every area names
        // a row here.
        for (int i = 0; i < (full ? 10 : 3); ++i)
            sprav.add({QString::fromUtf8(SampleNdvDistricts[i]), i + 1, 0});
    }
    const int districts = full ? 10 : 3;

    std::vector<int> counts(std::size(Agencies), 0);
    QStringList columns = {QStringLiteral("dateadd"), QStringLiteral("komnat"), QStringLiteral("adress"),
                           QStringLiteral("etazh"),   QStringLiteral("s"),      QStringLiteral("pl"),
                           QStringLiteral("su"),      QStringLiteral("bl"),     QStringLiteral("t"),
                           QStringLiteral("comment"), QStringLiteral("id_agent"), QStringLiteral("tel"),
                           QStringLiteral("source"),  QStringLiteral("price"),  QStringLiteral("area"),
                           QStringLiteral("types"),   QStringLiteral("id_map")};
    if (full)
        columns << QStringLiteral("id_map2");
    SampleInserter insert(db, QStringLiteral("nedv"), columns);
    // added below subtracts 0 to 75 whole days and adds a fraction from 0.35 to 0.8: today 45000,
    // 10 days and 0.5 give 44990.5.
    const double today = platform::toDayNumber(region.today);
    // An agency answers on one number of its own.
    SampleRandom phoneStream(region.seed, QStringLiteral("Ndv agencies") + city.folder);
    std::vector<QString> agencyPhones;
    for (std::size_t i = 0; i < std::size(Agencies); ++i)
        agencyPhones.push_back(cityPhone(phoneStream));
    // The first block of flats from a place in the list on.
    const auto blockOfFlats = [&](std::size_t from) {
        for (std::size_t i = 0; i < houses.size(); ++i)
            if (const House& h = houses[(from + i) % houses.size()]; h.floors >= 3)
                return h;
        return houses[from];
    };
    // Offers 0 to 6 are fixed cases; with fewer offers, only the first ones are written.
    for (int n = 0; n < offers; ++n) {
        House house = houses[std::size_t(random.between(0, int(houses.size()) - 1))];
        // Offers 0 and 1 land in the same first block of flats, and offers 2 and 3 in the middle
        // house, so case 2's lower-case address has a plain twin.
        if (n == 0 || n == 1 || n == 6)
            house = blockOfFlats(n == 6 ? std::size_t(random.between(0, int(houses.size()) - 1)) : 0);
        else if (n == 2 || n == 3)
            house = houses[houses.size() / 2];
        Offer o = makeOffer(random, house.floors);
        QString address = house.address;
        // What a base holds besides the plain offers: two flats for sale in
        // one house, the same address typed in small letters, an offer whose
        // building is not on the map, a price by agreement and a price with a
        // fraction.
        const auto flatForSale = [&] {
            // Redraws until the offer is a flat for sale. Using at least 2 floors matters: with
            // one floor, makeOffer only gives houses or premises, and the loop could never end.
            while (o.section != Sale || o.komnat <= 0)
                o = makeOffer(random, std::max(house.floors, 2));
        };
        switch (n) {
        case 0:
        case 1:
            flatForSale();
            break;
        case 2:
            address = house.address.toLower();
            break;
        case 4:
            // This index lies past the plan's objects, and the id -1 is written to id_map2 in a
            // full base.
            house.index = plan.objectCount + 25;
            house.id = -1;
            break;
        case 5:
            o.price = 0;
            break;
        case 6:
            flatForSale();
            o.price = 2500.5;
            break;
        default:
            // Besides case 5, about 4% of the other offers also get a price of 0.
            if (random.between(0, 99) < 4)
                o.price = 0;
            break;
        }
        const bool agency = random.between(0, 99) < 65;
        const int which = random.between(0, int(std::size(Agencies)) - 1);
        platform::DbValue agent = nullptr;
        if (agency) {
            agent = QString::fromUtf8(Agencies[which].name);
            ++counts[std::size_t(which)];
            o.tel = agencyPhones[std::size_t(which)];
            o.source = random.between(0, 1) ? QStringLiteral("Сайт агентства") : QString::fromUtf8(pick(Sources, random));
        } else {
            // A private offer: the owner's mobile, now and then no name at all.
            if (random.between(0, 1))
                agent = QString();
            o.tel = mobile(random);
            o.source = random.between(0, 2) ? QStringLiteral("Частное объявление") : QString();
        }
        const double added = today - random.between(0, 75) + random.real(0.35, 0.8);
        // The values follow the order of columns; house.index fills id_map.
        std::vector<platform::DbValue> row = {
            added, o.komnat, address, o.etazh, o.s, o.pl, o.su, o.bl, o.t, o.comment, agent, o.tel, o.source,
            o.price, random.between(1, districts), o.section, house.index,
        };
        if (full)
            row.push_back(house.id);
        insert.addRow(row.data(), row.data() + row.size());
    }

    // Agency rows are written only in the full base, since only its agent table has countnedv;
    // counts holds the number of offers given to each agency.
    if (full) {
        SampleInserter agents(db, QStringLiteral("agent"),
                              {QStringLiteral("name"), QStringLiteral("countnedv"), QStringLiteral("pict")});
        for (std::size_t i = 0; i < std::size(Agencies); ++i) {
            const Agency& a = Agencies[i];
            agents.add({QString::fromUtf8(a.name), counts[i],
                        a.colour.isValid() ? platform::DbValue(agencyPicture(a)) : platform::DbValue()});
        }
    }
    transaction.commit();
}

} // namespace

bool writeNdvDb(const QString& path, const SampleRegion& region, const SampleCity& city, int offers, QString* error)
{
    try {
        platform::DbConnection db;
        createSampleDatabase(db, path);
        writeBase(db, region, city, offers);
    } catch (const platform::DbError& e) {
        // Only DbError is caught; the message names the city and passes on the database's own
        // text.
        if (error)
            *error = QStringLiteral("cannot write ndv.db of %1: %2").arg(city.name, e.message());
        return false;
    }
    return true;
}

bool NdvDbUnit::writeCity(const SampleRegion& region, const SampleCity& city, const QString& cityFolder, QString* error)
{
    // A region entry gets no ndv.db and still counts as success.
    if (city.region)
        return true;
    return writeNdvDb(QDir(cityFolder).filePath(QStringLiteral("ndv.db")), region, city, SampleNdvOffers, error);
}

} // namespace sample

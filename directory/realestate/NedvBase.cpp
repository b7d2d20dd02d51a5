/*
 * Turns the real-estate offers of the database into the base's lists and pins. Statements for all
 * offers, one agency's offers or a search form are built first and opened by OpenNedvOffers on the
 * data module's query; ReadNedvOffers then turns its rows into TNedv records, which SortNedv,
 * ShowOnlyNedvIds and PinNedvOffers work on afterwards. The reference lists (types, districts,
 * agencies) are read through a scratch dataset that each loader opens anew, dropping what it held.
 * Rows that fail to read are left out and logged rather than ending the load.
 */
#include "directory/realestate/NedvBase.h"

#include "directory/Base.h"
#include "directory/DataModule.h"
#include "directory/mapmarks/MapPins.h"
#include "map/control/Geovant.h"
#include "platform/Cp1251.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

#include <algorithm>

using platform::DbDataset;
using platform::DbError;
using platform::DbParams;
using platform::DbRow;

namespace {

// Jet handed the rows out in the table's order; here it is written down.
const QString AllOffers = QStringLiteral("SELECT nedv.* FROM nedv");
// Always appended last, after any WHERE, so every statement returns offers in table order.
const QString TableOrder = QStringLiteral(" ORDER BY nedv.rowid");

// Room codes of "Комнаты" (shown as КСС, СРТ, КГТ, СОТ).
constexpr int RoomCodes[] = {-1, -2, -3, -4};

// The list made anew with one record per row of the dataset; a row that
// does not read is left out and logged under `what`. The records take the
// places of the ones before, so that a long list is refilled in the storage
// it had.
template <class Record, class Read>
void readRows(const DbDataset& set, const char* what, std::vector<Record>& list, Read read)
{
    // Gathers the errors of the rows left out and logs them under `what`.
    platform::SkippedRows skipped(lcDirectory(), what);
    std::size_t filled = 0;
    for (int r = 0; r < set.recordCount(); ++r) {
        try {
            Record record = read(set.row(r));
            // Reuses the slot an earlier fill left, moving the record in rather than growing the
            // list.
            if (filled < list.size())
                list[filled] = std::move(record);
            else
                list.push_back(std::move(record));
            ++filled;
        } catch (const DbError& e) {
            skipped.add(e);
        }
    }
    // Drops what an earlier, longer fill left behind: a list of 10 refilled from 7 good rows keeps
    // 7.
    list.resize(filled);
}

template <class Record>
void loadSprav(DbDataset& scratch, int typeA, std::vector<Record>& list, const char* what)
{
    // typeA selects the list (1 types, 0 districts); rows come out ordered by valueA.
    scratch.open(QStringLiteral("SELECT sprav.* FROM sprav WHERE sprav.typeA = ? ORDER BY sprav.valueA"), {typeA});
    const int id = scratch.columnIndex(QStringLiteral("id"));
    const int name = scratch.columnIndex(QStringLiteral("nameA"));
    const int value = scratch.columnIndex(QStringLiteral("valueA"));
    readRows(scratch, what, list, [&](const DbRow& row) {
        // The record's first three members are filled in this order: id, name, value.
        return Record{row.field(id).asInt(), row.field(name).asText(), row.field(value).asInt()};
    });
}

// "(a) OR (b) ..." of the conditions; empty when there are none.
QString anyOf(const QStringList& conditions)
{
    // ["(a)", "(b)"] gives "((a) OR (b))", so the OR binds inside one AND group.
    return conditions.isEmpty() ? QString() : QLatin1Char('(') + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A stable ascending sort by the key: the keys and positions are sorted, then
// the offers move into their places, so that the large records are moved once
// and no second list of them is made.
template <class Key>
void sortOffers(std::vector<TNedv>& offers, Key key)
{
    using K = decltype(key(offers.front()));
    // Pairs each key with the offer's original position.
    std::vector<std::pair<K, std::size_t>> order;
    order.reserve(offers.size());
    for (std::size_t i = 0; i < offers.size(); ++i)
        order.emplace_back(key(offers[i]), i);
    // Stable, so offers with equal keys keep their table order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Place i takes the offer from order[i]; each cycle of places is walked once.
    std::vector<bool> placed(offers.size());
    for (std::size_t i = 0; i < offers.size(); ++i) {
        if (placed[i])
            continue;
        // Keys [30, 10, 20] give order [(10,1), (20,2), (30,0)]; from i=0, place 0 takes offer 1,
        // place 1 takes offer 2, place 2 takes the held offer 0, giving [10, 20, 30].
        TNedv held = std::move(offers[i]);
        std::size_t to = i;
        for (std::size_t from = order[to].second; from != i; from = order[to].second) {
            offers[to] = std::move(offers[from]);
            placed[to] = true;
            to = from;
        }
        offers[to] = std::move(held);
        placed[to] = true;
    }
}

} // namespace

TNedvStatement NedvAllStatement()
{
    return {AllOffers + TableOrder, {}};
}

TNedvStatement NedvAgentStatement(const QString& agentName)
{
    // The agency name is bound as a parameter and matched without regard to letter case.
    TNedvStatement s{AllOffers + QStringLiteral(" WHERE nedv.id_agent = ? COLLATE RU_NOCASE") + TableOrder, {}};
    s.Params.add(agentName);
    return s;
}

TNedvStatement NedvSearchStatement(const TNedvSearch& search)
{
    // Parameters are added in the order their "?" appear, so groups and Params must stay in step.
    TNedvStatement s;
    QStringList groups;
    // The type condition is always present, so the WHERE below is never empty.
    groups << QStringLiteral("(nedv.types = ?)");
    s.Params.add(search.TypePosition);

    QStringList areas;
    for (const int area : search.Areas) {
        areas << QStringLiteral("(nedv.area = ?)");
        s.Params.add(area);
    }
    if (!areas.isEmpty())
        groups << anyOf(areas);

    QStringList rooms;
    const auto equals = [&](int n) {
        rooms << QStringLiteral("(nedv.komnat = ?)");
        s.Params.add(n);
    };
    if (search.Rooms[NedvRooms::Komnaty]) {
        // "Комнаты" matches all four room codes at once.
        rooms << QStringLiteral("(nedv.komnat IN (?, ?, ?, ?))");
        for (const int code : RoomCodes)
            s.Params.add(code);
    }
    // Rooms flags One, One+1 and One+2 stand for 1, 2 and 3 rooms.
    for (const int n : {1, 2, 3})
        if (search.Rooms[std::size_t(NedvRooms::One + n - 1)])
            equals(n);
    if (search.Rooms[NedvRooms::FourAndMore]) {
        rooms << QStringLiteral("(nedv.komnat >= ?)");
        s.Params.add(4);
    }
    // Houses are stored with 0 rooms.
    if (search.Rooms[NedvRooms::Houses])
        equals(0);
    if (!rooms.isEmpty())
        groups << anyOf(rooms);

    // Bounds are optional: with only PriceFrom set the SQL ends "(nedv.types = ?) AND (nedv.price
    // >= ?)".
    if (search.PriceFrom) {
        groups << QStringLiteral("(nedv.price >= ?)");
        s.Params.add(*search.PriceFrom);
    }
    if (search.PriceTo) {
        groups << QStringLiteral("(nedv.price <= ?)");
        s.Params.add(*search.PriceTo);
    }
    s.Sql = AllOffers + QStringLiteral(" WHERE ") + groups.join(QStringLiteral(" AND ")) + TableOrder;
    return s;
}

void LoadNedvTypes(DbDataset& scratch, TBase& base)
{
    loadSprav(scratch, 1, base.NedvTypes, "sprav (types)");
}

void LoadNedvAreas(DbDataset& scratch, TBase& base)
{
    loadSprav(scratch, 0, base.NedvAreas, "sprav (districts)");
}

void LoadNedvAgents(DbDataset& scratch, TBase& base)
{
    auto& agents = base.NedvAgents;
    agents.clear();
    // rowid order keeps the agencies in table order.
    scratch.open(QStringLiteral("SELECT * FROM agent ORDER BY rowid"));
    {
        const int id = scratch.columnIndex(QStringLiteral("id"));
        const int name = scratch.columnIndex(QStringLiteral("name"));
        const int count = scratch.columnIndex(QStringLiteral("countnedv"));
        const int pict = scratch.columnIndex(QStringLiteral("pict"));
        readRows(scratch, "agent", agents, [&](const DbRow& row) {
            TNedvAgent a;
            a.Id = row.field(id).asInt();
            a.Name = platform::trimText(row.field(name).asText());
            // The count column may be absent from the table; a missing column gives 0.
            a.Count = count < 0 ? 0 : row.field(count).asInt();
            a.Picture = BlobToStream(row.field(pict));
            return a;
        });
    }
    // Only when the agency table gave no rows are agencies made from the offers.
    if (!agents.empty())
        return;

    // No agency table to speak of: the names the offers carry, one agency
    // each, in the order of the names; blanks keep their number.
    scratch.open(QStringLiteral("SELECT DISTINCT nedv.id_agent COLLATE RU_NOCASE AS id_agent FROM nedv "
                                "WHERE nedv.id_agent IS NOT NULL ORDER BY 1"));
    for (int r = 0; r < scratch.recordCount(); ++r) {
        const QString name = platform::trimText(scratch.row(r).field(0).toText().value_or(QString()));
        if (name.isEmpty())
            continue;
        TNedvAgent a;
        // The id is the row's place in the distinct list, so skipped blank names leave gaps in the
        // ids.
        a.Id = r;
        a.Name = name;
        agents.push_back(std::move(a));
    }
    for (TNedvAgent& a : agents) {
        // One count query per agency, matched as case-insensitively as the list was made.
        const platform::DbValue n = scratch.connection()->scalar(
            QStringLiteral("SELECT count(*) AS count1 FROM nedv WHERE nedv.id_agent = ? COLLATE RU_NOCASE"), {a.Name});
        // A count that is not an integer is taken as 0.
        a.Count = n.type() == platform::DbValue::Type::Integer ? int(std::get<qint64>(n.data())) : 0;
    }
}

void ReadNedvOffers(const DbDataset& set, std::vector<TNedv>& offers)
{
    const auto column = [&set](const char* name) { return set.columnIndex(QLatin1String(name)); };
    const int id = column("id"), komnat = column("komnat"), dateadd = column("dateadd"), adress = column("adress"),
              etazh = column("etazh"), s = column("s"), pl = column("pl"), su = column("su"), bl = column("bl"),
              comment = column("comment"), agent = column("id_agent"), tel = column("tel"), t = column("t"),
              price = column("price"), area = column("area"), types = column("types"), source = column("source"),
              idMap = column("id_map"), idMap2 = column("id_map2");
    // Space for every row, as readRows may append that many.
    offers.reserve(std::size_t(set.recordCount()));
    readRows(set, "nedv", offers, [&](const DbRow& row) {
        TNedv n;
        n.Id = row.field(id).asInt();
        n.Komnat = row.field(komnat).asInt();
        n.DateAdd = row.field(dateadd).asDayNumber();
        n.Adress = row.field(adress).asText();
        n.Etazh = row.field(etazh).asText();
        n.S = row.field(s).asText();
        n.Pl = row.field(pl).asText();
        n.Su = row.field(su).asText();
        n.Bl = row.field(bl).asText();
        n.Comment = row.field(comment).asText();
        n.IdAgent = row.field(agent).asText();
        n.Tel = row.field(tel).asText();
        n.T = row.field(t).asText();
        n.Price = row.field(price).asReal();
        n.Area = row.field(area).asInt();
        n.Types = row.field(types).asInt();
        n.Source = row.field(source).asText();
        // An empty id_map gives -1, the index of no object.
        n.IdMap = TMapObjectIndex(row.field(idMap).toInt().value_or(-1));
        // Absent column or empty value both give -1, which PinNedvOffers reads as "use IdMap".
        n.IdMap2 = idMap2 < 0 ? -1 : row.field(idMap2).toInt().value_or(-1);
        return n;
    });
}

int OpenNedvOffers(TDataModule1& dm, const TNedvStatement& statement)
{
    dm.ADONedvQuery.open(statement.Sql, statement.Params);
    return dm.ADONedvQuery.recordCount();
}

void SortNedv(std::vector<TNedv>& offers, int mode)
{
    // Modes: 0 by rooms, 1 by address, 2 by price; any other leaves the order as it is.
    switch (mode) {
    case 0: sortOffers(offers, [](const TNedv& n) { return n.Komnat; }); break;
    // QByteArray compares its bytes unsigned.
    case 1: sortOffers(offers, [](const TNedv& n) { return platform::toCp1251(n.Adress); }); break;
    case 2: sortOffers(offers, [](const TNedv& n) { return n.Price; }); break;
    default: break;
    }
}

std::vector<int> NedvIdsOfText(const QString& text)
{
    std::vector<int> ids;
    // "12;x;0;7" gives [12, 7]: unparsable pieces and zeros are dropped.
    for (const QString& piece : text.split(u';'))
        if (const int id = platform::parseInt32(piece).value_or(0))
            ids.push_back(id);
    return ids;
}

void ShowOnlyNedvIds(std::vector<TNedv>& offers, const std::vector<int>& ids)
{
    // An empty list changes no visibility; otherwise every offer is set shown or hidden.
    if (ids.empty())
        return;
    for (TNedv& n : offers)
        n.Visible = std::find(ids.begin(), ids.end(), n.Id) != ids.end();
}

void PinNedvOffers(TBase& base, TGeovant& map)
{
    // Pins from an earlier call are removed first.
    ClearPins(base, map);
    // The base names objects of the map itself: an index past them would
    // land on a pin put here.
    const int mapObjects = map.GetObjectCount();
    for (const TNedv& n : base.NedvOffers) {
        // IdMap2, when set, is an object id looked up on the map; otherwise IdMap is the index
        // itself.
        const TMapObjectIndex object = n.IdMap2 == -1 ? n.IdMap : TMapObjectIndex(map.FindById(n.IdMap2, false));
        if (object.isValid() && object.Value < mapObjects)
            PinObject(base, map, object.Value, n.Id, TPinKind::Offer);
    }
}

const TNedvAgent* NedvAgentById(const std::vector<TNedvAgent>& agents, int id)
{
    // The first agency with that id; null when none has it.
    const auto it = std::find_if(agents.begin(), agents.end(), [id](const TNedvAgent& a) { return a.Id == id; });
    return it == agents.end() ? nullptr : &*it;
}

const TNedvAgent* NedvAgentPicture(const std::vector<TNedvAgent>& agents, const QString& name)
{
    // Only an agency with a picture and exactly that name, letter case included, is returned.
    const auto it = std::find_if(agents.begin(), agents.end(),
                                 [&name](const TNedvAgent& a) { return a.Picture && a.Name == name; });
    return it == agents.end() ? nullptr : &*it;
}

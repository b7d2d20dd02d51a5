/*
 * Reads an organisation's details from a city's info.db, and its comment from user.db, into a
 * TMain card, and answers the small membership questions the lists ask of a TBase. Each helper in
 * the unnamed namespace runs one query; readAddresses collects the address rows first and then
 * asks readPhones for each one. LoadMainDetails gathers the required parts into locals and moves
 * them into the card only when all of them were read, while the discount and comment steps each
 * catch their own errors. SelectMain acts only when the data module's current info town holds this
 * very base.
 */
#include "directory/Base.h"

#include "directory/DataModule.h"
#include "platform/Db.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

#include <algorithm>

namespace {

using platform::DbConnection;
using platform::DbDataset;
using platform::DbError;
using platform::DbParams;

// A null field gives an empty string instead of an absent value.
QString optionalText(const platform::DbField& f) { return f.toText().value_or(QString()); }

// Only the first discount row of the organisation counts, by rowid; no row gives nullopt.
std::optional<TDiscont> readDiscont(DbConnection& info, int id)
{
    const DbDataset set = info.query(
        QStringLiteral("SELECT discont.id, discont.id_main, discont.disc, discont.text FROM discont "
                       "WHERE discont.id_main = ? ORDER BY discont.rowid LIMIT 1"),
        {id});
    if (set.isEmpty())
        return std::nullopt;
    TDiscont d;
    const int stored = set.field(QStringLiteral("id")).asInt();
    // A stored id of 0 is kept as -1, so 0 becomes -1 while 7 stays 7.
    d.Id = stored == 0 ? -1 : stored;
    d.IdMain = set.field(QStringLiteral("id_main")).asInt();
    d.Disc = platform::trimText(set.field(QStringLiteral("disc")).asText());
    d.Text = platform::trimText(set.field(QStringLiteral("text")).asText());
    return d;
}

// The first comment of the organisation, by id; no row gives nullopt.
std::optional<QString> readComment(DbConnection& user, int id)
{
    const DbDataset set =
        user.query(QStringLiteral("SELECT comment FROM additional WHERE id_main = ? ORDER BY id LIMIT 1"), {id});
    if (set.isEmpty())
        return std::nullopt;
    return set.field(0).asText();
}

std::vector<TPhone> readPhones(DbConnection& info, int adrId)
{
    const DbDataset set = info.query(QStringLiteral("SELECT Phones.Id_Adr, Phones.Kind, Phones.Phone, Phones.Comment "
                                                    "FROM Phones WHERE Phones.Id_Adr = ? "
                                                    "ORDER BY Phones.\"Range\", Phones.Id"),
                                     {adrId});
    // Column positions are looked up once, so each row is read by index.
    const int kind = set.columnIndex(QStringLiteral("Kind"));
    const int phone = set.columnIndex(QStringLiteral("Phone"));
    const int comment = set.columnIndex(QStringLiteral("Comment"));
    std::vector<TPhone> phones;
    platform::SkippedRows skipped(lcDirectory(), "Phones");
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto row = set.row(r);
        try {
            TPhone p;
            p.Kind = platform::trimText(row.field(kind).asText());
            p.Comment = row.field(comment).asText();
            // The number is formatted with the kind, so Kind has to be read first.
            p.Number = FormatPhone(row.field(phone).asText(), p.Kind);
            phones.push_back(std::move(p));
        } catch (const DbError& e) {
            // A telephone that does not read costs only itself.
            skipped.add(e);
        }
    }
    return phones;
}

std::vector<TAdr> readAddresses(DbConnection& info, int id, const TWorkTimes& workTimes)
{
    // The inner join keeps only addresses on a known street, as the search does.
    const DbDataset set = info.query(QStringLiteral("SELECT Adr.*, Streets.Name AS StreetName "
                                                    "FROM Streets INNER JOIN Adr ON Streets.id = Adr.Id_Street "
                                                    "WHERE Adr.Id_Main = ? ORDER BY Adr.\"Range\", Adr.Id"),
                                     {id});
    const int idCol = set.columnIndex(QStringLiteral("Id"));
    const int post = set.columnIndex(QStringLiteral("Adr_Post"));
    const int pre = set.columnIndex(QStringLiteral("Adr_Pre"));
    const int map = set.columnIndex(QStringLiteral("id_Map"));
    const int street = set.columnIndex(QStringLiteral("StreetName"));
    const int number = set.columnIndex(QStringLiteral("Number"));
    const int workTime = set.columnIndex(QStringLiteral("id_worktime"));
    std::vector<TAdr> list;
    platform::SkippedRows skipped(lcDirectory(), "Adr");
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto row = set.row(r);
        try {
            const auto adrId = row.field(idCol).toInt();
            // A row with a null id is dropped quietly and is not counted among the skipped rows.
            if (!adrId)
                continue;
            TAdr a;
            a.Id = *adrId;
            a.AdrPost = row.field(post).asText();
            a.AdrPre = row.field(pre).asText();
            // A null map reference becomes index -1.
            a.IdMap = TMapObjectIndex(row.field(map).toInt().value_or(-1));
            a.Street = row.field(street).asText();
            // The house number is read only when the address has a street name.
            if (!a.Street.isEmpty())
                a.Number = row.field(number).asText();
            // A null working-hours reference leaves WorkTime as default-constructed.
            if (const auto w = row.field(workTime).toInt())
                a.WorkTime = findWorkTime(workTimes, *w);
            list.push_back(std::move(a));
        } catch (const DbError& e) {
            // A damaged address row is left out; the others stay.
            skipped.add(e);
        }
    }
    // Telephones are queried after the loop, one query per kept address, and a DbError here is not
    // caught, so it reaches the caller.
    for (TAdr& a : list)
        a.Phones = readPhones(info, a.Id);
    return list;
}

} // namespace

bool TBase::IsCommented(int id) const
{
    return std::find(CommentedIds.begin(), CommentedIds.end(), id) != CommentedIds.end();
}

bool TBase::InAreaFilter(const std::vector<int>& ids) const
{
    // False for an empty `ids`; otherwise each id is searched linearly in AreaIds.
    return std::any_of(ids.begin(), ids.end(),
                       [&](int i) { return std::find(AreaIds.begin(), AreaIds.end(), i) != AreaIds.end(); });
}

void TBase::LoadWorkTimes(platform::DbConnection& info) { readWorkTimes(info, WorkTimes); }

bool TBase::LoadMainDetails(int id, TMain& main, const TDetailsSource& source) const
{
    // A card already filled is returned as loaded without being read again.
    if (main.DetailsLoaded)
        return true;
    // Without an open info.db the card is left untouched.
    if (!source.Info || !source.Info->isOpen())
        return false;
    DbConnection& info = *source.Info;

    // The required parts are gathered into locals so that a failure below leaves `main` without
    // partial details.
    QStringList topics;
    QString www, mail;
    std::vector<TAdr> addresses;
    try {
        const DbDataset names = info.query(QStringLiteral("SELECT Topics.Name FROM Jumps "
                                                          "INNER JOIN Topics ON Topics.id = Jumps.Id_Topic "
                                                          "WHERE Jumps.Id_Main = ? ORDER BY Jumps.rowid"),
                                           {id});
        for (int r = 0; r < names.recordCount(); ++r)
            if (const auto name = names.row(r).field(0).toText())
                topics.push_back(*name);

        // Read by id: an organisation without rubrics keeps its web site and e-mail.
        const DbDataset contacts = info.query(QStringLiteral("SELECT www, mail FROM Main WHERE Id = ?"), {id});
        if (!contacts.isEmpty()) {
            www = platform::trimText(optionalText(contacts.field(QStringLiteral("www"))));
            mail = optionalText(contacts.field(QStringLiteral("mail")));
        }
        addresses = readAddresses(info, id, WorkTimes);
    } catch (const DbError& e) {
        qCWarning(lcDirectory) << "the details of organisation" << id << "cannot be read:" << e.what();
        return false;
    }

    // The optional steps: a missing table or user.db costs only their own part.
    if (source.Discont) {
        try {
            main.Discont = readDiscont(info, id);
        } catch (const DbError& e) {
            qCWarning(lcDirectory) << "the discount of organisation" << id << "cannot be read:" << e.what();
            main.Discont.reset();
        }
    }
    // Only cards marked Commented ask user.db, and a failed read leaves the previous Comment in
    // place.
    if (main.Commented && source.User && source.User->isOpen()) {
        try {
            if (const auto comment = readComment(*source.User, main.Id))
                main.Comment = *comment;
        } catch (const DbError& e) {
            qCWarning(lcDirectory) << "the comment of organisation" << id << "cannot be read:" << e.what();
        }
    }

    main.TopicNames = std::move(topics);
    main.WWW = std::move(www);
    main.Mail = std::move(mail);
    main.Addresses = std::move(addresses);
    // Set last, after every field is in, so the early return above only ever sees complete cards.
    main.DetailsLoaded = true;
    return true;
}

bool TBase::SelectMain(int id)
{
    // DataModule1 may be null, and then nothing is run.
    TTown* town = DataModule1 ? DataModule1->InfoTown() : nullptr;
    if (!town || town->Base.get() != this)
        return false;
    // RequireWholeInfo comes before the query; it is what throws when info.db's verdict allows no
    // list to be read.
    DataModule1->RequireWholeInfo();
    DataModule1->QMain.open(QStringLiteral("SELECT *\nFROM Main\nWHERE Main.Id=?"), {id});
    return true;
}

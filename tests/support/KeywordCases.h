#pragma once
// The keywords that the search tests type and the search benchmark times, each
// alone and the broad and some selective ones beside other boxes: the cases on
// which the search and the joined statement (JoinedSearch.h) must find the same
// organisations in the same order, on the sample city and on the large one.
#include "directory/Find.h"
#include "platform/Db.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TKeywordCase {
    QString Mega = {}, Title = {}, Phone = {}, Topic = {}, Street = {}, Number = {};

    // The case typed into `find`, every other box empty.
    void FillIn(TFind& find) const
    {
        find = TFind();
        find.Mega = Mega;
        find.Title = Title;
        find.Phone = Phone;
        find.Topic = Topic;
        find.Street = Street;
        find.Number = Number;
    }
    QString Text() const
    {
        return QStringList{Mega, Title, Phone, Topic, Street, Number}.join(u'|');
    }
};

// The cases for the city of `info`, with some of its own values: a house number
// and a telephone of an address whose street the city's list lacks, a
// telephone of six digits, the street with the most addresses and its most
// common house number.
inline std::vector<TKeywordCase> KeywordCases(platform::DbConnection& info)
{
    const auto first = [&info](const char* sql) {
        const platform::DbDataset set = info.query(QString::fromUtf8(sql));
        return set.isEmpty() ? QString() : set.row(0).field(0).asText();
    };
    const QString unlistedNumber =
        first("SELECT Number FROM Adr WHERE Id_Street NOT IN (SELECT id FROM Streets) ORDER BY Id LIMIT 1");
    const QString unlistedPhone = first("SELECT Phone FROM Adr JOIN Phones ON Phones.Id_Adr = Adr.Id"
                                        " WHERE Id_Street NOT IN (SELECT id FROM Streets) ORDER BY Phones.Id LIMIT 1");
    const QString phone = first("SELECT Phone FROM Phones WHERE length(Phone) = 6 ORDER BY Id LIMIT 1");
    const QString street = first("SELECT Streets.Name FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street"
                                 " GROUP BY Streets.id ORDER BY count(*) DESC, Streets.id LIMIT 1");
    const platform::DbDataset houses = info.query(
        QStringLiteral("SELECT Adr.Number FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street WHERE Streets.Name = ?"
                       " GROUP BY Adr.Number ORDER BY count(*) DESC, Adr.Number LIMIT 1"),
        {street});
    const QString house = houses.isEmpty() ? QString() : houses.row(0).field(0).asText();

    const QStringList keywords{
        // the fixture's and the sample's
        "аптека", "АПТЕКА", "банкеты", "а", "ар", "мира", "12а", "2233", "обеды ужины", "уют обеды", "  кафе  ", "кафе ",
        "14", "77б", "9988", "цветы", "садовая", "финанс", "Ремонт двигателей", "ремонт автосервис", "магазин", "банк",
        // the benchmark's
        "ремонт", "Аптека Здоровье",
        // the keyword index's: Ё and Е, Latin, a letter whose capital is two
        // letters, numbers stored as numbers, wildcards typed
        "ёлки", "СТРАССЕ", "strasse", "straße", "coffee TIME", "ёжик", "ежик", "2233445", "912-000", "ЁЛОЧКА кафе",
        "ёлочка ёлки", "3.5", "12К1", "к_фе%сыт", "[к]афе", "100%",
        // the city's own
        unlistedNumber, unlistedPhone.mid(1, 4), phone.mid(1, 4), house};
    std::vector<TKeywordCase> cases;
    for (const QString& k : keywords)
        cases.push_back({k});
    // The other boxes beside the broad words and some selective ones: a
    // rubric, a telephone, a street, a street with a house, a name, a house
    // alone (one of an address whose street the list lacks).
    const QStringList together{"а", "ар", "ремонт", "Аптека Здоровье", "кафе", "мира", unlistedNumber, phone.mid(1, 4)};
    const TKeywordCase besides[] = {{{}, {}, {}, "Аптеки"}, {{}, {}, phone.mid(1, 3)},  {{}, {}, {}, {}, street},
                                    {{}, {}, {}, {}, street, house}, {{}, "кафе"}, {{}, {}, {}, {}, {}, unlistedNumber}};
    for (const QString& k : together)
        for (TKeywordCase c : besides) {
            c.Mega = k;
            cases.push_back(c);
        }
    return cases;
}

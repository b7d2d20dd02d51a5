/*
 * Parses an organisation's id list, makes result cards, keeps the city's organisation records by
 * id through weak pointers, and formats telephones for the cards.
 */
#include "directory/Records.h"

#include "platform/TextUtil.h"

void TMain::ParseIds()
{
    Ids.clear();
    // Every text ended by ";" is a slot; the text after the last is none.
    const QStringView text(IdsText);
    qsizetype end = 0;
    // Example: "12;x;5" gives Ids {12, 0}, because "x" does not parse and "5" has no closing ";".
    for (qsizetype start = 0; (end = text.indexOf(u';', start)) >= 0; start = end + 1)
        Ids.push_back(platform::parseInt32(text.sliced(start, end - start)).value_or(0));
    IdsText.clear();
}

TResultPtr MakeResult(TMainPtr main)
{
    return std::make_shared<TResult>(TResult{std::move(main)});
}

TMainPtr TMainRecords::Find(int id) const
{
    const auto it = records_.find(id);
    // lock gives null once no list holds the record any more, even before Prune removes the entry.
    return it == records_.end() ? nullptr : it->second.lock();
}

void TMainRecords::Add(const TMainPtr& main)
{
    // A second record with the same id replaces the first; a null pointer is ignored.
    if (main)
        records_.insert_or_assign(main->Id, main);
}

void TMainRecords::Prune()
{
    std::erase_if(records_, [](const auto& entry) { return entry.second.expired(); });
}

QString FormatPhone(const QString& number, const QString& kind)
{
    const QString n = platform::trimText(number);
    static const QStringList groupedKinds{QStringLiteral("м"), QStringLiteral("т"), QStringLiteral("ф"),
                                          QStringLiteral("i")};
    if (!groupedKinds.contains(kind))
        return n;

    // Digit groups by position: "ddd-dd-dd" for a length of 7 is n[0..2], n[3..4], n[5..6].
    const auto part = [&](qsizetype from, qsizetype count) { return n.mid(from, count); };
    QString grouped;
    switch (n.size()) {
    case 5:
        grouped = part(0, 1) + u'-' + part(1, 2) + u'-' + part(3, 2);
        break;
    case 6:
        grouped = part(0, 2) + u'-' + part(2, 2) + u'-' + part(4, 2);
        break;
    case 7:
        grouped = part(0, 3) + u'-' + part(3, 2) + u'-' + part(5, 2);
        break;
    case 11:
        // Eleven digits: "89123456789" becomes "8-912-345-67-89", while "84951234567" becomes
        // "8(4951)23-45-67".
        if (n.startsWith(QStringLiteral("89")) || n.startsWith(QStringLiteral("88")))
            grouped = part(0, 1) + u'-' + part(1, 3) + u'-' + part(4, 3) + u'-' + part(7, 2) + u'-' + part(9, 2);
        else
            grouped = part(0, 1) + u'(' + part(1, 4) + u')' + part(5, 2) + u'-' + part(7, 2) + u'-' + part(9, 2);
        break;
    default:
        grouped = n;
        break;
    }
    // A length not grouped above is kept as it is but still gets the two blanks.
    return grouped + QStringLiteral("  ");
}

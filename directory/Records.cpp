#include "directory/Records.h"

#include "platform/TextUtil.h"

void TMain::ParseIds()
{
    Ids.clear();
    if (platform::trimText(IdsText).isEmpty()) {
        IdsText.clear();
        return;
    }
    const QStringList pieces = IdsText.split(u';');
    // The text after the last ";" is no slot of its own.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        Ids.push_back(platform::parseInt32(pieces[i]).value_or(0));
    IdsText.clear();
}

TResultPtr MakeResult(TMainPtr main)
{
    return std::make_shared<TResult>(TResult{std::move(main)});
}

TMainPtr TMainRecords::Find(int id) const
{
    const auto it = records_.find(id);
    return it == records_.end() ? nullptr : it->second.lock();
}

void TMainRecords::Add(const TMainPtr& main)
{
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

    // Pieces by position: "ddd-dd-dd" for a length of 7 is n[0..2], n[3..4], n[5..6].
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
        if (n.startsWith(QStringLiteral("89")) || n.startsWith(QStringLiteral("88")))
            grouped = part(0, 1) + u'-' + part(1, 3) + u'-' + part(4, 3) + u'-' + part(7, 2) + u'-' + part(9, 2);
        else
            grouped = part(0, 1) + u'(' + part(1, 4) + u')' + part(5, 2) + u'-' + part(7, 2) + u'-' + part(9, 2);
        break;
    default:
        grouped = n;
        break;
    }
    return grouped + QStringLiteral("  ");
}

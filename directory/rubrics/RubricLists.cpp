#include "directory/rubrics/RubricLists.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"

#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace {

const QString RubricCaption = QStringLiteral("Рубрика: ");

bool feedsInfo(const TDataModule1& dm, const TTown& town) { return town.Base && dm.InfoTown() == &town; }

TSearchRun failed(const platform::DbError& e, const QString& fileName)
{
    return {TSearchOutcome::Failed, QStringLiteral("Рубрика не открылась: ") + DatabaseFailureText(e, fileName)};
}

// A batch of ids, written in decimal: they come from user.db, never from the user.
QString userTopicStatement(const std::vector<int>& ids, std::size_t from, std::size_t to)
{
    QStringList list;
    for (std::size_t i = from; i < to; ++i)
        list.push_back(QString::number(ids[i]));
    return QStringLiteral("SELECT Main.*\nFROM Main\nWHERE Main.Id IN (") + list.join(u',')
           + QStringLiteral(")\nORDER BY Main.Title COLLATE RU_NOCASE");
}

} // namespace

std::optional<int> TopicIdByName(const TBase& base, const QString& name)
{
    const auto it = std::find_if(base.Topics.begin(), base.Topics.end(), [&](const TTopic& t) { return t.Name == name; });
    if (it == base.Topics.end())
        return std::nullopt;
    return it->Id;
}

TSearchRun ShowTopic(TDataModule1& dm, TTown& town, int id)
{
    if (!feedsInfo(dm, town))
        return {};
    TBase& base = *town.Base;
    const TSearchRun run = OpenOrganisations(
        dm,
        QStringLiteral("SELECT Main.*\nFROM Main INNER JOIN Jumps\nON Main.Id = Jumps.Id_Main\nWHERE Jumps.Id_Topic = ")
            + QString::number(id) + QStringLiteral("\nORDER BY Main.Title COLLATE RU_NOCASE"),
        {});
    if (run.Outcome != TSearchOutcome::Found)
        return run;
    const auto topic = std::find_if(base.Topics.begin(), base.Topics.end(), [&](const TTopic& t) { return t.Id == id; });
    base.ResultCaption = RubricCaption + (topic != base.Topics.end() ? topic->Name : QString());
    // The list went into the history before it had its name.
    if (town.History)
        town.History->Retitle(base);
    return run;
}

TSearchRun ShowUserTopic(TDataModule1& dm, TTown& town, int id)
{
    if (!feedsInfo(dm, town))
        return {};
    if (dm.UserTown() != &town || !dm.ADOUserConnection.isOpen())
        return {TSearchOutcome::Failed, QStringLiteral("Рубрика не открылась: ") + dm.UserUnavailable(town)};
    TBase& base = *town.Base;
    std::vector<int> ids;
    int links = 0;
    try {
        dm.qUJumps.open(QStringLiteral("SELECT uJumps.id_main, uJumps.id_utopic\nFROM uJumps\nWHERE ((uJumps.id_utopic)=")
                        + QString::number(id) + QStringLiteral(")\nORDER BY rowid"));
        links = dm.qUJumps.recordCount();
        for (int r = 0; r < links; ++r)
            if (const auto main = dm.qUJumps.row(r).field(0).toInt())
                ids.push_back(*main);
    } catch (const platform::DbError& e) {
        dm.NoteUserFailure(e);
        return failed(e, QStringLiteral("user.db"));
    }
    // A list read from an info.db that is not whole could lack organisations:
    // none is read, and the cards shown stay.
    if (const auto refusal = dm.InfoRefusal())
        return failed(*refusal, QStringLiteral("info.db"));
    // A batch that fails gives the cards shown back, caption and all.
    auto previous = base.Results;
    const QString previousCaption = base.ResultCaption;
    // A rubric without links empties the list as well: the cards, the pins
    // and the history must not keep the previous organisations under its name.
    base.Results.clear();
    if (links > 0) {
        base.ResultCaption += QStringLiteral(" (") + QString::number(links) + u')';
        if (dm.Events.ProgressStart)
            dm.Events.ProgressStart(links);
    }
    const auto done = qScopeGuard([&] {
        if (links > 0 && dm.Events.ProgressEnd)
            dm.Events.ProgressEnd();
    });
    try {
        for (std::size_t from = 0; from < ids.size(); from += UserTopicBatch)
            dm.qMainUser.open(userTopicStatement(ids, from, std::min(ids.size(), from + UserTopicBatch)));
    } catch (const platform::DbError& e) {
        dm.NoteInfoFailure(e);
        base.Results = std::move(previous);
        base.ResultCaption = previousCaption;
        return failed(e, QStringLiteral("info.db"));
    }
    dm.FinishUserList(town);
    return {links > 0 ? TSearchOutcome::Found : TSearchOutcome::NothingFound, {}};
}

TSearchRun ShowAutoLoad(TDataModule1& dm, TTown& town)
{
    if (!feedsInfo(dm, town))
        return {};
    if (town.History)
        town.History->Suppress = true;
    town.Base->ResultCaption = QStringLiteral("Текущая рубрика: Автозагрузка");
    // Equal marks keep the order of the organisations' ids.
    const TSearchRun run = OpenOrganisations(
        dm, QStringLiteral("SELECT Main.*\nFROM Main\nWHERE (AutoLoad <> 0)\nORDER BY AutoLoad DESC, Main.Id"), {},
        QStringLiteral("Рубрика автозагрузка не открылась: "));
    // A list that did not open must not keep the next one out of the history.
    if (!run.Listed() && town.History)
        town.History->Suppress = false;
    return run;
}

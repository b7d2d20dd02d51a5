#include "directory/search/SearchRun.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"

TSearchRun OpenOrganisations(TDataModule1& dm, const QString& statement, const platform::DbParams& params,
                             const QString& failure)
{
    return OpenOrganisations(dm, statement, params, {}, failure);
}

TSearchRun OpenOrganisations(TDataModule1& dm, const QString& statement, const platform::DbParams& params,
                             platform::DbDataset::Order order, const QString& failure)
{
    try {
        if (const auto refusal = dm.InfoRefusal())
            throw *refusal;
        dm.QMain.open(statement, params, std::move(order));
    } catch (const platform::DbError& e) {
        dm.NoteInfoFailure(e);
        return {TSearchOutcome::Failed, failure + DatabaseFailureText(e, QStringLiteral("info.db"))};
    }
    return {dm.QMain.recordCount() > 0 ? TSearchOutcome::Found : TSearchOutcome::NothingFound, {}};
}

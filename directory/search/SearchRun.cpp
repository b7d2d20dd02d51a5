#include "directory/search/SearchRun.h"

#include "directory/DataModule.h"
#include "directory/DatabaseFailure.h"

TSearchRun OpenOrganisations(TDataModule1& dm, const QString& statement, const platform::DbParams& params)
{
    try {
        dm.QMain.open(statement, params);
    } catch (const platform::DbError& e) {
        return {TSearchOutcome::Failed, QStringLiteral("Поиск не выполнен: ") + DatabaseFailureText(e, QStringLiteral("info.db"))};
    }
    return {dm.QMain.recordCount() > 0 ? TSearchOutcome::Found : TSearchOutcome::NothingFound, {}};
}

/*
 * Three overloads of OpenOrganisations lead into one. A statement with its parameters, with or
 * without an order, is wrapped in a read that opens a dataset on the connection it is given. That
 * read runs through the data module, and its result, a refused verdict, a cut-short read or a
 * database error becomes a TSearchOutcome.
 */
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
    return OpenOrganisations(
        dm,
        [&](platform::DbConnection& db) {
            platform::DbDataset rows(&db);
            rows.open(statement, params, order);
            return rows;
        },
        failure);
}

TSearchRun OpenOrganisations(TDataModule1& dm, const TOrganisationRead& read, const QString& failure)
{
    try {
        const TDbVerdict verdict = dm.InfoVerdict();
        // The program is ending: nothing to tell.
        if (verdict.Verdict == TDbVerdict::Kind::Stopped)
            return {};
        if (!verdict.Whole())
            throw verdict.Error(QStringLiteral("info.db"));
        std::optional<platform::DbDataset> rows = dm.ReadInfo(read);
        if (!rows)
            return {};
        // The organisation query takes the rows over, so the count below describes the new list.
        dm.QMain.adopt(std::move(*rows));
    } catch (const platform::DbError& e) {
        dm.NoteInfoFailure(e);
        return {TSearchOutcome::Failed, failure + DatabaseFailureText(e, QStringLiteral("info.db"))};
    }
    return {dm.QMain.recordCount() > 0 ? TSearchOutcome::Found : TSearchOutcome::NothingFound, {}};
}

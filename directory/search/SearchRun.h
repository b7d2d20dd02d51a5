#pragma once
// How one search of the directory ended. Every search lists what it found the
// same way: it gives the data module's organisation query its statement, and
// the query's after-open handler builds the city's results.
#include "platform/Db.h"

#include <QString>

#include <functional>

class TDataModule1;

enum class TSearchOutcome {
    NotRun,       // nothing to search for, or the city is not the open one: leave the cards as they are
    Found,        // the query returned rows: the cards in their normal mode
    NothingFound, // the query returned no row: the cards show the search's empty-list text
    Failed,       // the query failed: the previous results and caption stay
};

struct TSearchRun {
    TSearchOutcome Outcome = TSearchOutcome::NotRun;
    QString Error; // what the user is told when Failed
    // Whether the organisation query holds the new list (found or empty):
    // otherwise what was set up for it goes back as it was.
    bool Listed() const { return Outcome == TSearchOutcome::Found || Outcome == TSearchOutcome::NothingFound; }
};

// Opens the organisation query with the statement; Failed, with the user's
// message (`failure` and what happened; the database's own words go to the
// log), when the statement does not run or the verdict on info.db lets no list
// be read from it (TDataModule1::InfoRefusal): then the results and the
// history stay as they were.
TSearchRun OpenOrganisations(TDataModule1& dm, const QString& statement, const platform::DbParams& params,
                             const QString& failure = QStringLiteral("Поиск не выполнен: "));
// The same, with the statement's rows put in `order`'s order.
TSearchRun OpenOrganisations(TDataModule1& dm, const QString& statement, const platform::DbParams& params,
                             platform::DbDataset::Order order,
                             const QString& failure = QStringLiteral("Поиск не выполнен: "));
// The same with the rows `read` returns from the connection it is given (off
// the window's thread: TDataModule1::ReadInfo), put into the organisation
// query. NotRun when the read was cut short (the program is ending).
using TOrganisationRead = std::function<platform::DbDataset(platform::DbConnection&)>;
TSearchRun OpenOrganisations(TDataModule1& dm, const TOrganisationRead& read,
                             const QString& failure = QStringLiteral("Поиск не выполнен: "));

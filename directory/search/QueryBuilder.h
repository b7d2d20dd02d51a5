#pragma once
// "Найти": the texts of a city's search boxes become one condition over the
// organisations with their addresses, telephones, streets and rubrics, and the
// organisation query runs with it.
//
// Every typed word reaches the statement as a bound value; the SQL holds only
// column names, "?", "like", "=", brackets, "and" and "or". '%' and '_' typed
// by the user match any run and any one character, as they always did.
#include "directory/Find.h"
#include "directory/search/SearchRun.h"
#include "platform/Db.h"

#include <QString>
#include <QStringList>

#include <vector>

class TBase;
class TDataModule1;
class TTown;

// A piece of a WHERE clause and the values of its "?" in order.
struct TCondition {
    QString Sql;
    std::vector<platform::DbValue> Params;

    bool isEmpty() const { return Sql.isEmpty(); }
};

// `text` with every occurrence of `part` deleted.
QString RemoveAll(const QString& text, const QString& part);

// The words of a text: blanks separate them, runs of blanks count as one, and
// leading or trailing blanks make no empty word.
QStringList SplitWords(const QString& text);

// One box's condition: for each column, all words occur in it ("%word%"); the
// columns are alternatives. Empty for a text without words.
TCondition WordCondition(const QStringList& columns, const QString& text);

enum class TBuildResult {
    NothingTyped, // all eight texts empty: the previous condition and caption stay
    NothingLeft,  // the texts held only blanks, quotes or telephone dashes: the
                  // condition is empty, the caption describes the texts
    Built,        // Where, WhereParams and WhereCaption are new; the caption too
};

// Builds find.Where and its values from the eight texts (empty for a box that
// shows its placeholder) and writes the search's description into
// base.ResultCaption.
TBuildResult BuildWhere(TFind& find, TBase& base);

// The search statement: each organisation once, in title order, that has an
// address on a known street and a rubric and meets `where` on one joined row.
QString SearchStatement(const QString& where);
// The same statement for the organisations among those whose ids its last
// parameter lists, a JSON array of integers (what the keyword index lets
// through): it finds the same as SearchStatement whenever the list holds every
// organisation that one finds.
QString NarrowedSearchStatement(const QString& where);

// The building and running part of "Найти" for `town`, which must be opened
// and be the city the data module's info.db is connected to. A search built
// with nothing typed runs the city's previous search again under its own
// caption. Texts that leave no condition search nothing: the cards are shown
// again (Found or NothingFound by the query's last rows) under their caption.
// The data module's after-open handler builds the results, opens a single card
// and pushes the history. A keyword search runs narrowed by the city's keyword
// index when it is ready, and alone otherwise.
TSearchRun RunSearch(TDataModule1& dm, TTown& town);

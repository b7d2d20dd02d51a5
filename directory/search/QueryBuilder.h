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

// A fragment of a WHERE clause and the values of its "?" in order.
struct TCondition {
    QString Sql;
    std::vector<platform::DbValue> Params;

    bool isEmpty() const { return Sql.isEmpty(); }
};

// What one statement of the search can take: the longest LIKE pattern in
// UTF-8 bytes and the most parameters (SQLite's own defaults; a search asks
// the connection it runs on).
struct TStatementLimits {
    int PatternBytes = 50000;
    int Parameters = 32766;
};

// `text` with every occurrence of `part` deleted.
QString RemoveAll(const QString& text, const QString& part);

// The words of a text: blanks separate them, runs of blanks count as one, and
// leading or trailing blanks make no empty word.
QStringList SplitWords(const QString& text);

// The words of a box as its condition binds them: each once, a word whose
// pattern ("%word%") would be longer than `patternBytes` cut to its first
// characters that fit, and no more than the first `maxWords`. A pasted text
// longer than a statement can take so searches by what it can take.
QStringList ConditionWords(const QString& text, int patternBytes, qsizetype maxWords);

// One box's condition: for each column, all words occur in it ("%word%"); the
// columns are alternatives. Empty for a text without words. Its words are
// ConditionWords within `limits`, its parameters no more than limits.Parameters.
TCondition WordCondition(const QStringList& columns, const QString& text, const TStatementLimits& limits = {});

// The most characters of one box that the search's caption shows; a longer
// text shows its start and "…".
constexpr qsizetype CaptionTextLength = 50;

enum class TBuildResult {
    NothingTyped, // all eight texts empty: the previous condition and caption stay
    NothingLeft,  // the texts held only blanks, quotes or telephone dashes: the
                  // condition is empty, the caption describes the texts
    Built,        // Where, WhereParams and WhereCaption are new; the caption too
};

// Builds find.Where and its values from the eight texts (empty for a box that
// shows its placeholder) and writes the search's description into
// base.ResultCaption. The condition stays within `limits`, with one parameter
// to spare for the keyword index's list; find.WhereKeywords are the keyword
// box's words as the condition binds them.
TBuildResult BuildWhere(TFind& find, TBase& base, const TStatementLimits& limits = {});

// How the search statement is written for the file it runs on
// (SearchShapeOf): with every column of Main when Columns is empty, else
// those; a narrowed statement that looks each organisation's rubric links,
// addresses and telephones up by its id (Lookups, for a file that
// OrganisationRowsIndexed), and so does the statement not narrowed when
// nearly every organisation holds the keyword in its own note or title
// (MostHoldTheKeyword), leaving few to look up; the organisations that have
// a rubric and an address on a known street taken from the kept table of
// KeepSearchableOrganisations (Kept) rather than read anew.
struct TSearchShape {
    QStringList Columns;
    bool Lookups = false;
    bool MostHoldTheKeyword = false;
    bool Kept = false;
};

// The search statement of the condition BuildWhere left in `find`: each
// organisation once that has an address on a known street and a rubric and
// meets the condition on one joined row, each of its tables tested on its own
// rows; its record's rowid follows its columns. Its rows are put in title
// order by SearchOrder.
QString SearchStatement(const TFind& find, const TSearchShape& shape = {});
// The same statement for the organisations among those whose ids its last
// parameter lists, a JSON array of integers (what the keyword index lets
// through): it finds the same as SearchStatement whenever the list holds every
// organisation that one finds.
QString NarrowedSearchStatement(const TFind& find, const TSearchShape& shape = {});
// The shape for the file of `db` and the condition BuildWhere left in
// `find`, for a narrowed statement or not; keeps the table of the searchable
// organisations up to date. What cannot be learnt of the file is left as for
// a statement that reads everything itself.
TSearchShape SearchShapeOf(platform::DbConnection& db, const TFind& find, bool narrowed);
// Whether at most a quarter of the first 256 organisations lack the keyword
// of `find` in their note and title (false without a keyword): a word so
// common (one letter) that looking up the other columns of the few that lack
// it costs less than reading those columns whole.
bool MostHoldTheKeyword(platform::DbConnection& db, const TFind& find);
// Readies the data module's info.db for "Найти" while nobody waits on it
// (as a city opens): the kept table of KeepSearchableOrganisations, which the
// first search would read otherwise. Nothing for an info.db that showed
// damage or that cannot be read.
void PrepareSearch(TDataModule1& dm);
// Whether the file's Jumps and Adr have an index by organisation and Phones
// one by address, through which the rows of one organisation are found.
bool OrganisationRowsIndexed(platform::DbConnection& db);
// Keeps, in the connection's temporary database, the rowids of the
// organisations that have a rubric and an address on a known street, read
// again whenever the file has changed since; throws DbError when they cannot
// be read.
bool KeepSearchableOrganisations(platform::DbConnection& db);
// The columns of Main the result list reads that the file's Main has.
QStringList SearchColumns(platform::DbConnection& db);
// The order of the search's rows: by title as "ORDER BY Main.Title COLLATE
// RU_NOCASE" puts them, rows of equal titles in the order of their records.
platform::DbDataset::Order SearchOrder();

// The building and running part of "Найти" for `town`, which must be opened
// and be the city the data module's info.db is connected to. A search built
// with nothing typed runs the city's previous search again under its own
// caption. Texts that leave no condition search nothing: the cards are shown
// again (Found or NothingFound by the query's last rows) under their caption.
// The data module's after-open handler builds the results, opens a single card
// and pushes the history. A keyword search runs narrowed by the city's keyword
// index when it is ready, and alone otherwise.
TSearchRun RunSearch(TDataModule1& dm, TTown& town);

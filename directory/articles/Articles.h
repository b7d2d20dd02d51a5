#pragma once
// An organisation's article (a help file or PDF report kept in its Main row),
// the city's help file, both written to this session's private temporary
// folder and handed to the desktop, and the export of a result list.
#include "directory/Records.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class TTown;

namespace platform {
class DbDataset;
}

// What is stored for an organisation's article.
struct TArticleRow {
    QString File;     // the file's name
    QByteArray Body;  // the file itself; empty when not stored
};

// The article columns of organisation `id`, read with `query` (a query on the
// city's info.db); none when there is no such row. Failures throw DbError.
std::optional<TArticleRow> ReadArticle(platform::DbDataset& query, int id);

// The temporary file of organisation `id` of the city `cityKey`:
// "tmp<id>.pdf" when `fileName` names a PDF document, "tmp<id>.chm"
// otherwise, in a folder of the city inside the private temporary folder (so
// that equal ids of two cities never meet). Empty when no safe folder can be made.
QString ArticleTempPath(const QString& cityKey, int id, const QString& fileName);

// The file operations of the article opening; tests put their own.
struct TArticleFiles {
    std::function<bool(const QString&)> Exists;
    std::function<bool(const QString&)> Remove;
    // Creates the file anew (never through a link) with these bytes.
    std::function<bool(const QString&, const QByteArray&)> Write;
    // The desktop's viewer, given the file and what it is to the user
    // ("Статья «Аптека на Садовой»").
    std::function<bool(const QString& path, const QString& name)> Open;
    static TArticleFiles Disk();
};

enum class TArticleOutcome {
    None,     // nothing to open: no article, no row, or no help file
    Opened,   // written or reused, and handed to the viewer
    Missing,  // the row names a file but holds none: the user was told
};

// Opens the article of `main`, a result of `town` (whose info.db `query`
// reads): an existing file that cannot be replaced (the viewer holds it) is
// opened again, otherwise the file is written fresh from the database. Every
// file opened is listed in the city's TempFiles. Database failures throw.
TArticleOutcome OpenArticle(TTown& town, const TMain& main, platform::DbDataset& query, const TArticleFiles& files);

// Tells the data server that the article of organisation `id` was opened
// (the city's key and data month); any failure is ignored.
void ReportArticle(const TTown& town, int id, const QString& userId);

// The help file of the city (its help organisation) or of a splash picture's
// organisation, `name` to the user: a file this session wrote before (one of
// the city's TempFiles) is opened as it is; otherwise a stored file (a name
// over three characters) is written anew and opened.
TArticleOutcome OpenHelpFile(TTown& town, int helpId, platform::DbDataset& query, const TArticleFiles& files,
                             const QString& name);
// The name organisation `id` has in the city's directory; empty when none.
QString OrganisationTitle(platform::DbDataset& query, int id);

// The result list as the export writes it: per address of each record one
// line "Title;City;Street, Number;phones;rubrics, " in Windows-1251, ended by
// CR LF. A field holding ";" or a quote is quoted.
QByteArray ResultsCsv(const TResults& results, const QString& townName);
// The export's default file: the user's documents folder, the city's name.
QString DefaultCsvPath(const QString& townName);
// Writes the export to `path` whole or not at all; false when it cannot.
bool SaveResultsCsv(const TResults& results, const QString& townName, const QString& path);

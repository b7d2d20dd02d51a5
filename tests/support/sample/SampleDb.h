#pragma once
// Writing the sample databases: a fresh SQLite file in rollback-journal mode
// (so that it opens read-only from a folder the user cannot write) and a
// prepared insert that is reused for every row of a table.
#include "platform/Db.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

struct sqlite3_stmt;

namespace sample {

// The picture as a file of `format` ("PNG", "BMP") holds it, for a blob column.
QByteArray imageBlob(const QImage& image, const char* format);

// Replaces `path` with an empty database open in `db`; throws DbError.
void createSampleDatabase(platform::DbConnection& db, const QString& path);

// Adds to the city's info.db in one transaction: `fill` writes its tables. A
// database error leaves "cannot write <what> of <city>: <reason>" in `error`
// and gives false.
bool addToInfoDb(const QString& cityFolder, const QString& cityName, const QString& what, QString* error,
                 const std::function<void(platform::DbConnection&)>& fill);

class SampleInserter {
public:
    // Column names are written quoted, so "Range" needs no care.
    SampleInserter(platform::DbConnection& db, const QString& table, const QStringList& columns);
    ~SampleInserter();
    SampleInserter(const SampleInserter&) = delete;
    SampleInserter& operator=(const SampleInserter&) = delete;

    // One row, the values in column order; throws DbError.
    void add(std::initializer_list<platform::DbValue> values) { addRow(values.begin(), values.end()); }
    void addRow(const platform::DbValue* first, const platform::DbValue* last);

private:
    platform::DbConnection& FDb;
    sqlite3_stmt* FStatement = nullptr;
    int FColumns = 0;
};

} // namespace sample

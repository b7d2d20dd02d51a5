/*
 * Holds the SQLite helpers the sample units write their databases with. createSampleDatabase
 * replaces a file with an empty database in rollback-journal mode. addToInfoDb runs a fill
 * callback on the city's info.db inside one transaction. SampleInserter prepares one INSERT and
 * rebinds it for each row from DbValue variants. Every SQLite failure becomes a platform::DbError
 * that carries SQLite's extended code and message.
 */
#include "tests/support/sample/SampleDb.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <type_traits>
#include <variant>

namespace sample {
namespace {

// This reads the error code and message from the connection, so it must be called right after the
// failing SQLite call, before another call overwrites them.
[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    throw platform::DbError(sqlite3_extended_errcode(db), what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

void createSampleDatabase(platform::DbConnection& db, const QString& path)
{
    // Closing first stops this connection from holding the old file while it is removed.
    db.close();
    // Removing the side files too keeps a stale journal or WAL from being applied to the new
    // database.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (QFile::exists(path + QLatin1String(suffix)) && !QFile::remove(path + QLatin1String(suffix)))
            throw platform::DbError(0, QStringLiteral("cannot replace %1").arg(path));
    db.open(path, platform::DbMode::Create);
    db.execScript(QStringLiteral("PRAGMA journal_mode=DELETE;"));
}

bool addToInfoDb(const QString& cityFolder, const QString& cityName, const QString& what, QString* error,
                 const std::function<void(platform::DbConnection&)>& fill)
{
    try {
        platform::DbConnection db;
        db.open(QDir(cityFolder).filePath(QStringLiteral("info.db")), platform::DbMode::Create);
        // fill's writes are committed together, and only when fill returns without throwing.
        platform::DbTransaction transaction(db);
        fill(db);
        transaction.commit();
    } catch (const platform::DbError& e) {
        if (error)
            *error = QStringLiteral("cannot write %1 of %2: %3").arg(what, cityName, e.message());
        return false;
    }
    return true;
}

SampleInserter::SampleInserter(platform::DbConnection& db, const QString& table, const QStringList& columns)
    : FDb(db), FColumns(static_cast<int>(columns.size()))
{
    // For example, table Offers with columns {Id, Range} gives INSERT INTO "Offers" ("Id",
    // "Range") VALUES (?, ?).
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted.push_back(u'"' + c + u'"');
        marks.push_back(QStringLiteral("?"));
    }
    const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                               .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &FStatement, nullptr) != SQLITE_OK)
        fail(db.handle(), QStringLiteral("cannot prepare the insert into %1").arg(table));
}

// If prepare failed, the constructor threw and this destructor never runs for that object.
SampleInserter::~SampleInserter() { sqlite3_finalize(FStatement); }

void SampleInserter::addRow(const platform::DbValue* first, const platform::DbValue* last)
{
    // The count was fixed when the constructor built the INSERT; a row of any other length is
    // refused before anything is bound.
    if (last - first != FColumns)
        throw platform::DbError(0, QStringLiteral("wrong number of values"));
    // Resetting and clearing makes the one statement reusable, so no value from the previous row
    // carries over.
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
    // SQLite numbers its parameters from 1.
    int i = 1;
    for (const platform::DbValue* it = first; it != last; ++it) {
        const platform::DbValue& v = *it;
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    sqlite3_bind_null(FStatement, i);
                else if constexpr (std::is_same_v<T, qint64>)
                    sqlite3_bind_int64(FStatement, i, x);
                else if constexpr (std::is_same_v<T, double>)
                    sqlite3_bind_double(FStatement, i, x);
                else if constexpr (std::is_same_v<T, QString>) {
                    const QByteArray utf8 = x.toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8`
                    // is destroyed at the end of this branch.
                    sqlite3_bind_text(FStatement, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                } else
                    sqlite3_bind_blob(FStatement, i, x.constData(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
            },
            v.data());
        ++i;
    }
    // An INSERT finishes with SQLITE_DONE; any other result, such as a constraint failure, throws.
    if (sqlite3_step(FStatement) != SQLITE_DONE)
        fail(FDb.handle(), QStringLiteral("cannot insert a row"));
}

QByteArray imageBlob(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in memory in `format`, and the file bytes are returned as the blob.
    image.save(&buffer, format);
    return bytes;
}

} // namespace sample

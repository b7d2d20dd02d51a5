/*
 * Wraps the SQLite C API for the rest of the program. DbConnection runs one statement at a time
 * through prepare, which refuses text holding a second statement, and bindAll, which pairs every
 * parameter with exactly one value. DbDataset::fetch steps a statement to its end and copies every
 * row into blocks of DbValue, sharing repeated texts through RecentTexts; an Order then renumbers
 * the rows without moving them. DbField reads one value, its to...() conversions giving nullopt
 * and its as...() ones throwing DbError. DbTransaction opens a transaction or, inside one, a
 * numbered savepoint, and ends it in finish().
 */
#include "platform/Db.h"

#include "platform/DateUtil.h"
#include "platform/DbText.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"
#include "platform/TextUtil.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

DbError::DbError(int code, const QString& message)
    : Error(message.toStdString()), FCode(code)
{
}

bool DbError::busy() const
{
    // Extended codes keep the primary code in the low byte, so every extended variant of BUSY or
    // LOCKED counts here too.
    const int primary = FCode & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool DbError::damaged() const
{
    const int primary = FCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

namespace {

struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

[[noreturn]] void throwSqlite(sqlite3* db, int rc, const QString& context)
{
    // Without a handle, as when open fails before one exists, the message and code come from the
    // result code alone.
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    throw DbError(db ? sqlite3_extended_errcode(db) : rc, context + QStringLiteral(": ") + detail);
}

bool onlyBlanksAndComments(sqlite3* db, const char* tail)
{
    // SQLite prepares nothing from blanks and comments; anything else is a
    // second statement.
    while (*tail) {
        sqlite3_stmt* raw = nullptr;
        const char* next = nullptr;
        // A prepare error means the rest is not valid SQL; a non-null statement means real SQL
        // follows. Either way the text holds more than blanks and comments.
        if (sqlite3_prepare_v2(db, tail, -1, &raw, &next) != SQLITE_OK)
            return false;
        Statement s(raw);
        if (s)
            return false;
        // A tail that did not advance would loop for ever; stop there.
        if (next == tail)
            break;
        tail = next;
    }
    return true;
}

Statement prepare(sqlite3* db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The byte count includes the terminating zero that QByteArray keeps after its data.
    const int rc = sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()) + 1, &raw, &tail);
    Statement s(raw);
    if (rc != SQLITE_OK)
        throwSqlite(db, rc, QStringLiteral("cannot prepare statement"));
    // Text of only blanks or comments prepares with SQLITE_OK but yields no statement.
    if (!s)
        throw DbError(0, QStringLiteral("the statement text is empty"));
    if (tail && !onlyBlanksAndComments(db, tail))
        throw DbError(0, QStringLiteral("more than one statement in one call"));
    return s;
}

void bindValue(sqlite3* db, sqlite3_stmt* s, int index, const DbValue& v)
{
    int rc = SQLITE_OK;
    switch (v.type()) {
    case DbValue::Type::Null:
        rc = sqlite3_bind_null(s, index);
        break;
    case DbValue::Type::Integer:
        rc = sqlite3_bind_int64(s, index, std::get<qint64>(v.data()));
        break;
    case DbValue::Type::Real:
        rc = sqlite3_bind_double(s, index, std::get<double>(v.data()));
        break;
    case DbValue::Type::Text: {
        // An empty text stays an empty text, not NULL.
        const QByteArray u = std::get<QString>(v.data()).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `u` is destroyed at the end of this
        // case.
        rc = sqlite3_bind_text64(s, index, u.constData(), static_cast<sqlite3_uint64>(u.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    case DbValue::Type::Blob: {
        const QByteArray& b = std::get<QByteArray>(v.data());
        rc = sqlite3_bind_blob64(s, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        throwSqlite(db, rc, QStringLiteral("cannot bind parameter %1").arg(index));
}

// "?" takes the next positional value in the order the statement names them,
// "?NNN" takes value NNN, a named parameter its value by name. Every parameter
// needs a value and every value a parameter: an unbound parameter would read as
// NULL and hide the mistake.
void bindAll(sqlite3* db, sqlite3_stmt* s, const DbParams& params)
{
    const auto& positional = params.positional();
    const auto& named = params.named();
    // The flags let the loop end report values that no parameter took.
    std::vector<bool> usedPositional(positional.size(), false);
    std::vector<bool> usedNamed(named.size(), false);
    std::size_t nextPositional = 0;
    const int count = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(s, i);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        std::optional<std::size_t> slot;
        // SQLite names a bare "?" with null, a numbered one "?NNN", a named one with its prefix
        // character kept.
        if (name.isEmpty() || name.startsWith(u'?')) {
            std::size_t at = nextPositional;
            if (name.isEmpty()) {
                ++nextPositional;
            } else {
                const auto n = parseInteger(name.mid(1));
                // "?3" takes positional[2]; a number that does not parse, or 0, maps past the end
                // and is reported as having no value.
                at = n && *n > 0 ? static_cast<std::size_t>(*n - 1) : positional.size();
            }
            if (at >= positional.size())
                throw DbError(0, QStringLiteral("no value for parameter %1").arg(name.isEmpty() ? QString::number(i) : name));
            usedPositional[at] = true;
            bindValue(db, s, i, positional[at]);
            continue;
        }
        // Dropping the prefix lets ":id", "@id" and "$id" all find the bare name DbParams::set
        // stored.
        const QString bare = name.mid(1);
        for (std::size_t k = 0; k < named.size() && !slot; ++k)
            if (named[k].first == bare)
                slot = k;
        if (!slot)
            throw DbError(0, QStringLiteral("no value for parameter %1").arg(name));
        usedNamed[*slot] = true;
        bindValue(db, s, i, named[*slot].second);
    }
    // One value may serve several "?NNN" of the same number; only a value taken by none is an
    // error.
    for (std::size_t k = 0; k < usedPositional.size(); ++k)
        if (!usedPositional[k])
            throw DbError(0, QStringLiteral("value %1 has no parameter in the statement").arg(k + 1));
    for (std::size_t k = 0; k < usedNamed.size(); ++k)
        if (!usedNamed[k])
            throw DbError(0, QStringLiteral("value :%1 has no parameter in the statement").arg(named[k].first));
}

DbValue columnValue(sqlite3_stmt* s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return DbValue(static_cast<qint64>(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT:
        return DbValue(sqlite3_column_double(s, column));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return DbValue(QString::fromUtf8(p, sqlite3_column_bytes(s, column)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, column));
        const int n = sqlite3_column_bytes(s, column);
        // A zero-length blob gets a non-null empty array, so it stays apart from a null
        // QByteArray.
        return DbValue(n > 0 ? QByteArray(p, n) : QByteArray(""));
    }
    default:
        // SQLITE_NULL and any other type read as NULL.
        return DbValue();
    }
}

// The texts a column repeats (a building's type, an agency's name) are made
// once and shared, so that a long list holds one string of each: the last
// few distinct texts of every column are kept.
class RecentTexts {
public:
    explicit RecentTexts(int columns) : FColumns(static_cast<std::size_t>(columns)) {}

    QString text(sqlite3_stmt* s, int column)
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        const int bytes = sqlite3_column_bytes(s, column);
        Column& c = FColumns[static_cast<std::size_t>(column)];
        // After kGiveUp misses the kept texts are no longer searched, though each new text still
        // enters the ring.
        if (c.misses < kGiveUp) {
            for (std::size_t i = 0; i < c.filled; ++i)
                if (c.kept[i].bytes == bytes && QAnyStringView::equal(QUtf8StringView(p, bytes), c.kept[i].text))
                    return c.kept[i].text;
            ++c.misses;
        }
        QString made = QString::fromUtf8(p, bytes);
        // The eight slots form a ring: a new text replaces the oldest.
        c.kept[c.next] = {made, bytes};
        c.next = (c.next + 1) % c.kept.size();
        // After three texts next is 3 and filled 3; after the eighth next wraps to 0 and filled
        // stays 8 from then on.
        c.filled = std::max(c.filled, c.next == 0 ? c.kept.size() : c.next);
        return made;
    }

private:
    // A column whose texts keep differing (addresses, telephones) is no
    // longer looked through.
    static constexpr int kGiveUp = 64;
    struct Slot {
        QString text;
        int bytes = 0; // its length in UTF-8
    };
    struct Column {
        std::array<Slot, 8> kept;
        std::size_t next = 0;   // the slot the next new text takes
        std::size_t filled = 0; // slots holding a text
        int misses = 0;
    };
    std::vector<Column> FColumns;
};

// Steps through a statement that returns nothing the caller wants.
void runToEnd(sqlite3* db, sqlite3_stmt* s)
{
    int rc;
    // Rows are thrown away; only how the stepping ends matters.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throwSqlite(db, rc, QStringLiteral("statement failed"));
}

const DbValue& nullValue()
{
    // One static NULL serves rows past the end and missing fields, so returned references stay
    // valid.
    static const DbValue v;
    return v;
}

} // namespace

// ---- DbParams

DbParams& DbParams::set(const QString& name, const DbValue& v)
{
    QString bare = name;
    // Only one leading prefix character is removed; an existing name gets its value replaced, so
    // names stay unique.
    if (!bare.isEmpty() && (bare[0] == u':' || bare[0] == u'@' || bare[0] == u'$'))
        bare.remove(0, 1);
    for (auto& [n, value] : FNamed)
        if (n == bare) {
            value = v;
            return *this;
        }
    FNamed.emplace_back(bare, v);
    return *this;
}

// ---- DbField

std::optional<qint64> DbField::toInteger() const
{
    if (isNull())
        return std::nullopt;
    switch (FValue->type()) {
    case DbValue::Type::Integer:
        return std::get<qint64>(FValue->data());
    case DbValue::Type::Real: {
        const double d = std::get<double>(FValue->data());
        // 2^63 is exact in a double; anything from it up does not fit.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case DbValue::Type::Text:
        // Text is trimmed and then must parse as an integer; "12.0" in text does not become 12
        // here.
        return parseInteger(trimText(std::get<QString>(FValue->data())));
    default:
        return std::nullopt;
    }
}

std::optional<int> DbField::toInt() const
{
    const auto v = toInteger();
    // A value outside int's range gives nullopt rather than a truncated number.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<double> DbField::toReal() const
{
    if (isNull())
        return std::nullopt;
    switch (FValue->type()) {
    case DbValue::Type::Integer:
        return static_cast<double>(std::get<qint64>(FValue->data()));
    case DbValue::Type::Real: {
        const double d = std::get<double>(FValue->data());
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case DbValue::Type::Text:
        return parseLocaleDouble(std::get<QString>(FValue->data()));
    default:
        return std::nullopt;
    }
}

std::optional<bool> DbField::toBool() const
{
    if (isNull())
        return std::nullopt;
    switch (FValue->type()) {
    case DbValue::Type::Integer:
        return std::get<qint64>(FValue->data()) != 0;
    case DbValue::Type::Real:
        return std::get<double>(FValue->data()) != 0.0;
    case DbValue::Type::Text:
        return parseBoolText(std::get<QString>(FValue->data()));
    default:
        return std::nullopt;
    }
}

std::optional<QString> DbField::toText() const
{
    if (isNull())
        return std::nullopt;
    switch (FValue->type()) {
    case DbValue::Type::Text:
        return std::get<QString>(FValue->data());
    case DbValue::Type::Integer:
        return QString::number(std::get<qint64>(FValue->data()));
    case DbValue::Type::Real:
        return formatFloat(std::get<double>(FValue->data()));
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> DbField::toBlob() const
{
    if (isNull() || FValue->type() != DbValue::Type::Blob)
        return std::nullopt;
    return std::get<QByteArray>(FValue->data());
}

std::optional<double> DbField::toDayNumber() const
{
    if (isNull())
        return std::nullopt;
    if (FValue->type() != DbValue::Type::Text)
        return FValue->type() == DbValue::Type::Blob ? std::nullopt : toReal();
    QString t = trimText(std::get<QString>(FValue->data()));
    // "2024-05-01 09:30:00" gets a 'T' at index 10 so that Qt's ISO parser reads it as a date and
    // time.
    if (t.size() > 10 && t[10] == u' ')
        t[10] = u'T';
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (dt.isValid())
        return platform::toDayNumber(dt);
    // Date and time first, then a date alone, then a time alone, which gives only the fraction:
    // "12:00" gives 0.5.
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return platform::toDayNumber(d);
    const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
    if (tm.isValid())
        return tm.msecsSinceStartOfDay() / 86400000.0;
    return std::nullopt;
}

const DbValue& DbField::stored() const { return FValue ? *FValue : nullValue(); }

void DbField::requirePresent() const
{
    if (isMissing())
        throw DbError(0, QStringLiteral("no column %1").arg(name()));
}

void DbField::fail(const char* what) const
{
    throw DbError(0, QStringLiteral("column %1 does not hold %2").arg(name(), QLatin1String(what)));
}

qint64 DbField::asInteger() const
{
    // A missing column throws, NULL gives the empty value, and a value that does not convert
    // throws through fail(), which never returns; the other as...() getters follow the same steps.
    requirePresent();
    if (FValue->isNull())
        return 0;
    if (const auto v = toInteger())
        return *v;
    fail("an integer");
}

int DbField::asInt() const
{
    requirePresent();
    if (FValue->isNull())
        return 0;
    if (const auto v = toInt())
        return *v;
    fail("a 32-bit integer");
}

double DbField::asReal() const
{
    requirePresent();
    if (FValue->isNull())
        return 0.0;
    if (const auto v = toReal())
        return *v;
    fail("a number");
}

bool DbField::asBool() const
{
    requirePresent();
    if (FValue->isNull())
        return false;
    if (const auto v = toBool())
        return *v;
    fail("a Boolean");
}

QString DbField::asText() const
{
    requirePresent();
    if (FValue->isNull())
        return QString();
    // The common case without the copies of toText().
    if (FValue->type() == DbValue::Type::Text)
        return std::get<QString>(FValue->data());
    if (const auto v = toText())
        return *v;
    fail("text");
}

QByteArray DbField::asBlob() const
{
    requirePresent();
    if (FValue->isNull())
        return QByteArray();
    if (const auto v = toBlob())
        return *v;
    fail("binary data");
}

double DbField::asDayNumber() const
{
    requirePresent();
    if (FValue->isNull())
        return 0.0;
    if (const auto v = toDayNumber())
        return *v;
    fail("a date");
}

// ---- DbConnection

DbConnection::~DbConnection() { close(); }

void DbConnection::open(const QString& path, DbMode mode, const DbOptions& options)
{
    // Closing first means that any failure below leaves the connection closed.
    close();
    if (path.isEmpty())
        throw DbError(0, QStringLiteral("no database file given"));
    // SQLite would wait on a FIFO for ever: only a regular file is a database.
    if (QFileInfo(path).exists() && !isRegularFile(path))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("cannot open %1: it is no regular file").arg(path));
    // EXRESCODE makes every result code extended; NOMUTEX leaves the connection unlocked, so one
    // thread uses it at a time.
    int flags = SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case DbMode::Read:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case DbMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case DbMode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // The deleter closes the handle SQLite may return even from a failed open, and on any throw
    // below until release().
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
    const QString context = QStringLiteral("cannot open %1").arg(path);
    if (rc != SQLITE_OK)
        throwSqlite(db.get(), rc, context);
    // A negative timeout becomes 0.
    sqlite3_busy_timeout(db.get(), std::max(0, options.busyTimeoutMs));
    if (const int r = registerTextFunctions(db.get()); r != SQLITE_OK)
        throwSqlite(db.get(), r, context);
    // SQLite may open a write-protected file read-only when asked for read-write; that becomes an
    // error here.
    if (mode != DbMode::Read && sqlite3_db_readonly(db.get(), "main") == 1)
        throw DbError(SQLITE_READONLY, context + QStringLiteral(": the file can only be read"));
    // A file only read is searched again and again: its connection keeps up
    // to 16 MB of the pages it read (SQLite's default is 2 MB), so that the
    // pages of one search's candidates stay in memory through the search.
    if (mode == DbMode::Read)
        runToEnd(db.get(), prepare(db.get(), QStringLiteral("PRAGMA cache_size = -16384")).get());
    {
        // SQLite reads the file only when first asked; ask now, so that a file
        // that is no database fails here.
        Statement probe = prepare(db.get(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
        runToEnd(db.get(), probe.get());
    }
    // The handle is kept only after every check passed.
    FDb = db.release();
    FPath = path;
    FMode = mode;
    FSavepoints = 0;
}

void DbConnection::close()
{
    if (FDb)
        sqlite3_close_v2(FDb);
    FDb = nullptr;
    FPath.clear();
    FSavepoints = 0;
}

sqlite3* DbConnection::require() const
{
    if (!FDb)
        throw DbError(0, QStringLiteral("the database is not open"));
    return FDb;
}

int DbConnection::exec(const QString& sql, const DbParams& params)
{
    sqlite3* db = require();
    Statement s = prepare(db, sql);
    bindAll(db, s.get(), params);
    // The difference of the running totals gives 0 for a statement that changes nothing, such as a
    // SELECT.
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    runToEnd(db, s.get());
    return static_cast<int>(sqlite3_total_changes64(db) - before);
}

void DbConnection::execScript(const QString& sql)
{
    sqlite3* db = require();
    char* error = nullptr;
    // sqlite3_exec runs the statements in turn and stops at the first error; those before it stay
    // done.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        // The message SQLite allocated is freed before the throw; freeing null does nothing.
        sqlite3_free(error);
        throw DbError(sqlite3_extended_errcode(db), QStringLiteral("script failed: ") + detail);
    }
}

DbValue DbConnection::scalar(const QString& sql, const DbParams& params)
{
    sqlite3* db = require();
    Statement s = prepare(db, sql);
    bindAll(db, s.get(), params);
    // Only the first row is read; the rest are dropped when the statement is finalized.
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW)
        return sqlite3_column_count(s.get()) > 0 ? columnValue(s.get(), 0) : DbValue();
    if (rc != SQLITE_DONE)
        throwSqlite(db, rc, QStringLiteral("statement failed"));
    return DbValue();
}

DbDataset DbConnection::query(const QString& sql, const DbParams& params)
{
    DbDataset set(this);
    set.open(sql, params);
    return set;
}

bool DbConnection::tableExists(const QString& table)
{
    // No matching row gives NULL, so isNull() means the table or view is absent.
    return !scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') "
                                  "AND name = ? COLLATE NOCASE"),
                   {table})
                .isNull();
}

QStringList DbConnection::columnNames(const QString& table)
{
    QStringList names;
    DbDataset set = query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    for (set.first(); !set.eof(); set.next())
        names << set.field(0).asText();
    return names;
}

bool DbConnection::hasColumn(const QString& table, const QString& column)
{
    const QStringList names = columnNames(table);
    // Names are compared with sameText, not with ==.
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return sameText(n, column); });
}

qint64 DbConnection::lastInsertId() const { return sqlite3_last_insert_rowid(require()); }

// ---- DbDataset

void DbDataset::fetch(DbConnection& connection, const QString& sql, const DbParams& params)
{
    sqlite3* db = connection.require();
    Statement s = prepare(db, sql);
    bindAll(db, s.get(), params);
    const int columns = sqlite3_column_count(s.get());
    QStringList names;
    QHash<QString, int> index;
    for (int c = 0; c < columns; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(s.get(), c));
        names << name;
        // Names are folded with upperText, as columnIndex folds its argument; of "ID" and "id" the
        // first column wins.
        const QString key = upperText(name);
        if (!index.contains(key))
            index.insert(key, c);
    }
    // The first block grows as a short list needs; the next ones, of a long
    // list, take their whole room at once.
    std::vector<std::vector<DbValue>> blocks;
    RecentTexts recent(columns);
    int rowCount = 0;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        // recordCount() is an int, so a result past int's maximum is refused rather than wrapped.
        if (rowCount == std::numeric_limits<int>::max())
            throw DbError(0, QStringLiteral("too many rows"));
        // A new block starts every RowsPerBlock rows; only blocks after the first reserve
        // RowsPerBlock * columns values up front.
        if (static_cast<std::size_t>(rowCount) % RowsPerBlock == 0) {
            blocks.emplace_back();
            if (rowCount > 0)
                blocks.back().reserve(RowsPerBlock * static_cast<std::size_t>(columns));
        }
        std::vector<DbValue>& values = blocks.back();
        for (int c = 0; c < columns; ++c)
            values.push_back(sqlite3_column_type(s.get(), c) == SQLITE_TEXT ? DbValue(recent.text(s.get(), c))
                                                                            : columnValue(s.get(), c));
        ++rowCount;
    }
    if (rc != SQLITE_DONE)
        throwSqlite(db, rc, QStringLiteral("query failed"));
    // The members change only after every row was read; a failing query leaves the dataset as
    // open() closed it.
    FColumns = std::move(names);
    FColumnIndex = std::move(index);
    FBlocks = std::move(blocks);
    FRowCount = rowCount;
}

void DbDataset::open()
{
    // The rows of the last open are let go only once the new ones are in:
    // the new rows then take fresh memory in one run rather than the gaps
    // the old ones leave.
    std::vector<std::vector<DbValue>> previous;
    // The old rows move to `previous`, freed when open() returns or throws.
    previous.swap(FBlocks);
    close();
    if (!FConnection)
        throw DbError(0, QStringLiteral("the dataset has no connection"));
    fetch(*FConnection, FSql, FParams);
    if (FOrder) {
        try {
            // The catch also covers exceptions from the Order function itself, so a failed
            // ordering leaves the dataset closed and empty.
            putInOrder(FOrder(*this));
        } catch (...) {
            close();
            throw;
        }
    }
    // The rows are ordered before the hook runs; opened() sets FOpen first, so a throwing hook
    // leaves the dataset open.
    opened();
}

void DbDataset::opened()
{
    FOpen = true;
    FCurrent = 0;
    if (FAfterOpen)
        FAfterOpen(*this);
}

void DbDataset::open(const QString& sql, const DbParams& params)
{
    // The empty Order drops any order given before.
    open(sql, params, {});
}

void DbDataset::open(const QString& sql, const DbParams& params, Order order)
{
    FSql = sql;
    FParams = params;
    FOrder = std::move(order);
    open();
}

void DbDataset::adopt(DbDataset&& fetched)
{
    if (!fetched.FOpen)
        throw DbError(0, QStringLiteral("the rows handed over were never read"));
    // Closing first clears this dataset's rows; fetched.close() then resets what the moves left
    // behind in `fetched`.
    close();
    FSql = std::move(fetched.FSql);
    FParams = std::move(fetched.FParams);
    FOrder = std::move(fetched.FOrder);
    FColumns = std::move(fetched.FColumns);
    FColumnIndex = std::move(fetched.FColumnIndex);
    FBlocks = std::move(fetched.FBlocks);
    // The order moves too, so the rows keep the order they were given in `fetched`.
    FRowOrder = std::move(fetched.FRowOrder);
    FRowCount = fetched.FRowCount;
    fetched.close();
    opened();
}

void DbDataset::putInOrder(std::vector<int> order)
{
    const auto rows = static_cast<std::size_t>(FRowCount);
    std::vector<char> taken(rows, 0);
    // Each row must appear exactly once: std::exchange marks a row and returns its old mark, so
    // with three rows {2, 0, 2} fails at the second 2.
    if (order.size() != rows ||
        !std::all_of(order.begin(), order.end(), [&](int r) {
            return r >= 0 && static_cast<std::size_t>(r) < rows && !std::exchange(taken[static_cast<std::size_t>(r)], 1);
        })) {
        close();
        throw DbError(0, QStringLiteral("the order of the rows is no order of every row once"));
    }
    // The rows stay where they were fetched; only their numbers move.
    FRowOrder = std::move(order);
}

void DbDataset::close()
{
    FOpen = false;
    FColumns.clear();
    FColumnIndex.clear();
    FBlocks.clear();
    FRowOrder.clear();
    FRowCount = 0;
    FCurrent = 0;
}

bool DbDataset::seek(int row)
{
    if (row < 0 || row >= recordCount()) {
        // Out of range puts the cursor at eof.
        FCurrent = recordCount();
        return false;
    }
    FCurrent = row;
    return true;
}

std::vector<int> DbDataset::rowsAsStored() const
{
    // Inverts FRowOrder: for {2, 0, 1} the result is {1, 2, 0}, stored row 0 being row 1 in order.
    std::vector<int> rows(static_cast<std::size_t>(FRowCount));
    for (int r = 0; r < FRowCount; ++r)
        rows[FRowOrder.empty() ? static_cast<std::size_t>(r) : static_cast<std::size_t>(FRowOrder[static_cast<std::size_t>(r)])] = r;
    return rows;
}

DbRow DbDataset::row(int index) const
{
    if (index < 0 || index >= recordCount())
        throw DbError(0, QStringLiteral("row %1 is out of range").arg(index));
    return DbRow(this, index);
}

int DbDataset::columnIndex(const QString& name) const { return FColumnIndex.value(upperText(name), -1); }

const DbValue* DbDataset::valueAt(int row, int column) const
{
    // An unknown column gives nullptr, a missing field; a known column past the last row gives the
    // shared NULL.
    if (column < 0 || column >= columnCount())
        return nullptr;
    if (row < 0 || row >= recordCount())
        return &nullValue();
    // The row's number maps to its stored place, which splits into block and offset: with 3
    // columns, stored row 4100, column 1 lies in block 1 at 4 * 3 + 1 = 13.
    const auto stored = static_cast<std::size_t>(FRowOrder.empty() ? row : FRowOrder[static_cast<std::size_t>(row)]);
    return &FBlocks[stored / RowsPerBlock][stored % RowsPerBlock * static_cast<std::size_t>(columnCount()) +
                                           static_cast<std::size_t>(column)];
}

DbField DbDataset::field(const QString& name) const { return DbField(name, valueAt(FCurrent, columnIndex(name))); }

DbField DbDataset::field(int column) const
{
    // Pointing at the dataset's own name avoids a copy of the name per field.
    if (column >= 0 && column < columnCount())
        return DbField(&FColumns[column], valueAt(FCurrent, column));
    // An index out of range is named by its number and reads as missing.
    return DbField(QString::number(column), nullptr);
}

DbField DbRow::field(const QString& name) const { return DbField(name, FSet->valueAt(FRow, FSet->columnIndex(name))); }

DbField DbRow::field(int column) const
{
    if (column >= 0 && column < FSet->columnCount())
        return DbField(&FSet->FColumns[column], FSet->valueAt(FRow, column));
    return DbField(QString::number(column), nullptr);
}

// ---- DbTransaction

DbTransaction::DbTransaction(DbConnection& connection) : FConnection(connection)
{
    sqlite3* db = connection.require();
    // Autocommit on means no transaction is open on this connection yet.
    if (sqlite3_get_autocommit(db)) {
        // A writer takes its lock at once, so that it cannot fail half-way for
        // want of it.
        connection.execScript(connection.isReadOnly() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        // The counter only grows while the connection stays open, so nested savepoints get
        // distinct names.
        FSavepoint = QStringLiteral("nested_%1").arg(++connection.FSavepoints);
        connection.execScript(QStringLiteral("SAVEPOINT ") + FSavepoint);
    }
}

DbTransaction::~DbTransaction()
{
    if (!FActive)
        return;
    try {
        // Destructors must not throw, so a failed rollback is only logged.
        finish(false);
    } catch (const DbError& e) {
        // The connection failed or was closed; SQLite has ended the transaction.
        qCWarning(lcPlatform) << "a transaction left open did not roll back:" << e.what();
    }
}

void DbTransaction::commit() { finish(true); }
void DbTransaction::rollback() { finish(false); }

void DbTransaction::finish(bool keep)
{
    if (!FActive)
        throw DbError(0, QStringLiteral("the transaction has already ended"));
    if (!FConnection.isOpen()) {
        FActive = false;
        throw DbError(0, QStringLiteral("the database was closed inside a transaction"));
    }
    sqlite3* db = FConnection.handle();
    // Autocommit back on while this object is active means SQLite already ended the transaction: a
    // rollback then succeeds quietly, a commit throws.
    if (sqlite3_get_autocommit(db)) {
        // SQLite rolled the whole transaction back itself after an error.
        FActive = false;
        if (keep)
            throw DbError(0, QStringLiteral("the transaction was rolled back by the database"));
        return;
    }
    if (FSavepoint.isEmpty()) {
        FConnection.execScript(keep ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    } else if (keep) {
        FConnection.execScript(QStringLiteral("RELEASE ") + FSavepoint);
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it.
        FConnection.execScript(QStringLiteral("ROLLBACK TO ") + FSavepoint + QStringLiteral("; RELEASE ") + FSavepoint);
    }
    // Cleared only after success: if execScript throws, the destructor tries the rollback again.
    FActive = false;
}

} // namespace platform

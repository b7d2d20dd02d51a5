#pragma once
// The dataset layer over SQLite: connections, statements with bound parameters,
// datasets that hold their rows in memory, typed field access and transactions.
//
// Errors: every failing call throws DbError; callers catch it at the boundary of
// the feature that issued the call. Nothing here shows a message.
//
// Text goes in and out as QString and is stored as UTF-8. Every connection
// registers a LIKE that ignores letter case for Cyrillic and Latin text and the
// collation RU_NOCASE (see DbText.h); statements name the collation where text
// is compared with = or ordered: "ORDER BY Title COLLATE RU_NOCASE".
#include "platform/Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace platform {

class DbError : public Error {
public:
    // `code` is SQLite's extended result code, or 0 for a failure of this layer
    // (a missing column, a value of the wrong type, a closed connection).
    DbError(int code, const QString& message);
    int code() const { return FCode; }
    QString message() const { return QString::fromUtf8(what()); }
    // Another connection held the database locked past the busy timeout.
    bool busy() const;
    // SQLite found the file damaged, or no database at all.
    bool damaged() const;

private:
    int FCode;
};

// One SQL value as SQLite stores it.
class DbValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    DbValue() = default;
    DbValue(std::nullptr_t) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    DbValue(T v) : FData(static_cast<qint64>(v)) {}
    DbValue(bool v) : FData(static_cast<qint64>(v ? 1 : 0)) {}
    template <std::floating_point T>
    DbValue(T v) : FData(static_cast<double>(v)) {}
    DbValue(const QString& v) : FData(v) {}
    DbValue(const char16_t* v) : FData(QString::fromUtf16(v)) {}
    DbValue(const char* utf8) : FData(QString::fromUtf8(utf8)) {}
    DbValue(const QByteArray& blob) : FData(blob) {}

    Type type() const { return static_cast<Type>(FData.index()); }
    bool isNull() const { return type() == Type::Null; }
    // The stored alternative itself; callers normally use DbField's conversions.
    const auto& data() const { return FData; }

    friend bool operator==(const DbValue&, const DbValue&) = default;

private:
    std::variant<std::monostate, qint64, double, QString, QByteArray> FData;
};

// Parameters of one statement: positional ("?", "?NNN") in order, named
// (":name", "@name", "$name") by name. The text of a parameter never becomes SQL.
class DbParams {
public:
    DbParams() = default;
    DbParams(std::initializer_list<DbValue> positional) : FPositional(positional) {}

    DbParams& add(const DbValue& v)
    {
        FPositional.push_back(v);
        return *this;
    }
    // `name` with or without its prefix character; ":id" and "id" are the same.
    DbParams& set(const QString& name, const DbValue& v);

    const std::vector<DbValue>& positional() const { return FPositional; }
    const std::vector<std::pair<QString, DbValue>>& named() const { return FNamed; }

private:
    std::vector<DbValue> FPositional;
    std::vector<std::pair<QString, DbValue>> FNamed;
};

// One field of one row, looked up by name. A column the statement did not
// return is "missing": the to...() conversions give nullopt, the as...() ones
// throw, so an optional column reads as `field("id_map2").toInt().value_or(-1)`.
//
// The as...() getters read the way the stored data were always read: NULL gives
// the empty value of the type (0, false, "", an empty blob); a missing column or
// a value that does not convert throws DbError naming the column, so a loader
// that builds one record inside a try block skips just that record.
// The to...() getters give nullopt for NULL, missing and unconvertible alike;
// isNull() and isMissing() tell them apart.
// A field points into its dataset's rows: use it before the dataset reopens.
//
// Conversions: integers from INTEGER, from REAL with no fraction and from text
// that is a plain decimal integer; reals from INTEGER, REAL and C-locale number
// text; booleans from numbers (non-zero is true) and from "True"/"False" or
// integer text; text from TEXT and numbers (decimal, C locale); blobs from BLOB
// only; day numbers (days since 1899-12-30, the time as the fraction) from
// numbers and ISO 8601 text ("2024-05-01", "2024-05-01 09:30:00", "09:30").
class DbField {
public:
    DbField(const QString& name, const DbValue* value) : FName(name), FValue(value) {}
    // A column of a dataset, named by the dataset's own list of names, which
    // lives as long as the value the field points at.
    DbField(const QString* columnName, const DbValue* value) : FColumnName(columnName), FValue(value) {}

    const QString& name() const { return FColumnName ? *FColumnName : FName; }
    bool isMissing() const { return FValue == nullptr; }
    bool isNull() const { return FValue == nullptr || FValue->isNull(); }
    DbValue value() const { return FValue ? *FValue : DbValue(); }
    // The value as its row holds it, read without a copy; NULL when missing.
    const DbValue& stored() const;

    std::optional<qint64> toInteger() const;
    std::optional<int> toInt() const;
    std::optional<double> toReal() const;
    std::optional<bool> toBool() const;
    std::optional<QString> toText() const;
    std::optional<QByteArray> toBlob() const;
    std::optional<double> toDayNumber() const;

    qint64 asInteger() const;
    int asInt() const;
    double asReal() const;
    bool asBool() const;
    QString asText() const;
    QByteArray asBlob() const;
    double asDayNumber() const;

private:
    [[noreturn]] void fail(const char* what) const;
    void requirePresent() const;

    QString FName;
    const QString* FColumnName = nullptr;
    const DbValue* FValue;
};

enum class DbMode {
    Read,      // read-only; the file must exist and is never created
    ReadWrite, // read and write an existing file; a missing file fails
    Create,    // read and write, creating the file when it is missing
};

struct DbOptions {
    // The password the connection settings carry for the city databases.
    // SQLite files have no password: the value is accepted so that every
    // caller passes its setting as before, and is not used or kept.
    QString password;
    // How long a statement waits for another process's lock before failing.
    int busyTimeoutMs = 5000;
};

class DbDataset;

// One connection to one database file. Datasets and transactions refer to it,
// so it neither copies nor moves; reopening the same object on another file is
// how the data module moves to another city. Datasets hold their rows in
// memory, so closing the connection never invalidates them.
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens `path` (closing any file open before) and checks that it is an
    // SQLite database; throws DbError otherwise and stays closed. ReadWrite and
    // Create also fail on a file that can only be read.
    void open(const QString& path, DbMode mode, const DbOptions& options = {});
    void close();
    bool isOpen() const { return FDb != nullptr; }
    bool isReadOnly() const { return FMode == DbMode::Read; }
    const QString& path() const { return FPath; }

    // Runs one statement; a text holding more than one statement is refused.
    // Returns the number of rows it changed.
    int exec(const QString& sql, const DbParams& params = {});
    // Runs a script of several statements without parameters (table creation).
    void execScript(const QString& sql);
    // The first column of the first row, NULL when there is no row.
    DbValue scalar(const QString& sql, const DbParams& params = {});
    // All rows of a statement as a dataset without a hook.
    DbDataset query(const QString& sql, const DbParams& params = {});

    bool tableExists(const QString& table);
    // The columns of a table in their order; empty when there is no such table.
    QStringList columnNames(const QString& table);
    bool hasColumn(const QString& table, const QString& column);

    qint64 lastInsertId() const;
    // The SQLite handle, for the few things this layer does not wrap.
    sqlite3* handle() const { return FDb; }

private:
    friend class DbDataset;
    friend class DbTransaction;
    sqlite3* require() const;

    sqlite3* FDb = nullptr;
    QString FPath;
    DbMode FMode = DbMode::Read;
    int FSavepoints = 0;
};

// One row of a dataset, for indexed access. Valid while its dataset is neither
// reopened nor destroyed.
class DbRow {
public:
    DbRow(const DbDataset* set, int row) : FSet(set), FRow(row) {}
    DbField field(const QString& name) const;
    DbField field(int column) const;
    int index() const { return FRow; }

private:
    const DbDataset* FSet;
    int FRow;
};

// A statement with its parameters and, once opened, every row it returned (a
// static snapshot: the record count is known and rows can be revisited). The
// after-open hook runs at the end of every successful open(); what it throws
// reaches the caller of open(), the dataset staying open.
class DbDataset {
public:
    using Hook = std::function<void(DbDataset&)>;
    // The numbers of a dataset's rows in the order they are to stand: a list
    // ordered by what SQL cannot sort cheaply (whole rows carried through its
    // sort) is fetched as it comes and put in order here.
    using Order = std::function<std::vector<int>(const DbDataset&)>;

    explicit DbDataset(DbConnection* connection = nullptr) : FConnection(connection) {}

    void setConnection(DbConnection* connection) { FConnection = connection; }
    DbConnection* connection() const { return FConnection; }
    void setSql(const QString& sql) { FSql = sql; }
    const QString& sql() const { return FSql; }
    void setParams(const DbParams& params) { FParams = params; }
    const DbParams& params() const { return FParams; }
    void setAfterOpen(Hook hook) { FAfterOpen = std::move(hook); }

    // Runs the statement (closing first), keeps its rows, goes to the first row
    // and runs the hook. On a failure the dataset stays closed and empty.
    void open();
    void open(const QString& sql, const DbParams& params = {});
    // The same, with the rows put in `order`'s order before the hook runs (and
    // on every open() that follows, until another statement is given); an
    // order that is no permutation of the rows fails the open.
    void open(const QString& sql, const DbParams& params, Order order);
    // Takes the rows `fetched` read (on another connection, another thread
    // perhaps) as if this dataset had run the statement: the statement, its
    // parameters and order become this one's, then the hook runs. `fetched`
    // is left closed; one that is not open fails the adoption.
    void adopt(DbDataset&& fetched);
    void close();
    bool isOpen() const { return FOpen; }

    int recordCount() const { return FRowCount; }
    bool isEmpty() const { return FRowCount == 0; }

    // Forward access: first(), then next() until eof().
    void first() { FCurrent = 0; }
    void next()
    {
        if (FCurrent < recordCount())
            ++FCurrent;
    }
    bool eof() const { return FCurrent >= recordCount(); }
    int recNo() const { return FCurrent; }
    // Moves to `row`; false (and eof) when it is out of range.
    bool seek(int row);

    // Indexed access; throws DbError for a row out of range.
    DbRow row(int index) const;
    // Every row's number in the order the rows lie in memory (their order as
    // fetched): a pass over many rows in this order reads the memory once
    // from start to end rather than jumping about it.
    std::vector<int> rowsAsStored() const;

    int columnCount() const { return FColumns.size(); }
    const QStringList& columnNames() const { return FColumns; }
    // The column's index ignoring letter case (the first of equal names); -1
    // when the statement did not return it.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    // Fields of the current row; at eof every column present reads as NULL.
    // A loop over many rows looks the column index up once and uses field(int).
    DbField field(const QString& name) const;
    DbField field(int column) const;

private:
    friend class DbConnection;
    friend class DbRow;
    const DbValue* valueAt(int row, int column) const;
    void fetch(DbConnection& connection, const QString& sql, const DbParams& params);
    void putInOrder(std::vector<int> order);
    // Open from now on, at its first row, the hook run.
    void opened();

    DbConnection* FConnection;
    QString FSql;
    DbParams FParams;
    Order FOrder;
    Hook FAfterOpen;
    bool FOpen = false;
    QStringList FColumns;
    QHash<QString, int> FColumnIndex; // folded name -> first column
    // The rows as fetched, columnCount() values each, in blocks of
    // RowsPerBlock rows: a long list grows block by block, never moving the
    // rows read before.
    static constexpr std::size_t RowsPerBlock = 4096;
    std::vector<std::vector<DbValue>> FBlocks;
    std::vector<int> FRowOrder;   // where each row stands in FBlocks; empty as fetched
    int FRowCount = 0;
    int FCurrent = 0;
};

// A transaction for the life of the object: commit() makes its changes stay,
// leaving the scope without commit() (an exception included) rolls them back.
// Inside another transaction of the same connection it becomes a savepoint.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void commit();
    void rollback();

private:
    void finish(bool keep);

    DbConnection& FConnection;
    QString FSavepoint; // empty for the outermost transaction
    bool FActive = true;
};

} // namespace platform

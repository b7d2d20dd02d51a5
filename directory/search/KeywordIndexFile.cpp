#include "directory/search/KeywordIndexFile.h"

#include "platform/DbText.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QScopeGuard>
#include <QSet>
#include <QtEndian>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Raised whenever the table, the way its texts are folded or what an index
// stands for changes: an index of an older layout then counts as another
// version. 2: an index stands for its version of info.db checked whole.
constexpr int Layout = 2;

// Trigrams of one word the index is asked for: fewer only let more
// organisations through to the statement.
constexpr qsizetype TrigramsPerWord = 2;

// Organisations read from info.db at a time, and rows of one INSERT.
constexpr int BatchSize = 2000;
constexpr int InsertRows = 100;

// Every text of an organisation as the keyword search's statement joins it,
// each folded as LIKE compares it; several texts of one kind (rubrics,
// addresses, telephones) stand on lines of their own.
const QString OrganisationTexts = QStringLiteral(
    "SELECT Main.Id,"
    " group_concat(like_fold(Main.MEMO), char(10)),"
    " group_concat(like_fold(Main.Title), char(10)),"
    " (SELECT group_concat(like_fold(Topics.Name), char(10)) FROM Jumps"
    "  JOIN Topics ON Topics.id = Jumps.Id_Topic WHERE Main.Id = Jumps.Id_Main),"
    " (SELECT group_concat(like_fold(Streets.Name), char(10)) FROM Adr"
    "  JOIN Streets ON Streets.id = Adr.Id_Street WHERE Main.Id = Adr.Id_Main),"
    " (SELECT group_concat(like_fold(Adr.Number), char(10)) FROM Adr WHERE Main.Id = Adr.Id_Main),"
    " (SELECT group_concat(like_fold(Phones.Phone), char(10)) FROM Adr"
    "  JOIN Phones ON Adr.Id = Phones.Id_Adr WHERE Main.Id = Adr.Id_Main)"
    " FROM Main WHERE %1 GROUP BY Main.Id ORDER BY Main.Id LIMIT %2");

int stopRequested(void* token)
{
    return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0;
}

// A long statement of a connection ends with SQLITE_INTERRUPT once a stop is
// asked for.
void stopWith(platform::DbConnection& db, std::stop_token& stop)
{
    sqlite3_progress_handler(db.handle(), 10000, stopRequested, &stop);
}

class StopRequested {};

QString insertStatement(int rows)
{
    QString sql = QStringLiteral("INSERT INTO keywords (rowid, memo, title, topics, streets, numbers, phones) VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?)");
    return sql;
}

void insertRows(platform::DbConnection& index, const platform::DbDataset& set, int first, int count)
{
    platform::DbParams params;
    for (int r = first; r < first + count; ++r) {
        const platform::DbRow row = set.row(r);
        const platform::DbValue id = row.field(0).value();
        // The statement compares Main.Id with the ids it is given: only
        // integer ids are found the same way through the index.
        if (id.type() != platform::DbValue::Type::Integer)
            throw platform::DbError(0, QStringLiteral("an organisation id that is no integer"));
        params.add(id);
        for (int c = 1; c <= 6; ++c)
            params.add(row.field(c).value());
    }
    index.exec(insertStatement(count), params);
}

// Reads every organisation of `info` into `index`, a batch at a time.
void fillIndex(platform::DbConnection& info, platform::DbConnection& index, const std::stop_token& stop)
{
    index.execScript(QStringLiteral("CREATE VIRTUAL TABLE keywords USING fts5(memo, title, topics, streets, numbers,"
                                    " phones, content='', columnsize=0, detail=none,"
                                    " tokenize='trigram case_sensitive 1');"
                                    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"));
    std::optional<qint64> last;
    for (;;) {
        if (stop.stop_requested())
            throw StopRequested();
        platform::DbParams params;
        if (last)
            params.add(*last);
        const platform::DbDataset set =
            info.query(OrganisationTexts.arg(last ? QStringLiteral("Main.Id > ?") : QStringLiteral("Main.Id IS NOT NULL"))
                           .arg(BatchSize),
                       params);
        for (int first = 0; first < set.recordCount(); first += InsertRows)
            insertRows(index, set, first, std::min(InsertRows, set.recordCount() - first));
        if (set.recordCount() < BatchSize)
            break;
        last = set.row(set.recordCount() - 1).field(0).toInteger();
        if (!last)
            break;
    }
    // One b-tree in place of the segments of every batch: faster to ask.
    index.exec(QStringLiteral("INSERT INTO keywords (keywords) VALUES ('optimize')"));
    // The organisations of each trigram, so that a search picks the rarest.
    index.execScript(QStringLiteral("CREATE VIRTUAL TABLE temp.vocabulary USING fts5vocab(main, keywords, row);"
                                    "CREATE TABLE trigrams (t TEXT PRIMARY KEY, docs INTEGER NOT NULL) WITHOUT ROWID;"
                                    "INSERT INTO trigrams SELECT term, doc FROM temp.vocabulary;"
                                    "DROP TABLE temp.vocabulary;"));
}

std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void removeBuilding(const QString& building)
{
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
}

// A lock is written the moment it is made: one that names no process (empty
// or garbage, as a power cut right after making it leaves it) and is older
// than that moment can be held by nobody. A copy that still runs keeps its
// lock file locked, so that even then it is not taken away from it.
constexpr qint64 LockWritingMs = 5000;

bool takeLock(QLockFile& lock, const QString& path)
{
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host, application;
    if (lock.getLockInfo(&pid, &host, &application))
        return false;
    const QDateTime made = QFileInfo(path).lastModified();
    if (!made.isValid() || std::abs(made.msecsTo(QDateTime::currentDateTime())) < LockWritingMs)
        return false;
    qCInfo(lcDirectory) << "the unreadable lock" << path << "is taken as stale";
    return lock.removeStaleLockFile() && lock.tryLock(0);
}

} // namespace

QString TKeywordIndexVersion::Text() const
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
        .arg(Layout)
        .arg(Size)
        .arg(Modified)
        .arg(ChangeCounter)
        .arg(Inode)
        .arg(StatusChanged)
        .arg(DataDate);
}

std::optional<TKeywordIndexVersion> KeywordIndexVersionOf(const QString& infoDb, const QString& dataDate)
{
    const QFileInfo info(infoDb);
    if (!info.isFile())
        return std::nullopt;
    struct stat status {};
    if (::stat(QFile::encodeName(infoDb).constData(), &status) != 0)
        return std::nullopt;
    // The file change counter: four bytes, big-endian, at offset 24 of the header.
    const std::optional<QByteArray> header = platform::readRegularFile(infoDb, 28);
    if (!header || header->size() < 28)
        return std::nullopt;
    const quint32 counter = qFromBigEndian<quint32>(header->constData() + 24);
    return TKeywordIndexVersion{info.size(),
                                info.lastModified().toMSecsSinceEpoch(),
                                counter,
                                static_cast<quint64>(status.st_ino),
                                qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec,
                                dataDate};
}

QString KeywordIndexFileName(const QString& cacheFolder, const QString& cityFolder)
{
    const QString canonical = QFileInfo(cityFolder).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((canonical.isEmpty() ? cityFolder : canonical).toUtf8(),
                                                     QCryptographicHash::Sha256);
    return QDir(cacheFolder).filePath(QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".db"));
}

std::vector<QStringList> KeywordTrigrams(const QStringList& words)
{
    std::vector<QStringList> out;
    for (const QString& word : words) {
        QStringList trigrams;
        // A pasted text of thousands of letters: each trigram looked up once.
        QSet<QStringView> seen;
        const QStringList runs = platform::likeLiteralRuns(u'%' + word + u'%');
        for (const QString& run : runs) {
            // A trigram is three characters: runs with surrogates or NUL are
            // left out rather than counted in code units.
            if (std::any_of(run.begin(), run.end(), [](QChar c) { return c.isSurrogate() || c.isNull(); }))
                continue;
            for (qsizetype i = 0; i + 3 <= run.size(); ++i)
                if (const QStringView t = QStringView(run).mid(i, 3); !seen.contains(t)) {
                    seen.insert(t);
                    trigrams += t.toString();
                }
        }
        if (!trigrams.isEmpty())
            out.push_back(std::move(trigrams));
    }
    return out;
}

QString KeywordMatchExpression(const QStringList& trigrams)
{
    QStringList quoted;
    for (const QString& t : trigrams)
        quoted += u'"' + QString(t).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(QStringLiteral(" AND "));
}

TKeywordBuild BuildKeywordIndexFile(const QString& infoDb, const QString& file, const TKeywordIndexVersion& version,
                                    std::stop_token stop, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return TKeywordBuild::Failed;
    };
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(QStringLiteral("cannot make the folder of %1").arg(file));
    // The lock tells another copy of the program that builds the same index;
    // one whose process has ended leaves a lock that counts for nothing.
    const QString lockFile = file + QStringLiteral(".lock");
    QLockFile lock(lockFile);
    lock.setStaleLockTime(0);
    if (!takeLock(lock, lockFile))
        return lock.error() == QLockFile::LockFailedError ? TKeywordBuild::Busy
                                                          : fail(QStringLiteral("cannot lock %1").arg(file));
    const QString building = file + QStringLiteral(".building");
    removeBuilding(building);
    auto cleanUp = qScopeGuard([&building] { removeBuilding(building); });
    if (KeywordIndexVersionOf(infoDb, version.DataDate) != version)
        return fail(QStringLiteral("%1 is not the file the city opened").arg(infoDb));
    try {
        platform::DbConnection info;
        info.open(infoDb, platform::DbMode::Read);
        stopWith(info, stop);
        {
            platform::DbConnection index;
            index.open(building, platform::DbMode::Create);
            stopWith(index, stop);
            // A half-written file is thrown away, never read: no journal; the
            // commit still reaches the disk before the file is renamed.
            index.scalar(QStringLiteral("PRAGMA journal_mode = OFF"));
            index.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            platform::DbTransaction transaction(index);
            fillIndex(info, index, stop);
            index.exec(QStringLiteral("INSERT INTO meta (key, value) VALUES ('version', ?)"), {version.Text()});
            transaction.commit();
        }
    } catch (const StopRequested&) {
        return TKeywordBuild::Stopped;
    } catch (const platform::DbError& e) {
        if (stop.stop_requested())
            return TKeywordBuild::Stopped;
        return fail(e.message());
    }
    // Data replaced while they were read make an index of neither state.
    if (KeywordIndexVersionOf(infoDb, version.DataDate) != version)
        return fail(QStringLiteral("%1 changed while it was indexed").arg(infoDb));
    std::error_code renamed;
    std::filesystem::rename(nativePath(building), nativePath(file), renamed);
    if (renamed)
        return fail(QStringLiteral("cannot rename %1: %2").arg(building, QString::fromStdString(renamed.message())));
    cleanUp.dismiss();
    return TKeywordBuild::Built;
}

bool TKeywordIndexFile::Open(const QString& file, const TKeywordIndexVersion& version)
{
    FDb.close();
    FFile = file;
    FVersion = version;
    if (!QFileInfo(file).isFile())
        return false;
    try {
        FDb.open(file, platform::DbMode::Read);
        const platform::DbValue stored =
            FDb.scalar(QStringLiteral("SELECT value FROM meta WHERE key = 'version'"));
        if (stored == platform::DbValue(version.Text()) && FDb.tableExists(QStringLiteral("keywords")) &&
            FDb.tableExists(QStringLiteral("trigrams")))
            return true;
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the keyword index" << file << "cannot be read --" << e.what();
    }
    FDb.close();
    return false;
}

std::optional<std::vector<qint64>> TKeywordIndexFile::Candidates(const QStringList& words)
{
    const std::vector<QStringList> perWord = KeywordTrigrams(words);
    if (perWord.empty() || !FDb.isOpen())
        return std::nullopt;
    // How many organisations hold each trigram; one held by none is missing.
    QJsonArray asked;
    for (const QStringList& trigrams : perWord)
        for (const QString& t : trigrams)
            asked.append(t);
    const platform::DbDataset counted = FDb.query(
        QStringLiteral("SELECT t, docs FROM trigrams WHERE t IN (SELECT value FROM json_each(?))"),
        {QString::fromUtf8(QJsonDocument(asked).toJson(QJsonDocument::Compact))});
    QHash<QString, qint64> docs;
    for (int r = 0; r < counted.recordCount(); ++r)
        docs.insert(counted.row(r).field(0).asText(), counted.row(r).field(1).asInteger());
    // The rarest trigrams of every word narrow nearly as far as all of them,
    // and an AND of short lists is quick to read.
    QStringList chosen;
    QSet<QString> seen;
    for (QStringList trigrams : perWord) {
        std::stable_sort(trigrams.begin(), trigrams.end(),
                         [&docs](const QString& a, const QString& b) { return docs.value(a) < docs.value(b); });
        for (const QString& t : trigrams.mid(0, TrigramsPerWord))
            if (!seen.contains(t)) {
                seen.insert(t);
                chosen += t;
            }
    }
    const platform::DbDataset set = FDb.query(QStringLiteral("SELECT rowid FROM keywords WHERE keywords MATCH ?"),
                                              {KeywordMatchExpression(chosen)});
    std::vector<qint64> ids;
    ids.reserve(static_cast<std::size_t>(set.recordCount()));
    for (int r = 0; r < set.recordCount(); ++r)
        ids.push_back(set.row(r).field(0).asInteger());
    return ids;
}

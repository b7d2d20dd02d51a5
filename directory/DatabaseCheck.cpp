/*
 * Checks SQLite database files on worker threads and remembers, per file and version, whether each
 * was found whole or damaged. CheckDatabaseFile opens a file read-only in one read transaction,
 * counts its tables and runs quick_check; while the state is whole it may run a callback, such as
 * CopyDatabase, which writes a backup copy beside a target and renames it into place.
 * TDatabaseChecks runs each check as a jthread job. The job hands its result through a shared
 * TDbCheckHandoff and queues finish() on FReceiver's thread, and finish() files the version under
 * FWhole or FDamaged. Verdict waits for a running or newly started job and retries a file that
 * changed during its check. Whole versions can also be kept across runs in a record file, which is
 * read lazily.
 */
#include "directory/DatabaseCheck.h"

#include "directory/DatabaseFailure.h"
#include "platform/Db.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// A file changed while it was checked every time is given up on after this
// many checks.
constexpr int ChecksOfAChangingFile = 3;

// The canonical path resolves symbolic links and relative parts, so two spellings of one file
// share a key. It is empty for a file that does not exist, and then the absolute path is used.
QString keyOf(const QString& file)
{
    const QFileInfo info(file);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// Only Whole and Damaged carry the elapsed time; a Stopped check is not logged.
void LogDatabaseCheck(const QString& file, const TDbCheckResult& check, qint64 ms)
{
    switch (check.Outcome) {
    case TDbCheck::Whole:
        qCInfo(lcDirectory) << file << "checked in" << ms << "ms: whole";
        break;
    case TDbCheck::Damaged:
        qCWarning(lcDirectory) << file << "checked in" << ms << "ms: damaged --" << check.Detail;
        break;
    case TDbCheck::Failed:
        qCWarning(lcDirectory) << file << "could not be checked --" << check.Detail;
        break;
    case TDbCheck::Stopped:
        break;
    }
}

namespace {

// SQLite may leave a "-journal" rollback file beside a database it wrote, so both are removed.
void removeWithJournal(const QString& file)
{
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

} // namespace

// The version is compared before opening. A file already different from the version asked about
// fails as changed, which lets Verdict check it again under its new version.
TDbCheckResult CheckDatabaseFile(const QString& file, const TKeywordIndexVersion& version, std::stop_token stop,
                                 const std::function<void(platform::DbConnection&)>& whileWhole)
{
    const auto changed = [&] { return KeywordIndexVersionOf(file, version.DataDate) != version; };
    if (changed())
        return {TDbCheck::Failed, 0, true, QStringLiteral("%1 is not the version asked about").arg(file)};
    TDbCheckResult result;
    try {
        platform::DbConnection db;
        db.open(file, platform::DbMode::Read);
        // The check of the pages runs as one step of the statement, which a
        // progress handler would not reach before the end.
        const std::stop_callback interrupt(stop, [&db] { sqlite3_interrupt(db.handle()); });
        // One read: what runs after the check reads the state it found whole.
        db.execScript(QStringLiteral("BEGIN"));
        // A database file with no table at all is treated as damaged with SQLITE_CORRUPT.
        const platform::DbValue tables =
            db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
        if (tables == platform::DbValue(0)) {
            result = {TDbCheck::Damaged, SQLITE_CORRUPT, false, QStringLiteral("the file holds no table")};
        } else {
            // The first damage found is enough: the file counts as damaged.
            const platform::DbValue first = db.scalar(QStringLiteral("PRAGMA quick_check(1)"));
            // With the limit 1, quick_check returns at most one row: "ok" when nothing was found,
            // otherwise the first problem, which becomes the detail. A non-text answer gets a
            // fixed detail.
            const auto* words = std::get_if<QString>(&first.data());
            if (words && *words == QLatin1String("ok"))
                result = {TDbCheck::Whole, 0, false, {}};
            else
                result = {TDbCheck::Damaged, SQLITE_CORRUPT, false,
                          words ? *words : QStringLiteral("quick_check gave no answer")};
        }
        // A stop asked for before the statement ran did not interrupt it.
        if (stop.stop_requested())
            return {TDbCheck::Stopped, 0, false, {}};
        // whileWhole runs inside the same BEGIN, so it sees exactly the state just found whole. If
        // it throws a DbError, the catch below turns the whole result into Damaged or Failed, so
        // Whole also means the callback succeeded.
        if (result.Outcome == TDbCheck::Whole && whileWhole)
            whileWhole(db);
        db.execScript(QStringLiteral("COMMIT"));
    } catch (const platform::DbError& e) {
        // The stop callback's sqlite3_interrupt surfaces as a DbError here, so a requested stop is
        // reported as Stopped rather than as a failure.
        if (stop.stop_requested())
            return {TDbCheck::Stopped, 0, false, {}};
        // Damage errors are normalised to SQLITE_CORRUPT; any other error keeps its own code and
        // counts as Failed, not Damaged.
        const bool damaged = e.damaged();
        return {damaged ? TDbCheck::Damaged : TDbCheck::Failed, damaged ? SQLITE_CORRUPT : e.code(), false,
                e.message()};
    }
    // Data replaced while they were checked are neither state checked.
    if (result.Outcome == TDbCheck::Whole && changed())
        return {TDbCheck::Failed, 0, true, QStringLiteral("%1 changed while it was checked").arg(file)};
    return result;
}

// The copy is built under a unique name beside the target and then renamed over it, so the target
// stays either the old file or a complete new copy.
void CopyDatabase(platform::DbConnection& source, const QString& target)
{
    QString building;
    {
        // Only the unique name is wanted: SQLite opens the file by its name.
        QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
        // QTemporaryFile only reserves a unique name. It is closed at the end of this block with
        // auto-removal off, so the empty file stays for SQLite to open by name.
        if (!temp.open())
            throw platform::DbError(SQLITE_CANTOPEN, QStringLiteral("cannot make a file beside %1").arg(target));
        temp.setAutoRemove(false);
        building = temp.fileName();
    }
    try {
        platform::DbConnection copy;
        copy.open(building, platform::DbMode::ReadWrite);
        // The backup copies the source's "main" database into the copy's "main". A null result
        // carries its error on the destination handle.
        sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
        if (!backup)
            throw platform::DbError(sqlite3_extended_errcode(copy.handle()),
                                    QString::fromUtf8(sqlite3_errmsg(copy.handle())));
        // A step of -1 copies every page in one call. finish is called even after a failed step so
        // that the backup object is released; a failure of either throws.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK)
            throw platform::DbError(stepped != SQLITE_DONE ? stepped : finished,
                                    QStringLiteral("the copy of %1 was not written").arg(source.path()));
        // The copy is closed before the rename, so no connection still holds the file being moved.
        copy.close();
        // rename() replaces the copy before it in one step.
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) != 0)
            throw platform::DbError(SQLITE_CANTOPEN, QStringLiteral("cannot put the copy in place as %1").arg(target));
    } catch (const platform::DbError&) {
        // Any failure, including the rename, removes the partial copy and its journal before
        // rethrowing.
        removeWithJournal(building);
        throw;
    }
}

// Damaged always maps to SQLITE_CORRUPT, Unchecked keeps the code of the failed check, and Stopped
// maps to SQLITE_INTERRUPT. Whole falls through to code 0.
platform::DbError TDbVerdict::Error(const QString& fileName) const
{
    switch (Verdict) {
    case Kind::Damaged:
        return platform::DbError(SQLITE_CORRUPT, QStringLiteral("%1 is damaged: %2").arg(fileName, Detail));
    case Kind::Unchecked:
        return platform::DbError(Code, QStringLiteral("%1 could not be checked: %2").arg(fileName, Detail));
    case Kind::Stopped:
        return platform::DbError(SQLITE_INTERRUPT, QStringLiteral("the program is ending"));
    case Kind::Whole:
        break;
    }
    return platform::DbError(0, QStringLiteral("%1 is whole").arg(fileName));
}

// The user-facing text is DatabaseFailureText applied to the same error.
QString TDbVerdict::Words(const QString& fileName) const { return DatabaseFailureText(Error(fileName), fileName); }

// Whole maps to the default verdict, the same value Verdict returns for a version known whole.
TDbVerdict TDbVerdict::Of(const TDbCheckResult& check)
{
    switch (check.Outcome) {
    case TDbCheck::Whole:
        return {};
    case TDbCheck::Damaged:
        return {Kind::Damaged, SQLITE_CORRUPT, check.Detail};
    case TDbCheck::Failed:
        return {Kind::Unchecked, check.Code, check.Detail};
    case TDbCheck::Stopped:
        break;
    }
    return {Kind::Stopped, 0, {}};
}

TDatabaseChecks::TDatabaseChecks() = default;

// Stop is requested on every job first, so all checks are interrupted together. Clearing then
// destroys each jthread, which joins its thread.
TDatabaseChecks::~TDatabaseChecks()
{
    for (const auto& job : FJobs)
        job->Thread.request_stop();
    FJobs.clear();
}

// A new record file is read again on the next readRecord. Verdicts already in memory are kept.
void TDatabaseChecks::SetRecordFile(const QString& file)
{
    if (file == FRecordFile)
        return;
    FRecordFile = file;
    FRecordRead = false;
}

// A file that yields no version is ignored. Unless request.Always is set, a version already filed
// as whole or damaged, or one already being checked, starts nothing.
void TDatabaseChecks::Start(const QString& file, const TDbCheckRequest& request)
{
    const auto version = KeywordIndexVersionOf(file, {});
    if (!version)
        return;
    const QString key = keyOf(file);
    const QString text = version->Text();
    readRecord();
    if (!request.Always && (FWhole.value(key) == text || FDamaged.value(key) == text))
        return;
    if (!request.Always && runningJob(key, text))
        return;
    startJob(file, *version, request);
}

// The thread captures copies of the file, version, CopyTo and the shared handoff, and finds its
// job again only by id. A job already removed is therefore ignored when the queued finish arrives.
TDatabaseChecks::TJob* TDatabaseChecks::startJob(const QString& file, const TKeywordIndexVersion& version,
                                                 const TDbCheckRequest& request)
{
    auto job = std::make_unique<TJob>();
    job->Id = ++FLastJob;
    job->Key = keyOf(file);
    job->Version = version.Text();
    job->Record = request.Record;
    TJob* started = job.get();
    job->Thread = std::jthread([this, id = job->Id, file, version, copyTo = request.CopyTo,
                                done = job->Done](std::stop_token stop) {
        QElapsedTimer clock;
        clock.start();
        std::function<void(platform::DbConnection&)> copy;
        if (!copyTo.isEmpty())
            copy = [&copyTo](platform::DbConnection& db) { CopyDatabase(db, copyTo); };
        const TDbCheckResult result = CheckDatabaseFile(file, version, stop, copy);
        LogDatabaseCheck(file, result, clock.elapsed());
        // The copy runs only when the file is whole, and a failing copy changes the outcome, so
        // this line is logged only after a successful copy.
        if (result.Outcome == TDbCheck::Whole && copy)
            qCInfo(lcDirectory) << "the whole" << file << "was copied to" << copyTo;
        // The handoff is set before finish is queued, so a Verdict blocked in wait() gets the
        // result without the event loop.
        done->set(result);
        QMetaObject::invokeMethod(&FReceiver, [this, id, result] { finish(id, result); },
                                  Qt::QueuedConnection);
    });
    FJobs.push_back(std::move(job));
    return started;
}

TDatabaseChecks::TJob* TDatabaseChecks::runningJob(const QString& key, const QString& version) const
{
    const auto it = std::find_if(FJobs.begin(), FJobs.end(),
                                 [&](const auto& job) { return job->Key == key && job->Version == version; });
    return it == FJobs.end() ? nullptr : it->get();
}

// finish can arrive twice for one job: directly from Verdict and later from the queued call. The
// second finds no job with that id and returns. Failed and Stopped results file nothing.
void TDatabaseChecks::finish(quint64 id, const TDbCheckResult& result)
{
    const auto it = std::find_if(FJobs.begin(), FJobs.end(), [id](const auto& j) { return j->Id == id; });
    if (it == FJobs.end())
        return;
    TJob* job = it->get();
    if (result.Outcome == TDbCheck::Whole) {
        FWhole.insert(job->Key, job->Version);
        if (FDamaged.value(job->Key) == job->Version)
            FDamaged.remove(job->Key);
        if (job->Record)
            writeRecord(job->Key, job->Version);
    } else if (result.Outcome == TDbCheck::Damaged) {
        FDamaged.insert(job->Key, job->Version);
    }
    // The thread has already set its result, so the join only waits for it to return after queuing
    // finish.
    if (job->Thread.joinable())
        job->Thread.join();
    FJobs.erase(it);
}

// Each pass reads the file's current version; only a check that failed because the file changed
// leads to another pass.
TDbVerdict TDatabaseChecks::Verdict(const QString& file, const TDbCheckRequest& request)
{
    const QString key = keyOf(file);
    readRecord();
    for (int check = 0; check < ChecksOfAChangingFile; ++check) {
        const auto version = KeywordIndexVersionOf(file, {});
        if (!version) {
            // A file too short for a database header is no database.
            if (platform::isRegularFile(file))
                return {TDbVerdict::Kind::Damaged, SQLITE_CORRUPT, QStringLiteral("shorter than a database header")};
            return {TDbVerdict::Kind::Unchecked, SQLITE_CANTOPEN, QStringLiteral("%1 cannot be read").arg(file)};
        }
        const QString text = version->Text();
        // A check of this opening runs even when the version was found whole before.
        TJob* job = runningJob(key, text);
        if (!job && FDamaged.value(key) == text)
            return {TDbVerdict::Kind::Damaged, SQLITE_CORRUPT, QStringLiteral("found damaged before")};
        if (!job && FWhole.value(key) == text)
            return {};
        if (!job)
            job = startJob(file, *version, request);
        // The job goes with finish(): its handoff is kept for the wait.
        const quint64 id = job->Id;
        const std::shared_ptr<TDbCheckHandoff> done = job->Done;
        QElapsedTimer waited;
        waited.start();
        const std::optional<TDbCheckResult> result = done->wait();
        if (!result)
            return {TDbVerdict::Kind::Stopped, 0, {}};
        if (waited.elapsed() > 0)
            qCInfo(lcDirectory) << "waited" << waited.elapsed() << "ms for the check of" << file;
        // Calling finish here files the verdict at once; the queued call that follows finds
        // nothing left to do.
        finish(id, *result);
        // For example, if the file is replaced mid-check, the first pass fails as changed and the
        // second checks the new version. After ChecksOfAChangingFile passes, three in all, it
        // gives up as Unchecked.
        if (result->Outcome != TDbCheck::Failed || !result->Changed)
            return TDbVerdict::Of(*result);
    }
    return {TDbVerdict::Kind::Unchecked, 0, QStringLiteral("%1 changed while it was checked, every time").arg(file)};
}

// Only damage counts. The file's current version is marked damaged and loses any whole mark of
// that same version; a file with no version is left alone.
void TDatabaseChecks::NoteFailure(const QString& file, const platform::DbError& e)
{
    if (!e.damaged())
        return;
    if (const auto version = KeywordIndexVersionOf(file, {})) {
        const QString key = keyOf(file);
        FDamaged.insert(key, version->Text());
        if (FWhole.value(key) == version->Text())
            FWhole.remove(key);
    }
}

// This runs at most once per record file. Each line is "version<TAB>key", and lines with no tab or
// with an empty version are skipped. The read is capped at 1 << 20 bytes. Keys already in FWhole
// are left as they are, so what this run found wins over the record.
void TDatabaseChecks::readRecord()
{
    if (FRecordRead)
        return;
    FRecordRead = true;
    if (FRecordFile.isEmpty())
        return;
    // The record is the user's cache: a line that does not read counts for nothing.
    const std::optional<QByteArray> bytes = platform::readRegularFile(FRecordFile, 1 << 20);
    if (!bytes)
        return;
    for (const QByteArray& line : bytes->split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString key = QString::fromUtf8(line.mid(tab + 1));
        if (!FWhole.contains(key))
            FWhole.insert(key, QString::fromUtf8(line.left(tab)));
    }
}

// Only whole versions with Record set reach this point. The current lines are merged in and this
// key's line is replaced, then everything is written through QSaveFile so the old record stays if
// the write fails. A failure is only logged.
void TDatabaseChecks::writeRecord(const QString& key, const QString& version)
{
    if (FRecordFile.isEmpty())
        return;
    // Another copy of the program may have written its own lines meanwhile.
    QHash<QString, QString> lines;
    if (const std::optional<QByteArray> bytes = platform::readRegularFile(FRecordFile, 1 << 20))
        for (const QByteArray& line : bytes->split('\n'))
            if (const qsizetype tab = line.indexOf('\t'); tab > 0)
                lines.insert(QString::fromUtf8(line.mid(tab + 1)), QString::fromUtf8(line.left(tab)));
    lines.insert(key, version);
    QByteArray out;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        out += it.value().toUtf8() + '\t' + it.key().toUtf8() + '\n';
    QDir().mkpath(QFileInfo(FRecordFile).absolutePath());
    QSaveFile save(FRecordFile);
    if (!save.open(QIODevice::WriteOnly) || save.write(out) != out.size() || !save.commit())
        qCWarning(lcDirectory) << "the record of checked databases cannot be written:" << FRecordFile;
}

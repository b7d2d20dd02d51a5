#pragma once
// Whether one of a city's database files is whole. A page whose cells a torn
// write or a bad sector zeroed reads as valid rows to SQLite, and a look-up
// by id passes a page it cannot read without a word: lists read from such a
// file come out short, or empty, and say nothing. SQLite's own check of every
// page and its cells (quick_check) finds such damage. It reads the whole file,
// so it runs on a thread of its own, once for each version of the file, and a
// list waits for its verdict before it reads: the window keeps painting,
// closing and ending on SIGTERM meanwhile, but takes no input until then.
#include "directory/search/KeywordIndexFile.h"
#include "platform/OffThread.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform {
class DbConnection;
class DbError;
} // namespace platform

enum class TDbCheck {
    Whole,
    Damaged, // what SQLite found wrong is in the detail
    Failed,  // not checked: the file changed meanwhile or could not be read
    Stopped, // asked to stop
};

struct TDbCheckResult {
    TDbCheck Outcome = TDbCheck::Failed;
    int Code = 0;         // SQLite's result code of a file that could not be read
    bool Changed = false; // Failed because the file is no longer the version asked about
    QString Detail;       // SQLite's words, for the log
};

// Whether `file` at `version` is whole. A file that is empty, shorter than a
// database header or holds no table is damaged: the program never makes one
// and every city database holds tables. `whileWhole`, when given, runs on the
// checking connection before its read ends, so that it reads the very state
// found whole (it may throw platform::DbError, which fails the check). Opens a
// connection of its own; `stop` ends it early.
TDbCheckResult CheckDatabaseFile(const QString& file, const TKeywordIndexVersion& version, std::stop_token stop,
                                 const std::function<void(platform::DbConnection&)>& whileWhole = {});

// How a check ended, to the log (mirvtl.directory); a stop is not told.
void LogDatabaseCheck(const QString& file, const TDbCheckResult& check, qint64 ms);

// Writes the database of `source` into `target` through SQLite's backup, under
// another name beside it first, renamed into place once complete: the copy
// before it stays until a whole one replaces it. Throws platform::DbError.
void CopyDatabase(platform::DbConnection& source, const QString& target);

// A check's result handed from its thread to the GUI thread, which waits for
// it painting, closing and ending on SIGTERM but leaving the user's input for
// later (platform::Handoff::wait).
using TDbCheckHandoff = platform::Handoff<TDbCheckResult>;

// What the readers of a file are told: whether they may read it, and if not,
// what the user reads about it.
struct TDbVerdict {
    enum class Kind {
        Whole,
        Damaged,
        Unchecked, // could not be checked: no list is read from it either
        Stopped,   // the program is ending: nothing to tell
    };
    Kind Verdict = Kind::Whole;
    int Code = 0; // SQLite's result code of a file that could not be checked
    QString Detail;

    bool Whole() const { return Verdict == Kind::Whole; }
    // The error a reader refused by the verdict reports: damage for a damaged
    // file, what kept it from being checked for one that was not.
    platform::DbError Error(const QString& fileName) const;
    // The end of a message for the user ("Афиша не читается: " + this).
    QString Words(const QString& fileName) const;

    static TDbVerdict Of(const TDbCheckResult& check);
};

// How a file is checked.
struct TDbCheckRequest {
    // Checked anew even when this version has a verdict: a file of the
    // user's, checked whenever its city opens.
    bool Always = false;
    // A version found whole goes into the record; the user's own file
    // changes with every write and is kept out of it.
    bool Record = true;
    // Once found whole, a copy of it is written here (CopyDatabase).
    QString CopyTo;
};

// The verdicts on the database files of the open cities for the running
// program: each version of a file (TKeywordIndexVersion) is checked once, in
// the background; a version found whole is remembered in a record of the
// user's cache so that the next start does not check it again. info.db has
// its check with its keyword index, which stands for that record.
class TDatabaseChecks {
public:
    TDatabaseChecks();
    // A check that still runs is stopped and waited for.
    ~TDatabaseChecks();
    TDatabaseChecks(const TDatabaseChecks&) = delete;
    TDatabaseChecks& operator=(const TDatabaseChecks&) = delete;

    // The file the versions found whole are kept in; empty: this run only.
    void SetRecordFile(const QString& file);

    // Starts checking `file` as it is now, unless a verdict on this version
    // is known (Always excepted) or its check runs already.
    void Start(const QString& file, const TDbCheckRequest& request = {});
    // The verdict on `file` as it is now: the check of this version that
    // runs, waited for (TDbCheckHandoff::wait), else the one known, else a
    // check started now (as `request` says) and waited for. A file changed
    // while it was checked is checked again.
    TDbVerdict Verdict(const QString& file, const TDbCheckRequest& request = {});
    // SQLite reported damage in `file` while it was read: its version
    // counts as damaged. Other failures are not the file's.
    void NoteFailure(const QString& file, const platform::DbError& e);

private:
    struct TJob {
        quint64 Id = 0;
        QString Key;
        QString Version;
        bool Record = true; // a version found whole goes into the record
        std::shared_ptr<TDbCheckHandoff> Done = std::make_shared<TDbCheckHandoff>();
        std::jthread Thread;
    };
    TJob* startJob(const QString& file, const TKeywordIndexVersion& version, const TDbCheckRequest& request);
    TJob* runningJob(const QString& key, const QString& version) const;
    // The verdict of a job taken in (once), the job let go.
    void finish(quint64 id, const TDbCheckResult& result);
    void readRecord();
    void writeRecord(const QString& key, const QString& version);

    QHash<QString, QString> FWhole;   // file → the version found whole
    QHash<QString, QString> FDamaged; // file → the version found damaged
    QString FRecordFile;
    bool FRecordRead = false;
    quint64 FLastJob = 0;
    // Lives on the GUI thread: each job's end is queued to it.
    QObject FReceiver;
    // Last: stopped and joined before anything they refer to goes.
    std::vector<std::unique_ptr<TJob>> FJobs;
};

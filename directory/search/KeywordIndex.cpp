/*
 * Keeps a city's keyword index. Start opens the cached index when its stored version matches;
 * otherwise it runs the check of info.db and then the build on a jthread. The check result goes to
 * Check callers through a shared handoff, and the build's end is queued to the GUI thread, where
 * finishBuild joins the thread and opens the new file.
 */
#include "directory/search/KeywordIndex.h"

#include "platform/Log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>

#include <sqlite3.h>

TKeywordIndex::TKeywordIndex(QString infoDb, QString file, TKeywordIndexVersion version)
    : FInfoDb(std::move(infoDb)), FFile(std::move(file)), FVersion(std::move(version))
{
}

TKeywordIndex::~TKeywordIndex()
{
    // The stop token makes the thread's statements end, so the join does not wait for the whole
    // build.
    if (FBuild.joinable()) {
        FBuild.request_stop();
        FBuild.join();
    }
}

void TKeywordIndex::Start()
{
    // A second Start while a build runs does nothing.
    if (FBuilding)
        return;
    // Each Start gets a fresh handoff, so Check waits for this run.
    FCheck = std::make_shared<TDbCheckHandoff>();
    if (!FFile.isEmpty() && FIndex.Open(FFile, FVersion)) {
        FCheck->set({TDbCheck::Whole, 0, false, {}});
        return;
    }
    FBuilding = true;
    // The thread works on copies of the paths and version; it uses `this` only inside the lambda
    // that runs on the GUI thread.
    FBuild = std::jthread([this, infoDb = FInfoDb, file = FFile, version = FVersion,
                           checked = FCheck](std::stop_token stop) {
        QElapsedTimer clock;
        clock.start();
        const TDbCheckResult check = CheckDatabaseFile(infoDb, version, stop);
        LogDatabaseCheck(infoDb, check, clock.elapsed());
        // The check result is handed over before the build, so waiters need not wait for the
        // index.
        checked->set(check);
        // An index stands for its version checked whole.
        TKeywordBuild result = check.Outcome == TDbCheck::Stopped ? TKeywordBuild::Stopped : TKeywordBuild::Failed;
        if (check.Outcome == TDbCheck::Whole && !file.isEmpty()) {
            clock.restart();
            QString error;
            result = BuildKeywordIndexFile(infoDb, file, version, stop, &error);
            if (result == TKeywordBuild::Built)
                qCInfo(lcDirectory) << "keyword index of" << infoDb << "built in" << clock.elapsed() << "ms";
            else if (result == TKeywordBuild::Failed)
                qCWarning(lcDirectory) << "keyword index of" << infoDb << "not built --" << error;
        }
        // If FReceiver is gone before this runs, the call is dropped.
        QMetaObject::invokeMethod(&FReceiver, [this, result] { finishBuild(result); }, Qt::QueuedConnection);
    });
}

TDbCheckResult TKeywordIndex::Check() const
{
    if (!FCheck)
        return {};
    const std::optional<TDbCheckResult> check = FCheck->wait();
    // A wait that yields nothing reads as Stopped.
    return check ? *check : TDbCheckResult{TDbCheck::Stopped, 0, false, {}};
}

void TKeywordIndex::finishBuild(TKeywordBuild result)
{
    FBuilding = false;
    // The thread ends right after posting this, so the join is short.
    if (FBuild.joinable())
        FBuild.join();
    if (result == TKeywordBuild::Built)
        FIndex.Open(FFile, FVersion);
    if (OnBuilt)
        OnBuilt(result);
}

std::optional<std::vector<qint64>> TKeywordIndex::Candidates(const QStringList& words)
{
    if (!FIndex.IsOpen())
        return std::nullopt;
    // An index answers for the file it was built from only.
    if (KeywordIndexVersionOf(FInfoDb, FVersion.DataDate) != FVersion)
        return std::nullopt;
    try {
        return FIndex.Candidates(words);
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the keyword index" << FFile << "failed --" << e.what();
        // Once closed, every later call returns nullopt, and a removed file is rebuilt at the next
        // Start.
        FIndex.Close();
        if (e.damaged())
            QFile::remove(FFile);
        return std::nullopt;
    }
}

#include "directory/search/KeywordIndex.h"

#include "platform/Log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>

#include <sqlite3.h>

namespace {

void logCheck(const QString& infoDb, const TInfoCheckResult& check, qint64 ms)
{
    switch (check.Outcome) {
    case TInfoCheck::Whole:
        qCInfo(lcDirectory) << infoDb << "checked in" << ms << "ms: whole";
        break;
    case TInfoCheck::Damaged:
        qCWarning(lcDirectory) << infoDb << "checked in" << ms << "ms: damaged --" << check.Detail;
        break;
    case TInfoCheck::Failed:
        qCWarning(lcDirectory) << infoDb << "could not be checked --" << check.Detail;
        break;
    case TInfoCheck::Stopped:
        break;
    }
}

} // namespace

TKeywordIndex::TKeywordIndex(QString infoDb, QString file, TKeywordIndexVersion version)
    : FInfoDb(std::move(infoDb)), FFile(std::move(file)), FVersion(std::move(version))
{
}

TKeywordIndex::~TKeywordIndex()
{
    if (FBuild.joinable()) {
        FBuild.request_stop();
        FBuild.join();
    }
}

void TKeywordIndex::Start()
{
    if (FBuilding)
        return;
    std::promise<TInfoCheck> checked;
    FCheck = checked.get_future().share();
    if (!FFile.isEmpty() && FIndex.Open(FFile, FVersion)) {
        checked.set_value(TInfoCheck::Whole);
        return;
    }
    FBuilding = true;
    FBuild = std::jthread([this, infoDb = FInfoDb, file = FFile, version = FVersion,
                           checked = std::move(checked)](std::stop_token stop) mutable {
        QElapsedTimer clock;
        clock.start();
        const TInfoCheckResult check = CheckInfoDb(infoDb, version, stop);
        logCheck(infoDb, check, clock.elapsed());
        checked.set_value(check.Outcome);
        // An index stands for its version checked whole.
        TKeywordBuild result = check.Outcome == TInfoCheck::Stopped ? TKeywordBuild::Stopped : TKeywordBuild::Failed;
        if (check.Outcome == TInfoCheck::Whole && !file.isEmpty()) {
            clock.restart();
            QString error;
            result = BuildKeywordIndexFile(infoDb, file, version, stop, &error);
            if (result == TKeywordBuild::Built)
                qCInfo(lcDirectory) << "keyword index of" << infoDb << "built in" << clock.elapsed() << "ms";
            else if (result == TKeywordBuild::Failed)
                qCWarning(lcDirectory) << "keyword index of" << infoDb << "not built --" << error;
        }
        QMetaObject::invokeMethod(&FReceiver, [this, result] { finishBuild(result); }, Qt::QueuedConnection);
    });
}

TInfoCheck TKeywordIndex::Check() const { return FCheck.valid() ? FCheck.get() : TInfoCheck::Failed; }

void TKeywordIndex::finishBuild(TKeywordBuild result)
{
    FBuilding = false;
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
        FIndex.Close();
        if ((e.code() & 0xFF) == SQLITE_CORRUPT || (e.code() & 0xFF) == SQLITE_NOTADB)
            QFile::remove(FFile);
        return std::nullopt;
    }
}

#pragma once
// The keyword index of one open city, and the check of its info.db that the
// index stands for. When the cache holds an index of the city's info.db as it
// is, the file was checked whole at that version and the index is ready at
// once; otherwise the file is checked and, when whole, the index built, on a
// thread of its own while the city opens and is used; the build's end is
// handed back to the GUI thread. Until it is ready, and whenever it cannot be had (a cache
// that cannot be written, a damaged file, info.db changed since), searches run
// their statement alone.
#include "directory/DatabaseCheck.h"
#include "directory/search/KeywordIndexFile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class TKeywordIndex {
public:
    // The index `file` of the city's `infoDb`, which the city opened at
    // `version`. With no `file` (the user has no cache folder) no index is
    // kept and the file is checked at every opening.
    TKeywordIndex(QString infoDb, QString file, TKeywordIndexVersion version);
    // A check or build that still runs is stopped and waited for; it stops
    // within a few milliseconds.
    ~TKeywordIndex();
    TKeywordIndex(const TKeywordIndex&) = delete;
    TKeywordIndex& operator=(const TKeywordIndex&) = delete;

    // Opens the index when the cache has it, else starts checking the file
    // and then building the index.
    void Start();
    bool Ready() const { return FIndex.IsOpen(); }
    bool Building() const { return FBuilding; }
    // How the check ended (Whole at once for an index found in the cache),
    // waited for while it runs (TDbCheckHandoff::wait): Stopped when the
    // program's loops ended first, Failed before Start.
    TDbCheckResult Check() const;

    const QString& InfoDb() const { return FInfoDb; }
    const TKeywordIndexVersion& Version() const { return FVersion; }

    // The organisations that may match the keyword words; nullopt when the
    // search must run without narrowing. An index that fails to read is
    // dropped for the rest of the city's session, and a damaged one removed so
    // that the next opening builds it anew.
    std::optional<std::vector<qint64>> Candidates(const QStringList& words);

    // On the GUI thread, once a build has ended (also one that did not start
    // for a file that is not whole), the index opened when it was built.
    std::function<void(TKeywordBuild)> OnBuilt;

private:
    void finishBuild(TKeywordBuild result);

    QString FInfoDb;
    QString FFile;
    TKeywordIndexVersion FVersion;
    TKeywordIndexFile FIndex;
    bool FBuilding = false;
    std::shared_ptr<TDbCheckHandoff> FCheck;
    // Lives on the GUI thread: the build's end is queued to it, and dropped
    // with it when the city closes first.
    QObject FReceiver;
    // Last: stopped and joined before anything it refers to goes.
    std::jthread FBuild;
};

#pragma once
// The keyword index of a city: a cache database of the user's that holds, for
// every organisation, the six texts the keyword box looks at (note, title,
// rubrics, streets, house numbers, telephones), folded as LIKE compares them,
// in an FTS5 table of trigrams. It only narrows: a keyword search asks it which
// organisations may hold every word in one of those texts and runs its own
// statement on them, so what is found and in which order stays the
// statement's. An index answers only for the state of info.db it was built
// from; the shipped info.db itself is never written.
#include "platform/Db.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>
#include <vector>

// One state of a city's info.db: its size, modification time, the file's
// change counter and inode, the time of its last status change and the data
// date of its Town row. Copying tools put the time back (cp -p, rsync -a,
// tar), and a change in place may keep the size: SQLite counts every change it
// writes in the file's header, and a file put in place of another is another
// inode. The header is the file's own, though: whatever writes the file, and
// whatever then sets its time, moves the status change time, which no program
// can set.
struct TKeywordIndexVersion {
    qint64 Size = -1;
    qint64 Modified = 0; // milliseconds since the epoch
    quint32 ChangeCounter = 0;
    quint64 Inode = 0;
    qint64 StatusChanged = 0; // nanoseconds since the epoch
    QString DataDate;

    // As the index stores it; names the layout of the index too, so that an
    // index of another layout is built anew.
    QString Text() const;
    friend bool operator==(const TKeywordIndexVersion&, const TKeywordIndexVersion&) = default;
};

// The version of the file `infoDb` as it is now; nullopt when it is no file
// or its header cannot be read.
std::optional<TKeywordIndexVersion> KeywordIndexVersionOf(const QString& infoDb, const QString& dataDate);

// The index file of the city in `cityFolder` inside `cacheFolder`, named after
// the folder's canonical path so that every city has one of its own.
QString KeywordIndexFileName(const QString& cacheFolder, const QString& cityFolder);

// The trigrams of each keyword word (as the search binds it, framed by '%'):
// those of every run of three characters or more between its wildcards, in
// their order. Words without such a run are left out: the index cannot narrow
// by them.
std::vector<QStringList> KeywordTrigrams(const QStringList& words);

// The FTS5 query for the organisations that hold every one of the trigrams
// in one of their six texts.
QString KeywordMatchExpression(const QStringList& trigrams);

enum class TKeywordBuild {
    Built,
    Busy,    // another copy of the program builds the same index just now
    Stopped, // asked to stop
    Failed,  // info.db unreadable or changed meanwhile, the cache not writable
};

// Builds the index of `infoDb`, which must keep `version` while it is read,
// into `file`: written under another name beside it and renamed into place once
// complete, so that no reader ever sees half an index. An index of a version
// stands for that version having passed CheckDatabaseFile: build one only then.
// Opens connections of its own and touches nothing else, so it may run on a
// thread of its own; `stop` ends it early. `error` tells why it failed.
TKeywordBuild BuildKeywordIndexFile(const QString& infoDb, const QString& file, const TKeywordIndexVersion& version,
                                    std::stop_token stop, QString* error);

// A complete index, opened for the searches of its city.
class TKeywordIndexFile {
public:
    // False, and closed, when the file is missing, damaged or built from
    // another version of info.db.
    bool Open(const QString& file, const TKeywordIndexVersion& version);
    void Close() { FDb.close(); }
    bool IsOpen() const { return FDb.isOpen(); }
    const TKeywordIndexVersion& Version() const { return FVersion; }
    const QString& FileName() const { return FFile; }

    // The organisations that may match the keyword words, in no order;
    // nullopt when the words give the index nothing to narrow by. Throws
    // platform::DbError when the index cannot be read.
    std::optional<std::vector<qint64>> Candidates(const QStringList& words);

private:
    platform::DbConnection FDb;
    TKeywordIndexVersion FVersion;
    QString FFile;
};

#pragma once
// The data module: one set of connections to the current city's databases, the
// tables and queries over them, and the handlers that turn what a dataset
// returned into the records of a city's TBase. Made once at start-up; the
// connections move to another city when the current city changes.
#include "directory/DatabaseCheck.h"
#include "directory/World.h"
#include "map/render/ZybIcon.h"
#include "platform/Db.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// What the handlers ask of the windows. Each may be left unset.
struct TDataModuleEvents {
    std::function<void(int maximum)> ProgressStart; // a list of `maximum` records is being built
    std::function<void(int position)> Progress;
    std::function<void()> ProgressEnd;
    // A list of one organisation: its card is open and its details are in; the
    // window opens its article.
    std::function<void(TTown&, TMain&)> OpenArticle;
    // Before a user-rubric list: the logos and result pins leave the map.
    std::function<void(TTown&)> RemoveResultMarks;
    std::function<void(TTown&)> TopicsLoaded;     // Topics rebuilt: the rubric list box
    std::function<void(TTown&)> UserTopicsLoaded; // UserTopics rebuilt
    std::function<void(TTown&)> BookmarksLoaded;  // Bookmarks rebuilt: the bookmark list box
};

class TDataModule1 {
public:
    // Makes the single TWorld; DataModule1 points here for the module's life.
    TDataModule1();
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    TWorld World;
    // The verdicts on the cities' transp.db, ndv.db, afisha.db and user.db;
    // info.db's is its keyword index's (InfoVerdict).
    TDatabaseChecks Checks;
    // The password setting of the city databases, handed to every connection
    // of info.db and transp.db. SQLite files carry none; it is never logged.
    QString DatabasePassword;
    TDataModuleEvents Events;

    // The icon libraries every city map draws its notes from: the current
    // city's "pict.lib" (LoadPictLib).
    TZybIcon ZybIcon;

    platform::DbConnection ADOConnection1;    // info.db, read-only
    platform::DbConnection ADOUserConnection; // user.db, read-write
    platform::DbConnection ADONedvConnect;    // ndv.db, read-only
    platform::DbConnection ADOTranspConnect;  // transp.db, read-only

    // info.db
    platform::DbDataset TblTopics;
    platform::DbDataset TblStreets;
    platform::DbDataset QMain;
    platform::DbDataset QTopics;
    platform::DbDataset QAdr; // scratch query of many callers
    platform::DbDataset QPhones;
    platform::DbDataset TblStreetMap;
    platform::DbDataset qStreetMap;
    platform::DbDataset qMainUser;
    platform::DbDataset TblSplash;
    platform::DbDataset TblOptions;
    // user.db
    platform::DbDataset QUMain;
    platform::DbDataset TblAdditional;
    platform::DbDataset TblUserTopic;
    platform::DbDataset TblUJumps;
    platform::DbDataset qUJumps; // scratch query for user data
    platform::DbDataset TblMapBookmark;
    // ndv.db
    platform::DbDataset ADONedvQuery;
    platform::DbDataset ADONedv;
    // transp.db
    platform::DbDataset ADOTranspQuery;
    platform::DbDataset ADOTrStationsTable;
    platform::DbDataset ADOTrMarshTable;

    // Move one connection to a city's file. The connection's datasets are
    // closed and keep their statements; from then on their handlers feed this
    // city. False, the connection closed, when the file is missing or no
    // database; for info.db `failure` then tells the user what happened to
    // the file. user.db is only ever opened when it exists, and only once its
    // verdict is whole (waited for): a damaged one is never written into;
    // UserVerdict tells what kept it closed.
    bool ConnectInfo(TTown& town, QString* failure = nullptr);
    bool ConnectUser(TTown& town);
    const TDbVerdict& UserVerdict() const { return FUserVerdict; }
    // Why user.db of `town` takes no comment or bookmark, as the end of a
    // message ("Комментарий не сохранён: " + this).
    QString UserUnavailable(const TTown& town) const;
    // A statement on user.db failed: damage SQLite reported closes the
    // connection for good (for this version of the file), so that nothing is
    // written into it.
    void NoteUserFailure(const platform::DbError& e);
    bool ConnectNedv(TTown& town, QString* failure = nullptr);
    bool ConnectTransp(TTown& town, QString* failure = nullptr);
    // Lets go of ndv.db, its datasets closed, so that a module update may
    // replace the file; ConnectNedv opens it again.
    void DisconnectNedv();
    // Lets go of every database connected for `town`, its datasets closed:
    // the rows of a city whose tab closed are not kept.
    void Disconnect(const TTown& town);
    // The city the datasets of each connection feed; null before connecting.
    TTown* InfoTown() const { return FInfoTown; }
    TTown* UserTown() const { return FUserTown; }
    TTown* NedvTown() const { return FNedvTown; }

    // The after-open handlers, bound to their datasets; they write into the
    // TBase of `town`. A row that cannot be read is left out, the list stays
    // dense. A city without its Base gets nothing.
    void QMainAfterOpen(const platform::DbDataset& set, TTown& town);
    // Appends one batch of a user-rubric list; pushes nothing and opens no
    // card: the caller ends the list with FinishUserList. The caller also
    // starts and ends the progress bar; each record reports the list's length.
    void qMainUserAfterOpen(const platform::DbDataset& set, TTown& town);
    // After the last batch: the list goes into the history once, and a list of
    // exactly one organisation opens its card.
    void FinishUserList(TTown& town);
    void TblTopicsAfterOpen(const platform::DbDataset& set, TTown& town);
    void TblStreetsAfterOpen(const platform::DbDataset& set, TTown& town);
    void TblStreetMapAfterOpen(const platform::DbDataset& set, TTown& town);
    void TblUserTopicAfterOpen(const platform::DbDataset& set, TTown& town);
    void TblMapBookmarkAfterOpen(const platform::DbDataset& set, TTown& town);
    void ADONedvQueryAfterOpen(const platform::DbDataset& set, TTown& town);

    // Damage SQLite reported in the info.db connected now. A scan meets a page
    // it cannot read and fails, but a look-up by id passes such a page by
    // without a word: a list read from that file later may lack organisations.
    // The file counts as damaged for the rest of the run, until another file
    // (another version of it) is put in its place and connected.
    void NoteInfoFailure(const platform::DbError& e);
    // The verdict on the info.db connected now: damaged when SQLite reported
    // damage in it or the check of the city's opening found some. A check of
    // the file that still runs is waited for first (it ran while the city's
    // map loaded; TDbCheckHandoff::wait), and a file changed since its check
    // is checked again: no list is read from a file that has not been found
    // whole, nor from one that could not be checked.
    TDbVerdict InfoVerdict();
    // Nullopt when lists may be read from info.db; otherwise the error its
    // readers report (TDbVerdict::Error).
    std::optional<platform::DbError> InfoRefusal();
    // Throws that error when there is one: a reader that reports what it
    // throws tells it as it tells every other failure of the file.
    void RequireWholeInfo();

    // Runs `read` on a connection of its own to the info.db connected now,
    // on a thread of its own, while this thread waits painting, closing and
    // ending on SIGTERM (platform::runOffThread): a long list keeps the
    // window answering. One list at a time is read so; a list asked for
    // while another is (a timer's, meanwhile) is read here on ADOConnection1,
    // as is every list when the second connection does not open. Nullopt
    // when the program's loops ended first (the read is interrupted) or
    // info.db moved to another file meanwhile; throws what `read` throws.
    template <class Read>
    auto ReadInfo(Read&& read) -> std::optional<std::invoke_result_t<Read&, platform::DbConnection&>>
    {
        std::optional<std::invoke_result_t<Read&, platform::DbConnection&>> result;
        if (!readInfo([&](platform::DbConnection& db) { result.emplace(read(db)); }))
            return std::nullopt;
        return result;
    }

    // The details of one organisation of `town` from the connected databases;
    // false when `town` is not the city info.db is connected to.
    bool LoadMainDetails(TTown& town, TMain& main);

    // The lists a city builds when it opens: the user rubrics, bookmarks and
    // the user tables when user.db is connected for it, then the rubrics and
    // streets of info.db, once its verdict lets them be read (else the rubric
    // list tells why it is empty: TBase::TopicsFailure). A table that does not
    // open costs only its own list. What the user is told of user.db's lists
    // that did not open; empty when they did.
    QString OpenCityLists(TTown& town);

    // The Russian plural form for a count: 1, 21 → one; 2..4, 22 → few; else many.
    static QString Plural(int n, const QString& one, const QString& few, const QString& many);
    // How often `ch` occurs in `text`; 0 when the trimmed text is empty.
    static int CountChar(const QString& text, QChar ch);
    // Ascending by the Windows-1251 bytes of the texts (letter case counts).
    static void Sort(QStringList& items);

private:
    using Datasets = std::vector<platform::DbDataset*>;
    // The datasets over each connection.
    Datasets infoDatasets();
    Datasets userDatasets();
    Datasets nedvDatasets();
    Datasets transpDatasets();
    bool connect(platform::DbConnection& connection, const Datasets& datasets, const TTown& town,
                 const QString& file, platform::DbMode mode, QString* failure = nullptr);
    void expandSingle(TTown& town);
    bool readInfo(const std::function<void(platform::DbConnection&)>& read);
    void pushHistory(TTown& town);

    TTown* FInfoTown = nullptr;
    TTown* FUserTown = nullptr;
    TTown* FNedvTown = nullptr;
    TTown* FTranspTown = nullptr;
    // The info.db connected now by its path and version, so that a file put
    // in place of a damaged one is another file; and the files that showed damage.
    QString FInfoFile;
    QSet<QString> FDamagedInfo;
    TDbVerdict FUserVerdict;
    // ReadInfo's connection, opened at its first use after ConnectInfo, and
    // whether a list is being read on it.
    std::shared_ptr<platform::DbConnection> FListConnection;
    bool FListRead = false;
};

// The columns of Main that QMainAfterOpen reads from a row; a row may lack
// any of them.
const QStringList& ResultListColumns();

// The bytes of a blob field; none when it is null, missing or no blob.
std::optional<QByteArray> BlobToStream(const platform::DbField& field);

// The one data module of the running program; null when there is none.
extern TDataModule1* DataModule1;

// The skins: a skin is a Qt style sheet kept as "<name>.asz" in the program
// folder's Skins.
class TSkinManager {
public:
    // Applies the style sheet file to the whole application; false, the look
    // unchanged, when the file cannot be read. An empty path keeps the default.
    bool LoadSkin(const QString& styleSheetFile);
    const QString& SkinFile() const { return FSkinFile; }

    // The folder the skins are listed from and loaded by name.
    QString SkinDirectory;
    // The skins of SkinDirectory by name (the file names without ".asz"),
    // sorted; empty when the folder has none or is not set.
    QStringList SkinNames() const;
    // The name of the skin in use; empty for the default look.
    QString SkinName() const;
    // Switches to the skin of that name in SkinDirectory; an empty name brings
    // the default look back. False, the look unchanged, when there is no such
    // skin or its file cannot be read.
    bool SetSkinName(const QString& name);

private:
    QString FSkinFile;
};

// The style sheet file "<skin>.asz" in the Skins folder; empty when there is none.
QString SkinFileIn(const QString& skinsFolder, const QString& skinName);

// The second data module: the skin manager only.
class TDataModuleCustom {
public:
    TSkinManager sSkinManager1;
};

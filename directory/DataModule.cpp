/*
 * Keeps one connection for each of a city's files (info.db, user.db, ndv.db, transp.db) and the
 * datasets bound to it, and turns opened datasets into the city's in-memory lists. Each Connect
 * method records which city feeds its connection, closes that connection's datasets, then reopens
 * the file from the city's folder. When a dataset opens, its after-open handler fills that city's
 * TBase: result cards, topics, streets, user rubrics, bookmarks or real-estate offers. InfoVerdict
 * and InfoRefusal check info.db through the city's keyword index before details or lists are read,
 * and readInfo runs list reads on another thread over a second connection. TSkinManager finds and
 * applies .asz style sheets.
 */
#include "directory/DataModule.h"

#include "directory/comments/UserComments.h"

#include "directory/DatabaseFailure.h"
#include "directory/ErrorMessages.h"
#include "directory/realestate/NedvBase.h"

#include "platform/Cp1251.h"
#include "platform/Log.h"
#include "platform/OffThread.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/TextUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>

#include <sqlite3.h>

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
TDataModule1* DataModule1 = nullptr;

namespace {

using platform::DbDataset;
using platform::DbError;
using platform::DbField;
using platform::DbRow;

// A missing field gives the fallback; a field that is present but unreadable still throws from
// asText or asInt.
QString textOr(const DbField& f, const QString& fallback = {}) { return f.isMissing() ? fallback : f.asText(); }
int intOr(const DbField& f, int fallback = 0) { return f.isMissing() ? fallback : f.asInt(); }

// The columns of a Main row, looked up once per list.
struct TMainColumns {
    // Column positions are resolved once per dataset, so the per-row readers below only index into
    // the row.
    explicit TMainColumns(const DbDataset& set)
        : id(set.columnIndex(QStringLiteral("id"))), title(set.columnIndex(QStringLiteral("Title"))),
          header(set.columnIndex(QStringLiteral("Header"))), file(set.columnIndex(QStringLiteral("File"))),
          memo(set.columnIndex(QStringLiteral("Memo"))), color(set.columnIndex(QStringLiteral("Color"))),
          ids(set.columnIndex(QStringLiteral("ids"))), headerB(set.columnIndex(QStringLiteral("HeaderB"))),
          uComment(set.columnIndex(QStringLiteral("uComment"))),
          uTopics(set.columnIndex(QStringLiteral("id_uTopics")))
    {
    }
    int id, title, header, file, memo, color, ids, headerB, uComment, uTopics;
};

// The organisation of a row: the record another list of the city holds, or
// a new one. Its texts are taken from the row either way, so that the record
// and the rows of the newest list hold one copy of them, not two.
TMainPtr readMain(const DbRow& row, const TMainColumns& c, TMainRecords& records, int id)
{
    // All read first: a row that does not read changes no record.
    QString title = row.field(c.title).asText();
    // Header and file name are trimmed and become empty when their columns are missing.
    QString header = platform::trimText(textOr(row.field(c.header)));
    QString file = platform::trimText(textOr(row.field(c.file)));
    QString memo = textOr(row.field(c.memo));
    QString ids = textOr(row.field(c.ids));
    // The picture is read before the record is looked up, so a throwing row never leaves a record
    // half updated.
    std::optional<QByteArray> picture = BlobToStream(row.field(c.headerB));
    // A record another list already holds is reused and overwritten in place, so every list
    // showing this organisation sees the new texts.
    TMainPtr m = records.Find(id);
    if (!m) {
        m = std::make_shared<TMain>();
        m->Id = id;
        records.Add(m);
    }
    m->Title = std::move(title);
    m->Header = std::move(header);
    m->FileName = std::move(file);
    // Memos shorter than three characters are dropped: "ok" becomes an empty memo.
    m->Memo = memo.size() < 3 ? QString() : std::move(memo);
    m->IdsText = std::move(ids);
    // Ids must be parsed after IdsText is set; readResult's area filter tests the parsed Ids.
    m->ParseIds();
    m->HeaderPicture = std::move(picture);
    return m;
}

// The card of a row, as both result lists read it. Throws DbError for a row
// that does not read (no id, a value of the wrong type); the caller leaves it
// out.
TResultPtr readResult(const DbRow& row, const TMainColumns& c, TBase& base, bool areaFilter)
{
    // A missing or non-numeric id yields no value and the row is refused before any record is
    // touched.
    const auto id = row.field(c.id).toInt();
    if (!id)
        throw DbError(0, QStringLiteral("an organisation without id"));
    // Colour is read before readMain for the same reason: a wrong-typed colour throws while the
    // record is still unchanged.
    const int color = intOr(row.field(c.color));
    TResultPtr r = MakeResult(readMain(row, c, base.MainRecords, *id));
    r->Color = color;
    // With the area filter off every card counts as in the area.
    r->InArea = !areaFilter || base.InAreaFilter(r->Main->Ids);
    return r;
}

// "3;5;" as the user-rubric column holds them; a slot that is no number is skipped.
std::vector<int> userTopicIds(const QString& text)
{
    std::vector<int> ids;
    // The last split item is never read, since a well-formed value ends with ';': "3;5;" gives 3
    // and 5, while "3;5" gives only 3.
    const QStringList items = text.split(u';');
    for (qsizetype i = 0; i + 1 < items.size(); ++i)
        if (const auto v = platform::parseInt32(items[i]))
            ids.push_back(*v);
    return ids;
}

void closeAll(const std::vector<DbDataset*>& datasets)
{
    for (DbDataset* d : datasets)
        d->close();
}

} // namespace

TDataModule1::TDataModule1()
{
    DataModule1 = this;

    // Binds a dataset to its connection and statement; datasets given an empty statement get none
    // here.
    const auto on = [](DbDataset& d, platform::DbConnection& c, const QString& sql) {
        d.setConnection(&c);
        d.setSql(sql);
    };
    // Jet handed table rows out in key order and sorted by its index the
    // Russian way; here the order is written into every statement.
    on(TblTopics, ADOConnection1, QStringLiteral("SELECT * FROM Topics ORDER BY Name COLLATE RU_NOCASE"));
    on(TblStreets, ADOConnection1, QStringLiteral("SELECT * FROM Streets ORDER BY Name COLLATE RU_NOCASE"));
    on(QMain, ADOConnection1, QStringLiteral("SELECT * FROM Main ORDER BY Title COLLATE RU_NOCASE"));
    on(QTopics, ADOConnection1, {});
    on(QAdr, ADOConnection1, {});
    on(QPhones, ADOConnection1, {});
    on(TblStreetMap, ADOConnection1, QStringLiteral("SELECT * FROM Streets ORDER BY rowid"));
    on(qStreetMap, ADOConnection1, QStringLiteral("SELECT *\nFROM StreetMap"));
    on(qMainUser, ADOConnection1, {});
    on(TblSplash, ADOConnection1, QStringLiteral("SELECT * FROM splash ORDER BY rowid"));
    on(TblOptions, ADOConnection1, QStringLiteral("SELECT * FROM Town ORDER BY rowid"));
    on(QUMain, ADOUserConnection, QStringLiteral("SELECT * FROM additional ORDER BY id_main"));
    on(TblAdditional, ADOUserConnection, QStringLiteral("SELECT * FROM additional ORDER BY rowid"));
    on(TblUserTopic, ADOUserConnection, QStringLiteral("SELECT * FROM usertopics ORDER BY id"));
    on(TblUJumps, ADOUserConnection, QStringLiteral("SELECT * FROM uJumps ORDER BY rowid"));
    on(qUJumps, ADOUserConnection, QStringLiteral("SELECT * FROM uJumps"));
    on(TblMapBookmark, ADOUserConnection, QStringLiteral("SELECT * FROM mapbookmarks ORDER BY rowid"));
    on(ADONedvQuery, ADONedvConnect, {});
    on(ADONedv, ADONedvConnect, {});
    on(ADOTranspQuery, ADOTranspConnect, {});
    on(ADOTrStationsTable, ADOTranspConnect, QStringLiteral("SELECT * FROM stations ORDER BY rowid"));
    on(ADOTrMarshTable, ADOTranspConnect, QStringLiteral("SELECT * FROM marshrut ORDER BY rowid"));

    // The handler captures the member pointer by reference, so it runs against whichever city that
    // member names when the dataset opens, and does nothing while the member is null.
    const auto bind = [](DbDataset& d, TTown* const& target, auto handler) {
        d.setAfterOpen([&target, handler](DbDataset& set) {
            if (target)
                handler(set, *target);
        });
    };
    using std::placeholders::_1;
    using std::placeholders::_2;
    // Info datasets fill the city that fed ADOConnection1; the user and real-estate handlers below
    // follow FUserTown and FNedvTown instead.
    bind(QMain, FInfoTown, std::bind(&TDataModule1::QMainAfterOpen, this, _1, _2));
    bind(qMainUser, FInfoTown, std::bind(&TDataModule1::qMainUserAfterOpen, this, _1, _2));
    bind(TblTopics, FInfoTown, std::bind(&TDataModule1::TblTopicsAfterOpen, this, _1, _2));
    bind(TblStreets, FInfoTown, std::bind(&TDataModule1::TblStreetsAfterOpen, this, _1, _2));
    bind(TblStreetMap, FInfoTown, std::bind(&TDataModule1::TblStreetMapAfterOpen, this, _1, _2));
    bind(TblUserTopic, FUserTown, std::bind(&TDataModule1::TblUserTopicAfterOpen, this, _1, _2));
    bind(TblMapBookmark, FUserTown, std::bind(&TDataModule1::TblMapBookmarkAfterOpen, this, _1, _2));
    bind(ADONedvQuery, FNedvTown, std::bind(&TDataModule1::ADONedvQueryAfterOpen, this, _1, _2));
}

TDataModule1::~TDataModule1()
{
    // A newer instance may have taken the global over; it is not cleared from under it.
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

// These lists say which datasets must be closed before their connection is reopened or released.
TDataModule1::Datasets TDataModule1::infoDatasets()
{
    return {&TblTopics, &TblStreets, &QMain,     &QTopics,   &QAdr,      &QPhones,
            &TblStreetMap, &qStreetMap, &qMainUser, &TblSplash, &TblOptions};
}

TDataModule1::Datasets TDataModule1::userDatasets()
{
    return {&QUMain, &TblAdditional, &TblUserTopic, &TblUJumps, &qUJumps, &TblMapBookmark};
}

TDataModule1::Datasets TDataModule1::nedvDatasets() { return {&ADONedvQuery, &ADONedv}; }

TDataModule1::Datasets TDataModule1::transpDatasets() { return {&ADOTranspQuery, &ADOTrStationsTable, &ADOTrMarshTable}; }

// Datasets and connection are closed first, so a failed connect always leaves them closed rather
// than pointing at the previous city's file. The file name is matched ignoring case inside the
// city's folder.
bool TDataModule1::connect(platform::DbConnection& connection, const Datasets& datasets, const TTown& town,
                           const QString& file, platform::DbMode mode, QString* failure)
{
    closeAll(datasets);
    connection.close();
    const QString path = platform::findEntryIgnoringCase(town.Folder, file);
    // A missing file is reported with a reinstall message; the failure text is only written when
    // the caller passed somewhere to put it.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (failure)
            *failure = QStringLiteral("файл %1 не найден. Переустановите программу.").arg(file);
        return false;
    }
    try {
        platform::DbOptions options;
        // Only files opened read-only are given the database password; the read-write user file is
        // opened without one.
        if (mode == platform::DbMode::Read)
            options.password = DatabasePassword;
        connection.open(path, mode, options);
        return true;
    } catch (const DbError& e) {
        qCWarning(lcDirectory) << "cannot connect to" << path << "--" << e.what();
        if (failure)
            *failure = DatabaseFailureText(e, file);
        return false;
    }
}

bool TDataModule1::ConnectInfo(TTown& town, QString* failure)
{
    // The city is recorded even if the connect fails, so a later Disconnect of that city still
    // closes the connection. The old file key and list connection go first, so readInfo cannot
    // keep reading the previous file.
    FInfoTown = &town;
    FInfoFile.clear();
    FListConnection.reset();
    if (!connect(ADOConnection1, infoDatasets(), town, QStringLiteral("info.db"), platform::DbMode::Read, failure))
        return false;
    const QString path = ADOConnection1.path();
    const auto version = KeywordIndexVersionOf(path, {});
    // The file's key is its path plus its keyword-index version text, so a replaced file at the
    // same path gets a new key. Both FDamagedInfo and readInfo's final check compare these keys.
    FInfoFile = path + u'\n' + (version ? version->Text() : QString());
    return true;
}

bool TDataModule1::ConnectUser(TTown& town)
{
    // The verdict is reset, so a missing user.db leaves it empty and connect then reports the file
    // as not found.
    FUserTown = &town;
    closeAll(userDatasets());
    ADOUserConnection.close();
    FUserVerdict = {};
    const QString path = platform::findEntryIgnoringCase(town.Folder, QStringLiteral("user.db"));
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // The user's own file: whole at this opening, never written into otherwise.
        TDbCheckRequest userFile;
        userFile.Record = false;
        FUserVerdict = Checks.Verdict(path, userFile);
        // A file whose check is not whole is never connected; UserUnavailable later explains why
        // from FUserVerdict.
        if (!FUserVerdict.Whole()) {
            qCWarning(lcDirectory) << path << "is not connected --" << FUserVerdict.Detail;
            return false;
        }
    }
    return connect(ADOUserConnection, userDatasets(), town, QStringLiteral("user.db"), platform::DbMode::ReadWrite);
}

QString TDataModule1::UserUnavailable(const TTown& town) const
{
    // The check's own words are used only for the city that was checked and only when the check
    // ran to a result; a stopped check or another city gets the generic text.
    if (FUserTown == &town && !FUserVerdict.Whole() && FUserVerdict.Verdict != TDbVerdict::Kind::Stopped)
        return FUserVerdict.Words(QStringLiteral("user.db"));
    return QStringLiteral("нет доступа к файлу user.db города ") + town.Name;
}

void TDataModule1::NoteUserFailure(const DbError& e)
{
    // Only damage reported while user.db is open counts. It marks the verdict Damaged and closes
    // the connection, which ends OpenCityLists' loop over the user datasets.
    if (!e.damaged() || !ADOUserConnection.isOpen())
        return;
    Checks.NoteFailure(ADOUserConnection.path(), e);
    FUserVerdict = {TDbVerdict::Kind::Damaged, SQLITE_CORRUPT, e.message()};
    closeAll(userDatasets());
    ADOUserConnection.close();
}

bool TDataModule1::ConnectNedv(TTown& town, QString* failure)
{
    FNedvTown = &town;
    return connect(ADONedvConnect, nedvDatasets(), town, QStringLiteral("ndv.db"), platform::DbMode::Read, failure);
}

void TDataModule1::DisconnectNedv()
{
    closeAll(nedvDatasets());
    ADONedvConnect.close();
}

// Only the connections this city feeds are released; those fed by other cities stay open.
void TDataModule1::Disconnect(const TTown& town)
{
    const auto release = [&town](TTown*& fed, platform::DbConnection& connection, const Datasets& datasets) {
        if (fed != &town)
            return;
        closeAll(datasets);
        connection.close();
        fed = nullptr;
    };
    // This must come before the info connection is released, because release nulls FInfoTown and
    // the test would then never match.
    if (FInfoTown == &town)
        FListConnection.reset();
    release(FInfoTown, ADOConnection1, infoDatasets());
    release(FUserTown, ADOUserConnection, userDatasets());
    release(FNedvTown, ADONedvConnect, nedvDatasets());
    release(FTranspTown, ADOTranspConnect, transpDatasets());
}

bool TDataModule1::ConnectTransp(TTown& town, QString* failure)
{
    FTranspTown = &town;
    return connect(ADOTranspConnect, transpDatasets(), town, QStringLiteral("transp.db"), platform::DbMode::Read,
                   failure);
}

void TDataModule1::pushHistory(TTown& town)
{
    if (town.History) {
        // Cleared first: the autoload list, read while the flag was set, is
        // stored too; Push's own test of the flag stays a guard for other callers.
        town.History->Suppress = false;
        // Push stores the city's current lists in its history; the suppress flag is cleared first
        // so that this store is not skipped.
        town.History->Push(*town.Base);
    }
    // The organisations of the list replaced and of the one the ring dropped
    // are forgotten when no other list shows them.
    town.Base->MainRecords.Prune();
}

// Only a list of exactly one card is expanded: its details are loaded and the article is opened
// for it.
void TDataModule1::expandSingle(TTown& town)
{
    TBase& base = *town.Base;
    if (base.Results.size() != 1)
        return;
    TResult& r = *base.Results.front();
    r.Expanded = true;
    LoadMainDetails(town, *r.Main);
    if (Events.OpenArticle)
        Events.OpenArticle(town, *r.Main);
}

// Rebuilds the city's result list from a Main query, pushes it into the history, and expands a
// lone result.
void TDataModule1::QMainAfterOpen(const DbDataset& set, TTown& town)
{
    if (!town.Base)
        return;
    TBase& base = *town.Base;
    base.Results.clear();
    // While the history suppress flag is set, only cards without a header are made expandable.
    const bool suppress = town.History && town.History->Suppress;
    const bool areaFilter = town.Options && town.Options->AreaFilter;
    if (!set.isEmpty()) {
        if (Events.ProgressStart)
            Events.ProgressStart(set.recordCount());
        // The rows are read in the order they lie in memory, each card put
        // where its row stands.
        base.Results.resize(static_cast<std::size_t>(set.recordCount()));
        // Slots are sized to the row count and filled by row index, so cards keep the query's
        // order even when rows are visited in storage order.
        const TMainColumns columns(set);
        platform::SkippedRows skipped(lcDirectory(), "the result list");
        // The bar moves by twentieths of the list: every step of it costs a
        // text and a redraw, too much for each of 50,000 rows.
        const int step = std::max(1, set.recordCount() / 20);
        int done = 0;
        bool gaps = false;
        for (const int r : set.rowsAsStored()) {
            try {
                TResultPtr m = readResult(set.row(r), columns, base, areaFilter);
                m->Expandable = !suppress || m->Main->Header.isEmpty();
                m->Main->Commented = base.IsCommented(m->Main->Id);
                base.Results[static_cast<std::size_t>(r)] = std::move(m);
            } catch (const DbError& e) {
                // Left out: every consumer of the list walks it without gaps.
                skipped.add(e);
                gaps = true;
            }
            if (++done % step == 0 && Events.Progress)
                Events.Progress(done);
        }
        // Rows that failed left empty slots; erasing them keeps the rest in order.
        if (gaps)
            std::erase(base.Results, nullptr);
        if (Events.ProgressEnd)
            Events.ProgressEnd();
        // The test is on the row count, so a single row that failed leaves an empty list and
        // expandSingle does nothing.
        if (set.recordCount() == 1)
            expandSingle(town);
    }
    // The history is pushed even for an empty query.
    pushHistory(town);
}

// Appends one batch of a user-rubric list to the results without clearing them; FinishUserList
// does the expanding and the history push after the last batch.
void TDataModule1::qMainUserAfterOpen(const DbDataset& set, TTown& town)
{
    if (!town.Base)
        return;
    TBase& base = *town.Base;
    const bool suppress = town.History && town.History->Suppress;
    const bool areaFilter = town.Options && town.Options->AreaFilter;
    if (Events.RemoveResultMarks)
        Events.RemoveResultMarks(town);
    const TMainColumns columns(set);
    platform::SkippedRows skipped(lcDirectory(), "the user rubric's list");
    for (int r = 0; r < set.recordCount(); ++r) {
        const DbRow row = set.row(r);
        try {
            TResultPtr m = readResult(row, columns, base, areaFilter);
            TMain& main = *m->Main;
            // Cards that name a file are given colour 1.
            if (!main.FileName.isEmpty())
                m->Color = 1;
            m->Expandable = !suppress;
            // info.db has no user columns of its own: the comment list and the
            // user rubrics of user.db stand in when they are missing.
            const DbField uComment = row.field(columns.uComment);
            main.Commented = uComment.isMissing() ? base.IsCommented(main.Id) : uComment.asBool();
            main.UserTopics = userTopicIds(textOr(row.field(columns.uTopics)));
            base.Results.push_back(std::move(m));
        } catch (const DbError& e) {
            skipped.add(e);
        }
        // The caller set the bar's maximum to the whole list: positions count on across batches.
        if (Events.Progress)
            Events.Progress(static_cast<int>(base.Results.size()));
    }
}

void TDataModule1::FinishUserList(TTown& town)
{
    if (!town.Base)
        return;
    expandSingle(town);
    pushHistory(town);
}

namespace {

// Name and id of every row; a list rebuilt only when the table has rows.
template <typename T>
bool readNamed(const DbDataset& set, std::vector<T>& into, const char* what)
{
    // An empty table returns false and leaves the existing list as it was. Rows without an id are
    // skipped silently, while unreadable rows are logged.
    if (set.isEmpty())
        return false;
    const int name = set.columnIndex(QStringLiteral("Name"));
    const int id = set.columnIndex(QStringLiteral("Id"));
    into.clear();
    platform::SkippedRows skipped(lcDirectory(), what);
    for (int r = 0; r < set.recordCount(); ++r) {
        try {
            const auto itemId = set.row(r).field(id).toInt();
            if (!itemId)
                continue;
            T item;
            item.Id = *itemId;
            item.Name = set.row(r).field(name).asText();
            into.push_back(std::move(item));
        } catch (const DbError& e) {
            skipped.add(e);
        }
    }
    return true;
}

} // namespace

void TDataModule1::TblTopicsAfterOpen(const DbDataset& set, TTown& town)
{
    if (!town.Base)
        return;
    // Listeners are told only when the list was actually rebuilt.
    if (readNamed(set, town.Base->Topics, "Topics") && Events.TopicsLoaded)
        Events.TopicsLoaded(town);
}

void TDataModule1::TblStreetsAfterOpen(const DbDataset& set, TTown& town)
{
    if (town.Base)
        readNamed(set, town.Base->Streets, "Streets");
}

// Fills the same Streets list as TblStreetsAfterOpen, so whichever dataset opens last decides its
// contents.
void TDataModule1::TblStreetMapAfterOpen(const DbDataset& set, TTown& town)
{
    if (town.Base)
        readNamed(set, town.Base->Streets, "Streets");
}

void TDataModule1::TblUserTopicAfterOpen(const DbDataset& set, TTown& town)
{
    if (!town.Base)
        return;
    auto& list = town.Base->UserTopics;
    // Unlike readNamed, an empty table empties the list, and listeners are always told.
    list.clear();
    const int name = set.columnIndex(QStringLiteral("name"));
    const int id = set.columnIndex(QStringLiteral("id"));
    const int icon = set.columnIndex(QStringLiteral("id_icon"));
    platform::SkippedRows skipped(lcDirectory(), "usertopics");
    for (int r = 0; r < set.recordCount(); ++r) {
        const DbRow row = set.row(r);
        try {
            list.push_back({row.field(id).asInt(), row.field(name).asText(), row.field(icon).asInt()});
        } catch (const DbError& e) {
            skipped.add(e);
        }
    }
    if (Events.UserTopicsLoaded)
        Events.UserTopicsLoaded(town);
}

void TDataModule1::TblMapBookmarkAfterOpen(const DbDataset& set, TTown& town)
{
    if (!town.Base)
        return;
    auto& list = town.Base->Bookmarks;
    list.clear();
    const int id = set.columnIndex(QStringLiteral("id"));
    const int name = set.columnIndex(QStringLiteral("name"));
    const int scale = set.columnIndex(QStringLiteral("scale"));
    const int x = set.columnIndex(QStringLiteral("xwind"));
    const int y = set.columnIndex(QStringLiteral("ywind"));
    platform::SkippedRows skipped(lcDirectory(), "mapbookmarks");
    for (int r = 0; r < set.recordCount(); ++r) {
        const DbRow row = set.row(r);
        try {
            list.push_back({row.field(id).asInt(), row.field(name).asText(), row.field(scale).asReal(),
                            row.field(x).asReal(), row.field(y).asReal()});
        } catch (const DbError& e) {
            skipped.add(e);
        }
    }
    if (Events.BookmarksLoaded)
        Events.BookmarksLoaded(town);
}

void TDataModule1::ADONedvQueryAfterOpen(const DbDataset& set, TTown& town)
{
    if (town.Base)
        ReadNedvOffers(set, town.Base->NedvOffers);
}

// The file's key is remembered, so InfoVerdict reports damage at once without checking again.
void TDataModule1::NoteInfoFailure(const DbError& e)
{
    if (e.damaged() && ADOConnection1.isOpen())
        FDamagedInfo.insert(FInfoFile);
}

// Returns an empty verdict when nothing is known against the file. Otherwise it runs the keyword
// index's check; if the file changed during that check it reopens the index and checks again, up
// to three times.
TDbVerdict TDataModule1::InfoVerdict()
{
    if (!ADOConnection1.isOpen())
        return {};
    const QString path = ADOConnection1.path();
    // A file changed while it was checked, or since, is checked as it is now;
    // one that changes at every check is given up on.
    constexpr int checks = 3;
    for (int check = 0; check < checks; ++check) {
        if (FDamagedInfo.contains(FInfoFile))
            return {TDbVerdict::Kind::Damaged, SQLITE_CORRUPT, QStringLiteral("showed damage before")};
        TTown* town = FInfoTown;
        const TKeywordIndex* index = town ? town->Keywords.get() : nullptr;
        // No check of the city's opening: nothing is known against the file.
        if (!index || index->InfoDb() != path)
            return {};
        // The version taken before the check lets the code see whether the file changed while it
        // was being checked.
        const TKeywordIndexVersion version = index->Version();
        QElapsedTimer waited;
        waited.start();
        const TDbCheckResult result = index->Check();
        if (result.Outcome == TDbCheck::Stopped)
            return {TDbVerdict::Kind::Stopped, 0, {}};
        if (waited.elapsed() > 0)
            qCInfo(lcDirectory) << "waited" << waited.elapsed() << "ms for the check of" << path;
        if (result.Outcome == TDbCheck::Damaged) {
            FDamagedInfo.insert(FInfoFile);
            return TDbVerdict::Of(result);
        }
        // The file's version is read again after the check; if it differs, the result describes a
        // file that is no longer there.
        const bool current = KeywordIndexVersionOf(path, version.DataDate) == version;
        if (current && (result.Outcome == TDbCheck::Whole || !result.Changed))
            return TDbVerdict::Of(result);
        // If the city, its index or the connection changed during the check, the result is
        // reported as stopped rather than checked again.
        if (FInfoTown != town || town->Keywords.get() != index || !ADOConnection1.isOpen())
            return {TDbVerdict::Kind::Stopped, 0, {}};
        // Rebuilds the city's keyword index for the file as it is now; the next round checks that
        // new index.
        OpenKeywordIndex(*town, *this, World);
    }
    return {TDbVerdict::Kind::Unchecked, 0, QStringLiteral("%1 changed while it was checked, every time").arg(path)};
}

// Runs a list read on another thread over a second read-only connection and lets the user stop it.
// It returns false when the read was stopped or when the city's info file changed before the read
// finished.
bool TDataModule1::readInfo(const std::function<void(platform::DbConnection&)>& read)
{
    // A read made inside another list read, or with no info connection open, runs at once on the
    // calling thread over ADOConnection1.
    if (FListRead || !ADOConnection1.isOpen()) {
        read(ADOConnection1);
        return true;
    }
    if (!FListConnection) {
        try {
            auto db = std::make_shared<platform::DbConnection>();
            platform::DbOptions options;
            options.password = DatabasePassword;
            db->open(ADOConnection1.path(), platform::DbMode::Read, options);
            // The second connection is kept until the next ConnectInfo or Disconnect of this city.
            FListConnection = std::move(db);
        } catch (const DbError& e) {
            // The file connected may have been replaced by one that is not
            // there (yet): its connection still reads what it opened.
            qCWarning(lcDirectory) << "lists are read on the window's thread --" << e.what();
            read(ADOConnection1);
            return true;
        }
    }
    // The read keeps its connection even if the city moves to another file
    // meanwhile.
    const std::shared_ptr<platform::DbConnection> db = FListConnection;
    const QString file = FInfoFile;
    FListRead = true;
    const auto free = qScopeGuard([this] { FListRead = false; });
    // A stop asked for before a statement runs ends it at its first steps:
    // an interrupt reaches only the statements running at the time.
    std::atomic<bool> stopping = false;
    // SQLite calls the handler about every 1000 virtual-machine steps; a non-zero return aborts
    // the running statement.
    sqlite3_progress_handler(
        db->handle(), 1000, [](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        &stopping);
    // The handler points at a local flag, so it is removed before this function returns.
    const auto unhook = qScopeGuard([&db] { sqlite3_progress_handler(db->handle(), 0, nullptr, nullptr); });
    // The second callback runs when the read is to be stopped: the flag stops statements not yet
    // running, and the interrupt stops the one running now.
    const bool finished = platform::runOffThread([&] { read(*db); }, [&] {
        stopping = true;
        sqlite3_interrupt(db->handle());
    });
    if (!finished)
        return false;
    // If a different file was connected meanwhile, the read is reported as not current.
    return FInfoFile == file;
}

void TDataModule1::RequireWholeInfo()
{
    if (const auto refusal = InfoRefusal())
        throw *refusal;
}

// Empty when the verdict is whole; otherwise it is the verdict turned into an error naming
// info.db.
std::optional<DbError> TDataModule1::InfoRefusal()
{
    const TDbVerdict verdict = InfoVerdict();
    if (verdict.Whole())
        return std::nullopt;
    return verdict.Error(QStringLiteral("info.db"));
}

const QStringList& ResultListColumns()
{
    // TMainColumns' columns of info.db's Main; the user lists add their own two.
    static const QStringList columns{QStringLiteral("Id"),   QStringLiteral("Title"), QStringLiteral("Header"),
                                     QStringLiteral("HeaderB"), QStringLiteral("File"), QStringLiteral("Memo"),
                                     QStringLiteral("Color"), QStringLiteral("ids")};
    return columns;
}

std::optional<QByteArray> BlobToStream(const DbField& field) { return field.toBlob(); }

// Details are loaded only for the city that feeds info.db. user.db is used only when it is open
// for this city, and discounts only when the city's Discont option is 1.
bool TDataModule1::LoadMainDetails(TTown& town, TMain& main)
{
    if (!town.Base || FInfoTown != &town)
        return false;
    TDetailsSource source;
    source.Info = &ADOConnection1;
    source.User = ADOUserConnection.isOpen() && FUserTown == &town ? &ADOUserConnection : nullptr;
    source.Discont = town.Options && town.Options->Discont == 1;
    // Details read from a file that is not whole could lack addresses.
    if (InfoRefusal())
        return false;
    return town.Base->LoadMainDetails(main.Id, main, source);
}

// Opens user.db's lists first and then the directory's topics and streets. It returns the first
// user.db failure text, or an empty string.
QString TDataModule1::OpenCityLists(TTown& town)
{
    QString userFailure;
    if (FUserTown == &town && ADOUserConnection.isOpen()) {
        // The commented ids are loaded before the lists open, since the cards look them up.
        if (town.Base)
            LoadCommentedIds(*town.Base, qUJumps);
        for (DbDataset* d : {&TblUserTopic, &TblMapBookmark, &TblAdditional, &TblUJumps}) {
            try {
                d->open();
            } catch (const DbError& e) {
                if (userFailure.isEmpty())
                    userFailure = DatabaseFailureText(e, QStringLiteral("user.db"));
                NoteUserFailure(e);
                // Damage closed the connection, so the remaining user datasets cannot open.
                if (!ADOUserConnection.isOpen())
                    break;
            }
        }
    }
    // The directory's own lists do not wait for user.db; a file that is not
    // whole gives none, and the rubric list says why.
    if (FInfoTown != &town || !ADOConnection1.isOpen() || !town.Base)
        return userFailure;
    TBase& base = *town.Base;
    base.TopicsFailure.clear();
    const auto refused = [&](const DbError& e) {
        base.TopicsFailure = QStringLiteral("Рубрики не читаются: ") + DatabaseFailureText(e, QStringLiteral("info.db"));
        if (Events.TopicsLoaded)
            Events.TopicsLoaded(town);
    };
    // info.db is checked before its lists open; a refusal is recorded as the topics failure and
    // listeners are told.
    if (const auto refusal = InfoRefusal()) {
        refused(*refusal);
        return userFailure;
    }
    // Opening these datasets runs TblTopicsAfterOpen and TblStreetMapAfterOpen for this city.
    for (DbDataset* d : {&TblTopics, &TblStreetMap}) {
        try {
            d->open();
        } catch (const DbError& e) {
            NoteInfoFailure(e);
            if (d == &TblTopics)
                refused(e);
            else
                qCWarning(lcDirectory) << "the streets of" << town.Name << "do not open --" << e.what();
        }
    }
    return userFailure;
}

QString TDataModule1::Plural(int n, const QString& one, const QString& few, const QString& many)
{
    return platform::pluralText(n, one, few, many);
}

// Text that is only whitespace counts zero: "  " with ch a space gives 0, not 2.
int TDataModule1::CountChar(const QString& text, QChar ch)
{
    if (platform::trimText(text).isEmpty())
        return 0;
    return static_cast<int>(text.count(ch));
}

// Sorts by each string's CP1251 bytes; the stable sort keeps strings with equal keys in their
// original order.
void TDataModule1::Sort(QStringList& items)
{
    std::vector<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& s : items)
        keyed.emplace_back(platform::toCp1251(s), s);
    // Byte order: unsigned bytes, so that Cyrillic (0xC0..0xFF) follows Latin.
    const auto byteLess = [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); };
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(), byteLess);
    });
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i] = std::move(keyed[static_cast<std::size_t>(i)].second);
}

// Returns empty when the name or folder is empty, the folder is not a directory, the name is not a
// single plain file name (as "../x" is not), or no such file exists. The name is matched ignoring
// case.
QString SkinFileIn(const QString& skinsFolder, const QString& skinName)
{
    if (skinName.isEmpty() || skinsFolder.isEmpty() || !QFileInfo(skinsFolder).isDir())
        return {};
    const QString fileName = skinName + QStringLiteral(".asz");
    // The name comes from the user's file or a list: it must stay one plain name in Skins.
    if (!platform::isPlainFileName(fileName))
        return {};
    const QString path = platform::findEntryIgnoringCase(skinsFolder, fileName);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Lists the base names of the readable .asz files in the skin directory, sorted.
QStringList TSkinManager::SkinNames() const
{
    if (SkinDirectory.isEmpty())
        return {};
    QStringList names;
    const QFileInfoList files =
        QDir(SkinDirectory).entryInfoList({QStringLiteral("*.asz")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : files)
        names.push_back(f.completeBaseName());
    names.sort();
    return names;
}

// Example: "Skins/Blue.asz" gives "Blue".
QString TSkinManager::SkinName() const
{
    return FSkinFile.isEmpty() ? QString() : QFileInfo(FSkinFile).completeBaseName();
}

// An empty name clears the application's style sheet and forgets the skin file. A name whose file
// is missing or unreadable returns false and leaves the current skin in place.
bool TSkinManager::SetSkinName(const QString& name)
{
    if (name.isEmpty()) {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            app->setStyleSheet(QString());
        FSkinFile.clear();
        return true;
    }
    const QString file = SkinFileIn(SkinDirectory, name);
    return !file.isEmpty() && LoadSkin(file);
}

// The whole file is applied as a UTF-8 style sheet. FSkinFile is recorded even when no
// QApplication exists to apply it.
bool TSkinManager::LoadSkin(const QString& styleSheetFile)
{
    if (styleSheetFile.isEmpty())
        return false;
    const std::optional<QByteArray> skin = platform::readRegularFile(styleSheetFile);
    if (!skin)
        return false;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(QString::fromUtf8(*skin));
    FSkinFile = styleSheetFile;
    return true;
}

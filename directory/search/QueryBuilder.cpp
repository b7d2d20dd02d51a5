#include "directory/search/QueryBuilder.h"

#include "directory/DataModule.h"
#include "directory/search/KeywordIndex.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

const QString Quote = QStringLiteral("\"");

// The keyword box looks at these columns at once.
const QStringList KeywordColumns{QStringLiteral("Main.MEMO"),   QStringLiteral("Main.Title"),
                                 QStringLiteral("Topics.Name"), QStringLiteral("Streets.Name"),
                                 QStringLiteral("Adr.Number"),  QStringLiteral("Phones.Phone")};

void append(TCondition& into, const TCondition& part, const QString& joiner)
{
    if (part.isEmpty())
        return;
    if (!into.isEmpty())
        into.Sql += joiner;
    into.Sql += part.Sql;
    into.Params.insert(into.Params.end(), part.Params.begin(), part.Params.end());
}

// Streets and house numbers are compared whole, as typed (blanks kept), once
// the text is more than blanks.
TCondition equalCondition(const QString& column, const QString& text)
{
    if (platform::trimText(text).isEmpty())
        return {};
    return {column + QStringLiteral(" = ? COLLATE RU_NOCASE"), {platform::DbValue(text)}};
}

// What the caption shows of a box's text: its start when it is too long for
// the panel, cut between characters.
QString captionText(const QString& text)
{
    if (text.size() <= CaptionTextLength)
        return text;
    qsizetype end = CaptionTextLength;
    if (text[end - 1].isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("…");
}

// The texts of the boxes as the caption names them, in the builder's order.
struct TCaptionTexts {
    QString Mega, Title, Street, Number, Topic, Phone, Www, Email;
};

QString describe(const TCaptionTexts& texts)
{
    QString d;
    const auto add = [&d](const QString& text, const QString& prefix) {
        if (platform::trimText(text).isEmpty())
            return;
        if (!d.isEmpty())
            d += QStringLiteral(", ");
        d += prefix + captionText(text);
    };
    add(texts.Mega, QStringLiteral("ключевое слово "));
    add(texts.Title, QStringLiteral("название "));
    add(texts.Street, {});
    add(texts.Number, {});
    add(texts.Topic, QStringLiteral(" в рубрике "));
    // The label keeps with its number where the caption wraps.
    add(texts.Phone, QStringLiteral(" т.\u00A0"));
    add(texts.Www, QStringLiteral(" сайт "));
    add(texts.Email, QStringLiteral(" почта "));
    return QStringLiteral("Вы искали: ") + d;
}

} // namespace

QString RemoveAll(const QString& text, const QString& part)
{
    if (part.isEmpty())
        return text;
    QString s = text;
    return s.remove(part);
}

QStringList SplitWords(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

namespace {

// "all of terms[first, last)" grouped as a balanced tree, so that a text of
// thousands of words stays far below SQLite's limit on expression depth.
TCondition allOf(const std::vector<TCondition>& terms, std::size_t first, std::size_t last)
{
    if (last - first == 1)
        return terms[first];
    const std::size_t mid = first + (last - first) / 2;
    const auto group = [&](std::size_t a, std::size_t b) {
        TCondition c = allOf(terms, a, b);
        if (b - a > 1)
            c.Sql = u'(' + c.Sql + u')';
        return c;
    };
    TCondition left = group(first, mid);
    append(left, group(mid, last), QStringLiteral(" and "));
    return left;
}

// UTF-8 bytes of one character that starts at `text[i]`.
int utf8Bytes(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return 4;
    return 3;
}

// The longest start of `word` of at most `bytes` UTF-8 bytes, cut between characters.
QString cutToBytes(const QString& word, qsizetype bytes)
{
    qsizetype used = 0;
    for (qsizetype i = 0; i < word.size();) {
        const int n = utf8Bytes(word, i);
        if (used + n > bytes)
            return word.left(i);
        used += n;
        i += n == 4 ? 2 : 1;
    }
    return word;
}

TCondition wordCondition(const QStringList& columns, const QStringList& words)
{
    TCondition all;
    if (words.isEmpty())
        return all;
    for (const QString& column : columns) {
        std::vector<TCondition> terms;
        terms.reserve(static_cast<std::size_t>(words.size()));
        for (const QString& word : words)
            terms.push_back({QStringLiteral("(") + column + QStringLiteral(" like ?)"), {platform::DbValue(u'%' + word + u'%')}});
        append(all, allOf(terms, 0, terms.size()), QStringLiteral(" or "));
    }
    return all;
}

qsizetype wordsWithin(const TStatementLimits& limits, const QStringList& columns)
{
    return columns.isEmpty() ? 0 : std::max(0, limits.Parameters) / columns.size();
}

} // namespace

QStringList ConditionWords(const QString& text, int patternBytes, qsizetype maxWords)
{
    // The pattern frames the word with two '%'.
    const qsizetype wordBytes = std::max(0, patternBytes - 2);
    QStringList words;
    QSet<QString> seen;
    for (const QString& word : SplitWords(text)) {
        if (words.size() >= maxWords)
            break;
        // A word typed twice asks for nothing more.
        if (QString cut = cutToBytes(word, wordBytes); !cut.isEmpty() && !seen.contains(cut)) {
            seen.insert(cut);
            words.push_back(std::move(cut));
        }
    }
    return words;
}

TCondition WordCondition(const QStringList& columns, const QString& text, const TStatementLimits& limits)
{
    return wordCondition(columns, ConditionWords(text, limits.PatternBytes, wordsWithin(limits, columns)));
}

namespace {

// The conditions of the boxes that each test one table, numbered as they
// stand in the condition over joined rows.
struct TWhereParts {
    TCondition Title, Topic, Street, Number, Phone, Email, Www;
};

// `part` with each "?" named by its number, counting on from `next`: the
// number of its value in the condition over joined rows.
QString numbered(const TCondition& part, int& next)
{
    QString sql;
    sql.reserve(part.Sql.size() + 4 * static_cast<qsizetype>(part.Params.size()));
    for (const QChar c : part.Sql) {
        sql += c;
        if (c == u'?')
            sql += QString::number(++next);
    }
    return sql;
}

QString allOfSql(const QStringList& parts)
{
    QStringList present;
    for (const QString& p : parts)
        if (!p.isEmpty())
            present += u'(' + p + u')';
    return present.join(QStringLiteral(" and "));
}

// A joined row is an organisation with one of its rubrics and one of its
// addresses (on a known street, with one of its telephones or none), the
// rubric and the address chosen independently of each other. So the boxes
// that each test one table hold together on some joined row exactly when each
// holds on some row of its own table, and the keyword, which holds on one of
// its columns, splits into one such test per table.
TWhereByTable byTable(const std::vector<TCondition>& keyword, const TWhereParts& boxes)
{
    int next = 0;
    QStringList keywordSql;
    for (const TCondition& part : keyword)
        keywordSql += numbered(part, next);
    const QString title = numbered(boxes.Title, next);
    const QString topic = numbered(boxes.Topic, next);
    const QString street = numbered(boxes.Street, next);
    const QString number = numbered(boxes.Number, next);
    const QString phone = numbered(boxes.Phone, next);
    const QString email = numbered(boxes.Email, next);
    const QString www = numbered(boxes.Www, next);
    TWhereByTable parts{allOfSql({title, email, www}), topic, allOfSql({street, number, phone}), !phone.isEmpty(), {}};
    if (!keywordSql.front().isEmpty())
        parts.Keyword = keywordSql;
    return parts;
}

} // namespace

TBuildResult BuildWhere(TFind& find, TBase& base, const TStatementLimits& limits)
{
    if (find.NothingTyped())
        return TBuildResult::NothingTyped;

    const auto clean = [](const QString& text) { return RemoveAll(text, Quote); };
    // The boxes take the parameters in their order; one stays for the list
    // of organisations the keyword index lets through.
    TStatementLimits left = limits;
    left.Parameters = std::max(0, limits.Parameters - 1);
    const auto take = [&left](TCondition part) {
        left.Parameters -= static_cast<int>(part.Params.size());
        return part;
    };
    // The caption names a box by what was typed, or, where the statement
    // could not take all of it, by the words it searched.
    const auto searched = [](const QString& typed, const QString& cleaned, const QStringList& words) {
        return words == ConditionWords(cleaned, std::numeric_limits<int>::max(), std::numeric_limits<qsizetype>::max())
                   ? typed
                   : words.join(u' ');
    };
    const QString mega = clean(find.Mega);
    const QStringList keywords = ConditionWords(mega, left.PatternBytes, wordsWithin(left, KeywordColumns));
    TCaptionTexts caption;
    caption.Mega = searched(find.Mega, mega, keywords);
    const auto words = [&](const QString& column, const QString& typed, const QString& cleaned, QString& shown) {
        const QStringList bound = ConditionWords(cleaned, left.PatternBytes, wordsWithin(left, {column}));
        shown = searched(typed, cleaned, bound);
        return take(wordCondition({column}, bound));
    };
    const auto equal = [&](const QString& column, const QString& typed, QString& shown) {
        TCondition part = left.Parameters > 0 ? take(equalCondition(column, clean(typed))) : TCondition();
        // A text the statement had no room for was not searched.
        shown = part.isEmpty() && !platform::trimText(clean(typed)).isEmpty() ? QString() : typed;
        return part;
    };
    const QString phone = RemoveAll(clean(find.Phone), QStringLiteral("-"));
    // The keyword column by column, so that the condition can also be tested
    // on each column's own table.
    std::vector<TCondition> keyword;
    for (const QString& column : KeywordColumns)
        keyword.push_back(take(wordCondition({column}, keywords)));
    TCondition keywordAny;
    for (const TCondition& part : keyword)
        append(keywordAny, part, QStringLiteral(" or "));
    TWhereParts boxes;
    boxes.Title = words(QStringLiteral("Main.Title"), find.Title, clean(find.Title), caption.Title);
    boxes.Topic = words(QStringLiteral("Topics.Name"), find.Topic, clean(find.Topic), caption.Topic);
    boxes.Street = equal(QStringLiteral("Streets.Name"), find.Street, caption.Street);
    boxes.Number = equal(QStringLiteral("Adr.Number"), find.Number, caption.Number);
    boxes.Phone = words(QStringLiteral("Phones.Phone"), find.Phone, phone, caption.Phone);
    boxes.Email = words(QStringLiteral("Main.Mail"), find.Email, clean(find.Email), caption.Email);
    boxes.Www = words(QStringLiteral("Main.WWW"), find.Www, clean(find.Www), caption.Www);
    const TCondition* const parts[] = {&keywordAny,   &boxes.Title, &boxes.Topic, &boxes.Street,
                                       &boxes.Number, &boxes.Phone, &boxes.Email, &boxes.Www};
    TCondition where;
    for (const TCondition* part : parts)
        if (!part->isEmpty())
            append(where, {QStringLiteral("( ") + part->Sql + QStringLiteral(" )"), part->Params}, QStringLiteral(" and "));
    // Texts of nothing but blanks, quotes or dashes leave no condition: the
    // condition becomes empty, so that a later search with every box empty
    // does not bring back an older one.
    find.Where = where.isEmpty() ? QString() : QStringLiteral(" and ") + where.Sql;
    find.WhereByTable = where.isEmpty() ? TWhereByTable() : byTable(keyword, boxes);
    find.WhereParams = std::move(where.Params);
    find.WhereKeywords = keywords;
    find.WhereCaption = describe(caption);
    base.ResultCaption = find.WhereCaption;
    return where.isEmpty() ? TBuildResult::NothingLeft : TBuildResult::Built;
}

namespace {

// How a statement reaches the rubric links and addresses of its
// organisations: through lists of the ids of those that have matching rows,
// each list read once from its table (and narrowed by `Among`, a test of the
// ids the keyword index lets through, when it is given), or, where the
// tables have indexes by organisation, by looking up each organisation's own
// rows: quicker for the few thousand organisations an index lets through.
struct TRowsReached {
    QString Among;
    bool Lookups = false;
};

// Does the organisation have a rubric that meets `condition` (of Topics
// alone); a rubric's condition is tested once per rubric rather than once
// per organisation that has it. `scan` reads the rubric links in their
// order, each looked up among the rubrics that meet the condition: for a
// condition most rubrics meet (a keyword's letter), that is quicker than
// finding the links of each rubric.
QString rubricRows(const QString& condition, const TRowsReached& reached, bool scan)
{
    const QString topics = (scan ? QStringLiteral("+") : QString()) +
                           QStringLiteral("Jumps.Id_Topic IN (SELECT Topics.id FROM Topics") +
                           (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) + u')';
    if (reached.Lookups)
        return QStringLiteral("EXISTS (SELECT 1 FROM Jumps WHERE Jumps.Id_Main = Main.Id AND ") + topics + u')';
    return QStringLiteral("Main.Id IN (SELECT Jumps.Id_Main FROM Jumps WHERE ") +
           allOfSql({topics, reached.Among.isEmpty() ? QString() : QStringLiteral("Jumps.Id_Main ") + reached.Among}) +
           u')';
}

// Does the organisation have an address on a known street that meets
// `condition`. The telephones join only where one is tested: a telephone's
// condition never holds on an address without one.
QString addressRows(const QString& condition, bool phones, const TRowsReached& reached)
{
    const QString from = QStringLiteral("FROM Adr JOIN Streets ON Streets.id = Adr.Id_Street") +
                         (phones ? QStringLiteral(" JOIN Phones ON Adr.Id = Phones.Id_Adr") : QString());
    if (reached.Lookups)
        return QStringLiteral("EXISTS (SELECT 1 ") + from + QStringLiteral(" WHERE ") +
               allOfSql({QStringLiteral("Adr.Id_Main = Main.Id"), condition}) + u')';
    const QString where =
        allOfSql({condition, reached.Among.isEmpty() ? QString() : QStringLiteral("Adr.Id_Main ") + reached.Among});
    return QStringLiteral("Main.Id IN (SELECT Adr.Id_Main ") + from +
           (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + u')';
}

// The ids of a list test (Main.Id IN (SELECT ...)) joined into one list.
QString unitedLists(const QStringList& tests)
{
    QStringList selects;
    for (const QString& t : tests)
        selects += t.mid(QStringLiteral("Main.Id IN (").size()).chopped(1);
    return QStringLiteral("Main.Id IN (") + selects.join(QStringLiteral(" UNION ALL ")) + u')';
}

// The temporary table of the organisations that have a rubric and an
// address on a known street, by rowid, and the version of the file it was
// read from.
const QString KeptTable = QStringLiteral("temp.SearchableOrganisations");
const QString KeptVersionTable = QStringLiteral("temp.SearchableOrganisationsRead");

// One row per organisation that has a rubric and an address on a known street
// and meets the condition, each record once, with its rowid last; `narrowing`
// numbers the parameter of the organisations the keyword index lets through,
// 0 for none.
QString searchStatement(const TWhereByTable& where, int narrowing, const TSearchShape& shape)
{
    const QString among =
        narrowing > 0 ? QStringLiteral("IN (SELECT value FROM json_each(?%1))").arg(narrowing) : QString();
    const TRowsReached reached{among, shape.Lookups && (narrowing > 0 || shape.MostHoldTheKeyword)};
    QStringList all{where.Main};
    if (!among.isEmpty())
        all += QStringLiteral("Main.Id ") + among;
    // The links of the rubrics the rubric box asks for are found through
    // their rubrics' index; any other rubric condition is tested on every link.
    const bool scanLinks = where.Topic.isEmpty() || !among.isEmpty();
    // KeywordColumns: the note, the title, the rubric, the street, the house
    // number, the telephone. The organisation's own columns first; the rest
    // (in one list of ids) only for an organisation whose own columns lack
    // the words. The keyword comes before the rubric and the address, whose
    // tests every organisation it leaves out is then spared.
    if (where.Keyword.size() == KeywordColumns.size()) {
        const QStringList& k = where.Keyword;
        const QString street = QStringLiteral("Adr.Id_Street IN (SELECT Streets.id FROM Streets WHERE ") + k[3] + u')';
        const QStringList others{
            rubricRows(allOfSql({k[2], where.Topic}), reached, scanLinks),
            addressRows(allOfSql({u'(' + street + QStringLiteral(") or (") + k[4] + u')', where.Address}), where.Phones,
                        reached),
            addressRows(allOfSql({k[5], where.Address}), true, reached)};
        QStringList any{u'(' + k[0] + u')', u'(' + k[1] + u')'};
        if (reached.Lookups)
            any += others;
        else
            any += unitedLists(others);
        all += any.join(QStringLiteral(" or "));
    }
    // Nearly every organisation has a rubric and an address: where no box
    // asks more of them, the organisations are read in their order and each
    // looked up in those lists (the '+' keeps SQLite from reading them the
    // other way round, each by a search of its own), or in the kept table of
    // the organisations that have both. A box's rubric or address implies
    // that the organisation has one.
    const bool anyRubric = where.Topic.isEmpty(), anyAddress = where.Address.isEmpty();
    if (shape.Kept && (anyRubric || anyAddress))
        all += QStringLiteral("+Main.rowid IN (SELECT Id FROM ") + KeptTable + u')';
    const auto scanned = [&](const QString& term, bool any) { return !any || reached.Lookups ? term : u'+' + term; };
    if (!shape.Kept || !anyRubric)
        all += scanned(rubricRows(where.Topic, reached, scanLinks), anyRubric);
    if (!shape.Kept || !anyAddress)
        all += scanned(addressRows(where.Address, where.Phones, reached), anyAddress);
    QStringList selected;
    for (const QString& c : shape.Columns)
        selected += QStringLiteral("Main.") + c;
    if (selected.isEmpty())
        selected += QStringLiteral("Main.*");
    return QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(", Main.rowid FROM Main WHERE ") +
           allOfSql(all);
}

// A title's compareText key as bytes that compare as the key does, each
// weight in a code of its own: ASCII in one byte, the Russian letters (which
// weigh more than any other character) in one byte from 0xC0, any other
// character in three bytes from 0x80. The codes keep the weights' order and
// none is the start of another, so the bytes compare as the weights do. The
// first sixteen bytes, zero-padded, stand apart for the many titles that differ
// early; the rest lie in the list's one string.
struct TTextKey {
    std::array<quint64, 2> Head{};
    quint32 Rest = 0;   // where the bytes after the head start
    quint32 Length = 0; // all the key's bytes
    qint64 RowId = 0;
    int Row = 0;

    // Bytes in order, the shorter of two keys that agree to its end first,
    // then the rowid.
    static bool less(const TTextKey& a, const TTextKey& b, const char* rest)
    {
        if (a.Head[0] != b.Head[0])
            return a.Head[0] < b.Head[0];
        if (a.Head[1] != b.Head[1])
            return a.Head[1] < b.Head[1];
        constexpr std::size_t head = sizeof a.Head;
        const std::size_t n = std::min(a.Length, b.Length);
        if (n > head)
            if (const int c = std::memcmp(rest + a.Rest, rest + b.Rest, n - head); c != 0)
                return c < 0;
        if (a.Length != b.Length)
            return a.Length < b.Length;
        return a.RowId < b.RowId;
    }
};

// compareText's weights: a character's own code, or from 0x20000 for the
// Russian letters.
constexpr char32_t RussianWeights = 0x20000;

TTextKey textKey(const QString& text, std::string& rest, qint64 rowid, int row)
{
    TTextKey key{{}, static_cast<quint32>(rest.size()), 0, rowid, row};
    const auto put = [&](unsigned b) {
        constexpr quint32 word = sizeof(quint64);
        if (key.Length < sizeof key.Head)
            key.Head[key.Length / word] |= quint64(b & 0xFF) << (8 * (word - 1 - key.Length % word));
        else
            rest.push_back(static_cast<char>(b));
        ++key.Length;
    };
    platform::forEachCompareWeight(text, [&](char32_t w) {
        if (w < 0x80) {
            put(w);
        } else if (w >= RussianWeights) {
            put(0xC0 + (w - RussianWeights));
        } else {
            put(0x80 + (w >> 12));
            put(w >> 4);
            put(w & 0x0F);
        }
    });
    return key;
}

// The statement's rows in the order of their titles as "ORDER BY Main.Title
// COLLATE RU_NOCASE, Main.rowid" puts them: NULL first, then numbers, texts
// in the Russian order, blobs; equal titles by rowid. Sorted here, where only
// a key and a row number move, rather than by SQLite, which would carry every
// row whole (notes, header pictures) through its sort.
std::vector<int> titleOrder(const platform::DbDataset& set)
{
    using platform::DbValue;
    const int title = set.columnIndex(QStringLiteral("Title"));
    const int rowid = set.columnCount() - 1;
    struct Other {
        DbValue Title;
        qint64 RowId;
        int Row;
    };
    std::vector<TTextKey> texts;
    texts.reserve(static_cast<std::size_t>(set.recordCount()));
    std::vector<Other> nulls, numbers, blobs;
    std::string rest;
    for (int r = 0; r < set.recordCount(); ++r) {
        const platform::DbRow row = set.row(r);
        const qint64 id = row.field(rowid).asInteger();
        const DbValue& value = row.field(title).stored();
        if (const QString* text = std::get_if<QString>(&value.data())) {
            texts.push_back(textKey(*text, rest, id, r));
            continue;
        }
        (value.isNull() ? nulls : value.type() == DbValue::Type::Blob ? blobs : numbers).push_back({value, id, r});
    }
    std::sort(texts.begin(), texts.end(),
              [bytes = rest.data()](const TTextKey& a, const TTextKey& b) { return TTextKey::less(a, b, bytes); });
    std::sort(nulls.begin(), nulls.end(), [](const Other& a, const Other& b) { return a.RowId < b.RowId; });
    std::sort(numbers.begin(), numbers.end(), [](const Other& a, const Other& b) {
        const auto& x = a.Title.data();
        const auto& y = b.Title.data();
        if (std::holds_alternative<qint64>(x) && std::holds_alternative<qint64>(y))
            return std::get<qint64>(x) != std::get<qint64>(y) ? std::get<qint64>(x) < std::get<qint64>(y)
                                                              : a.RowId < b.RowId;
        const auto number = [](const auto& v) {
            return std::holds_alternative<qint64>(v) ? static_cast<long double>(std::get<qint64>(v))
                                                     : static_cast<long double>(std::get<double>(v));
        };
        return number(x) != number(y) ? number(x) < number(y) : a.RowId < b.RowId;
    });
    std::sort(blobs.begin(), blobs.end(), [](const Other& a, const Other& b) {
        const QByteArray& x = std::get<QByteArray>(a.Title.data());
        const QByteArray& y = std::get<QByteArray>(b.Title.data());
        return x != y ? x < y : a.RowId < b.RowId;
    });
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(set.recordCount()));
    for (const Other& r : nulls)
        order.push_back(r.Row);
    for (const Other& r : numbers)
        order.push_back(r.Row);
    for (const TTextKey& r : texts)
        order.push_back(r.Row);
    for (const Other& r : blobs)
        order.push_back(r.Row);
    return order;
}

QString idList(const std::vector<qint64>& ids)
{
    QString json = QStringLiteral("[");
    json.reserve(static_cast<qsizetype>(ids.size()) * 7 + 2);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            json += u',';
        json += QString::number(ids[i]);
    }
    return json + u']';
}

} // namespace

QString SearchStatement(const TFind& find, const TSearchShape& shape)
{
    return searchStatement(find.WhereByTable, 0, shape);
}

QString NarrowedSearchStatement(const TFind& find, const TSearchShape& shape)
{
    return searchStatement(find.WhereByTable, static_cast<int>(find.WhereParams.size()) + 1, shape);
}

bool KeepSearchableOrganisations(platform::DbConnection& db)
{
    using platform::DbValue;
    // Another connection's change to the file, its schema included, gives
    // the file another data version.
    const DbValue version = db.scalar(QStringLiteral("PRAGMA data_version"));
    const bool kept = !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = ?"),
                                 {KeptVersionTable.mid(5)})
                           .isNull();
    if (kept && db.scalar(QStringLiteral("SELECT DataVersion FROM ") + KeptVersionTable) == version)
        return true;
    db.execScript(QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %2;"
                                 "CREATE TABLE %1 (Id INTEGER PRIMARY KEY); CREATE TABLE %2 (DataVersion);")
                      .arg(KeptTable, KeptVersionTable));
    const TRowsReached lists;
    db.exec(QStringLiteral("INSERT INTO %1 SELECT Main.rowid FROM Main WHERE +%2 AND +%3")
                .arg(KeptTable, rubricRows({}, lists, true), addressRows({}, false, lists)));
    db.exec(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(KeptVersionTable), {version});
    return true;
}

bool OrganisationRowsIndexed(platform::DbConnection& db)
{
    // An index whose first column is the one a lookup compares, on all rows.
    const auto indexed = [&](const QString& table, const QString& column) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM pragma_index_list(?1) AS l JOIN pragma_index_info(l.name) "
                                        "AS c WHERE l.partial = 0 AND c.seqno = 0 AND c.name = ?2 COLLATE NOCASE"),
                         {table, column}) != platform::DbValue(0);
    };
    return indexed(QStringLiteral("Jumps"), QStringLiteral("Id_Main")) &&
           indexed(QStringLiteral("Adr"), QStringLiteral("Id_Main")) &&
           indexed(QStringLiteral("Phones"), QStringLiteral("Id_Adr"));
}

bool MostHoldTheKeyword(platform::DbConnection& db, const TFind& find)
{
    const QStringList& keyword = find.WhereByTable.Keyword;
    if (keyword.size() != KeywordColumns.size())
        return false;
    // The note's and the title's tests come first and name the first values.
    const QString own = u'(' + keyword[0] + QStringLiteral(") or (") + keyword[1] + u')';
    const auto values = static_cast<std::size_t>(own.count(u'?'));
    if (values > find.WhereParams.size())
        return false;
    platform::DbParams params;
    for (std::size_t i = 0; i < values; ++i)
        params.add(find.WhereParams[i]);
    constexpr int Sample = 256;
    const platform::DbValue lacking = db.scalar(
        QStringLiteral("SELECT count(*) FROM (SELECT Main.MEMO, Main.Title FROM Main LIMIT %1) AS Main WHERE NOT (%2)")
            .arg(Sample)
            .arg(own),
        params);
    const auto* count = std::get_if<qint64>(&lacking.data());
    return count && *count <= Sample / 4;
}

TSearchShape SearchShapeOf(platform::DbConnection& db, const TFind& find, bool narrowed)
{
    // What cannot be learnt of the file leaves the statement as it is
    // without it: the statement then reports what is wrong with the file.
    TSearchShape shape;
    try {
        shape.Columns = SearchColumns(db);
    } catch (const platform::DbError&) {
        shape.Columns.clear();
    }
    try {
        shape.MostHoldTheKeyword = !narrowed && MostHoldTheKeyword(db, find);
        shape.Lookups = (narrowed || shape.MostHoldTheKeyword) && OrganisationRowsIndexed(db);
    } catch (const platform::DbError&) {
        shape.Lookups = false;
    }
    try {
        shape.Kept = KeepSearchableOrganisations(db);
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the organisations with a rubric and an address are not kept --" << e.what();
        shape.Kept = false;
    }
    return shape;
}

void PrepareSearch(TDataModule1& dm)
{
    if (!dm.ADOConnection1.isOpen() || dm.InfoRefusal())
        return;
    try {
        // On the connection the searches run on.
        dm.ReadInfo([](platform::DbConnection& db) { return KeepSearchableOrganisations(db); });
    } catch (const platform::DbError& e) {
        qCWarning(lcDirectory) << "the organisations with a rubric and an address are not kept --" << e.what();
    }
}

QStringList SearchColumns(platform::DbConnection& db)
{
    const QStringList present = db.columnNames(QStringLiteral("Main"));
    QStringList columns;
    for (const QString& c : ResultListColumns())
        if (present.contains(c, Qt::CaseInsensitive))
            columns += c;
    return columns;
}

platform::DbDataset::Order SearchOrder() { return titleOrder; }

TSearchRun RunSearch(TDataModule1& dm, TTown& town)
{
    if (!town.Opened || !town.Find || !town.Base || dm.InfoTown() != &town)
        return {};
    TFind& find = *town.Find;
    TBase& base = *town.Base;
    const QString oldCaption = base.ResultCaption;
    const QString oldWhere = find.Where;
    const TWhereByTable oldByTable = find.WhereByTable;
    const std::vector<platform::DbValue> oldParams = find.WhereParams;
    const QString oldWhereCaption = find.WhereCaption;
    const QStringList oldKeywords = find.WhereKeywords;

    sqlite3* db = dm.ADOConnection1.handle();
    const TStatementLimits limits = db ? TStatementLimits{sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1),
                                                          sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1)}
                                       : TStatementLimits{};
    switch (BuildWhere(find, base, limits)) {
    case TBuildResult::NothingLeft:
        // Nothing is searched; the cards show again under the new caption, as
        // the organisation query's last rows say.
        return {dm.QMain.isOpen() && dm.QMain.recordCount() > 0 ? TSearchOutcome::Found
                                                                : TSearchOutcome::NothingFound,
                {}};
    case TBuildResult::NothingTyped:
        if (find.Where.isEmpty())
            return {};
        // The previous search again: its own caption, not that of whatever
        // list was shown since.
        base.ResultCaption = find.WhereCaption;
        break;
    case TBuildResult::Built:
        break;
    }

    platform::DbParams params;
    for (const platform::DbValue& v : find.WhereParams)
        params.add(v);
    std::optional<std::vector<qint64>> candidates;
    if (town.Keywords && !find.WhereKeywords.isEmpty())
        candidates = town.Keywords->Candidates(find.WhereKeywords);
    // The statement is shaped on the connection it runs on, off the window's
    // thread (the kept table is that connection's), from a copy of the
    // search: the city's may change while the window waits.
    const TSearchRun run = OpenOrganisations(dm, [&, find = std::as_const(find)](platform::DbConnection& db) {
        const TSearchShape shape = SearchShapeOf(db, find, candidates.has_value());
        platform::DbDataset rows(&db);
        if (candidates) {
            platform::DbParams narrowed = params;
            narrowed.add(idList(*candidates));
            try {
                rows.open(NarrowedSearchStatement(find, shape), narrowed, titleOrder);
                return rows;
            } catch (const platform::DbError& e) {
                // Damage is the file's: the search without the index would
                // meet it as well.
                if (e.damaged())
                    throw;
                qCWarning(lcDirectory) << "the keyword search narrowed by its index failed --" << e.what();
            }
        }
        rows.open(SearchStatement(find, shape), params, titleOrder);
        return rows;
    });
    if (!run.Listed()) {
        base.ResultCaption = oldCaption;
        find.Where = oldWhere;
        find.WhereByTable = oldByTable;
        find.WhereParams = oldParams;
        find.WhereCaption = oldWhereCaption;
        find.WhereKeywords = oldKeywords;
    }
    return run;
}

#include "directory/search/QueryBuilder.h"

#include "directory/DataModule.h"
#include "directory/search/KeywordIndex.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <optional>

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
    const TCondition parts[] = {
        take(wordCondition(KeywordColumns, keywords)),
        words(QStringLiteral("Main.Title"), find.Title, clean(find.Title), caption.Title),
        words(QStringLiteral("Topics.Name"), find.Topic, clean(find.Topic), caption.Topic),
        equal(QStringLiteral("Streets.Name"), find.Street, caption.Street),
        equal(QStringLiteral("Adr.Number"), find.Number, caption.Number),
        words(QStringLiteral("Phones.Phone"), find.Phone, phone, caption.Phone),
        words(QStringLiteral("Main.Mail"), find.Email, clean(find.Email), caption.Email),
        words(QStringLiteral("Main.WWW"), find.Www, clean(find.Www), caption.Www),
    };
    TCondition where;
    for (const TCondition& part : parts)
        if (!part.isEmpty())
            append(where, {QStringLiteral("( ") + part.Sql + QStringLiteral(" )"), part.Params}, QStringLiteral(" and "));
    // Texts of nothing but blanks, quotes or dashes leave no condition: the
    // condition becomes empty, so that a later search with every box empty
    // does not bring back an older one.
    find.Where = where.isEmpty() ? QString() : QStringLiteral(" and ") + where.Sql;
    find.WhereParams = std::move(where.Params);
    find.WhereKeywords = keywords;
    find.WhereCaption = describe(caption);
    base.ResultCaption = find.WhereCaption;
    return where.isEmpty() ? TBuildResult::NothingLeft : TBuildResult::Built;
}

namespace {

QString searchStatement(const QString& where, const QString& narrowing)
{
    // One row per organisation without comparing whole rows: the joined rows
    // only pick the ids.
    return QStringLiteral("SELECT Main.* FROM Main WHERE Main.Id IN (SELECT Main.Id FROM Main"
                          " JOIN Adr ON Main.Id = Adr.Id_Main"
                          " LEFT JOIN Phones ON Adr.Id = Phones.Id_Adr"
                          " JOIN Jumps ON Main.Id = Jumps.Id_Main"
                          " JOIN Streets ON Streets.id = Adr.Id_Street"
                          " JOIN Topics ON Topics.id = Jumps.Id_Topic"
                          " WHERE 1=1")
           + where + narrowing + QStringLiteral(") ORDER BY Main.Title COLLATE RU_NOCASE");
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

QString SearchStatement(const QString& where) { return searchStatement(where, {}); }

QString NarrowedSearchStatement(const QString& where)
{
    return searchStatement(where, QStringLiteral(" and Main.Id IN (SELECT value FROM json_each(?))"));
}

TSearchRun RunSearch(TDataModule1& dm, TTown& town)
{
    if (!town.Opened || !town.Find || !town.Base || dm.InfoTown() != &town)
        return {};
    TFind& find = *town.Find;
    TBase& base = *town.Base;
    const QString oldCaption = base.ResultCaption;
    const QString oldWhere = find.Where;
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
    TSearchRun run;
    if (candidates) {
        platform::DbParams narrowed = params;
        narrowed.add(idList(*candidates));
        run = OpenOrganisations(dm, NarrowedSearchStatement(find.Where), narrowed);
        if (run.Outcome == TSearchOutcome::Failed)
            qCWarning(lcDirectory) << "the keyword search narrowed by its index failed --" << run.Error;
    }
    if (!candidates || run.Outcome == TSearchOutcome::Failed)
        run = OpenOrganisations(dm, SearchStatement(find.Where), params);
    if (run.Outcome == TSearchOutcome::Failed) {
        base.ResultCaption = oldCaption;
        find.Where = oldWhere;
        find.WhereParams = oldParams;
        find.WhereCaption = oldWhereCaption;
        find.WhereKeywords = oldKeywords;
    }
    return run;
}

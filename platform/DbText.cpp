#include "platform/DbText.h"

#include "platform/TextUtil.h"

#include <QList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace {

struct LikeItem {
    enum Kind : unsigned char { Literal, One, Any } kind;
    char16_t unit; // folded UTF-16 unit of a literal
};

struct LikePattern {
    QByteArray source; // the pattern's UTF-8, as SQLite hands it over
    std::optional<char32_t> escape;
    std::vector<LikeItem> items;
};

void appendLiteral(std::vector<LikeItem>& items, QString& run)
{
    if (run.isEmpty())
        return;
    // A whole run folds at once, the way upperText folds any text.
    for (const QChar c : upperText(run))
        items.push_back({LikeItem::Literal, c.unicode()});
    run.clear();
}

LikePattern compile(const QString& pattern, std::optional<char32_t> escape)
{
    LikePattern p{pattern.toUtf8(), escape, {}};
    const QList<uint> points = pattern.toUcs4();
    QString run;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (escape && c == *escape && i + 1 < points.size()) {
            const char32_t next = points[++i];
            run += QString::fromUcs4(&next, 1);
        } else if (c == U'%') {
            appendLiteral(p.items, run);
            if (p.items.empty() || p.items.back().kind != LikeItem::Any)
                p.items.push_back({LikeItem::Any, 0});
        } else if (c == U'_') {
            appendLiteral(p.items, run);
            p.items.push_back({LikeItem::One, 0});
        } else {
            run += QString::fromUcs4(&c, 1);
        }
    }
    appendLiteral(p.items, run);
    return p;
}

// Matching with a return to the last '%' when a later item fails: linear for
// the usual "%word%" patterns, never recursive.
bool matchFolded(const std::vector<LikeItem>& items, QStringView text)
{
    const qsizetype n = text.size();
    auto width = [&](qsizetype i) -> qsizetype {
        return text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate() ? 2 : 1;
    };
    const std::size_t none = items.size();
    std::size_t pi = 0, starItem = none;
    qsizetype ti = 0, starText = 0;
    while (ti < n) {
        if (pi < items.size()) {
            const LikeItem& it = items[pi];
            if (it.kind == LikeItem::Any) {
                starItem = pi++;
                starText = ti;
                continue;
            }
            if (it.kind == LikeItem::One) {
                ti += width(ti);
                ++pi;
                continue;
            }
            if (it.unit == text[ti].unicode()) {
                ++ti;
                ++pi;
                continue;
            }
        }
        if (starItem == none)
            return false;
        pi = starItem + 1;
        starText += width(starText);
        ti = starText;
    }
    while (pi < items.size() && items[pi].kind == LikeItem::Any)
        ++pi;
    return pi == items.size();
}

// One character of stored UTF-8 upper-cased the way upperText does, for the
// characters of nearly every stored text: everything below U+0587 but the few
// letters whose capital is two letters, and the punctuation and symbols of
// U+2000..U+214F ("№", dashes, quotes), each of which folds to one UTF-16 unit.
// False, with `p` where it was, for any other character, which then takes the
// general way.
bool nextQuickFolded(const unsigned char*& p, const unsigned char* end, char16_t& out)
{
    const unsigned c = p[0];
    if (c < 0x80) {
        out = static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        ++p;
        return true;
    }
    char16_t u;
    if ((c & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        u = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
        if (u < 0x80 || u >= 0x0587 || u == 0x00DF || u == 0x0149 || u == 0x01F0 || u == 0x0390 || u == 0x03B0)
            return false;
        p += 2;
    } else if ((c & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        u = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        if (u < 0x2000 || u > 0x214F)
            return false;
        p += 3;
    } else {
        return false;
    }
    if (u >= 0x0400 && u <= 0x045F) // the Cyrillic letters of Russian and its neighbours
        out = u >= 0x0450 ? u - 0x50 : u >= 0x0430 ? u - 0x20 : u;
    else
        out = static_cast<char16_t>(QChar::toUpper(char32_t(u)));
    return true;
}

// The whole stored text upper-cased the quick way; false for a text with a
// character only the general way folds.
bool quickFold(const unsigned char* p, const unsigned char* end, std::u16string& out)
{
    out.clear();
    while (p < end) {
        char16_t u;
        if (!nextQuickFolded(p, end, u))
            return false;
        out.push_back(u);
    }
    return true;
}

// nextQuickFolded with the characters of nearly every stored text, ASCII
// and the Cyrillic letters of U+0400..U+045F, decoded and folded in place.
inline bool nextFolded(const unsigned char*& p, const unsigned char* end, char16_t& out)
{
    const unsigned c = p[0];
    if (c < 0x80) {
        out = static_cast<char16_t>(c - 'a' < 26u ? c - 0x20 : c);
        ++p;
        return true;
    }
    if ((c == 0xD0 || (c == 0xD1 && end - p >= 2 && p[1] < 0xA0)) && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        const auto u = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
        out = u >= 0x0450 ? u - 0x50 : u >= 0x0430 ? u - 0x20 : u;
        p += 2;
        return true;
    }
    return nextQuickFolded(p, end, out);
}

enum class QuickMatch { Yes, No, Unknown };

// matchFolded on stored UTF-8, folding each character as it is reached and
// stopping as soon as the rest of the pattern is '%': most texts of a search
// hold the word, or lack it, long before a character the quick folding does
// not cover. Unknown once such a character is reached: every character before
// it folded to one unit, so what was decided until then stands, but the rest
// takes the general way.
QuickMatch matchQuick(const std::vector<LikeItem>& items, const unsigned char* text, const unsigned char* end)
{
    const std::size_t none = items.size();
    std::size_t pi = 0, starItem = none;
    const unsigned char* ti = text;
    const unsigned char* starText = text;
    while (ti < end) {
        if (pi < items.size()) {
            const LikeItem& it = items[pi];
            if (it.kind == LikeItem::Any) {
                if (pi + 1 == items.size())
                    return QuickMatch::Yes;
                starItem = pi++;
                starText = ti;
                continue;
            }
            const unsigned char* next = ti;
            char16_t unit;
            if (!nextFolded(next, end, unit))
                return QuickMatch::Unknown;
            if (it.kind == LikeItem::One || it.unit == unit) {
                ti = next;
                ++pi;
                continue;
            }
            if (starItem != none && ti == starText) {
                // The first item after the '%' fails here: the next try starts
                // one character on, which is read already.
                ti = starText = next;
                continue;
            }
        }
        if (starItem == none)
            return QuickMatch::No;
        pi = starItem + 1;
        char16_t skipped;
        if (!nextFolded(starText, end, skipped))
            return QuickMatch::Unknown;
        ti = starText;
    }
    while (pi < items.size() && items[pi].kind == LikeItem::Any)
        ++pi;
    return pi == items.size() ? QuickMatch::Yes : QuickMatch::No;
}

QString valueText(sqlite3_value* v)
{
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(s, sqlite3_value_bytes(v));
}

// The text LIKE compares a stored value as: upper-cased the quick way when it
// can be, else through upperText. `quick` and `slow` hold what the view shows.
QStringView foldedValue(sqlite3_value* v, std::u16string& quick, QString& slow)
{
    const auto* text = sqlite3_value_text(v);
    if (quickFold(text, text + sqlite3_value_bytes(v), quick))
        return QStringView(quick.data(), static_cast<qsizetype>(quick.size()));
    slow = upperText(valueText(v));
    return slow;
}

void likeFoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    std::u16string quick;
    QString slow;
    const QStringView folded = foldedValue(argv[0], quick, slow);
    sqlite3_result_text16(ctx, folded.utf16(), static_cast<int>(folded.size() * 2), SQLITE_TRANSIENT);
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, text[, escape]) is what "text LIKE pattern [ESCAPE escape]" calls.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL, as for any comparison with NULL
    std::optional<char32_t> escape;
    if (argc == 3) {
        const QList<uint> e = valueText(argv[2]).toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    // A bound or literal pattern is compiled once per statement. SQLite may free
    // what it is given at once, so the new pattern is handed over last.
    // The text first, then its length: SQLite's order for a value converted to text.
    const auto* patternText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArrayView source(patternText, sqlite3_value_bytes(argv[0]));
    const auto* cached = static_cast<const LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<LikePattern> fresh;
    if (!cached || cached->escape != escape || cached->source != source) {
        // A pattern is measured once, as it is compiled.
        if (source.size() > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        fresh = std::make_unique<LikePattern>(compile(valueText(argv[0]), escape));
        cached = fresh.get();
    }
    const auto* text = sqlite3_value_text(argv[1]);
    QuickMatch match = matchQuick(cached->items, text, text + sqlite3_value_bytes(argv[1]));
    if (match == QuickMatch::Unknown)
        match = matchFolded(cached->items, upperText(valueText(argv[1]))) ? QuickMatch::Yes : QuickMatch::No;
    sqlite3_result_int(ctx, match == QuickMatch::Yes ? 1 : 0);
    if (fresh)
        sqlite3_set_auxdata(ctx, 0, fresh.release(), [](void* p) { delete static_cast<LikePattern*>(p); });
}


// One character of one to three UTF-8 bytes (ASCII, Cyrillic, the signs of
// names); false for longer or damaged sequences.
bool nextShortChar(const unsigned char*& p, const unsigned char* end, char16_t& c)
{
    if (p[0] < 0x80) {
        c = p[0];
        ++p;
        return true;
    }
    if ((p[0] & 0xE0) == 0xC0) {
        if (end - p < 2 || (p[1] & 0xC0) != 0x80)
            return false;
        c = static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        p += 2;
        return c >= 0x80;
    }
    if ((p[0] & 0xF0) != 0xE0 || end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
        return false;
    c = static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
    p += 3;
    // Overlong forms and surrogates go the long way.
    return c >= 0x800 && (c < 0xD800 || c > 0xDFFF);
}

int ruNoCase(void*, int bytes1, const void* text1, int bytes2, const void* text2)
{
    // SQLite hands over the stored UTF-8 as it is; converting every text for
    // every comparison of a sort would cost more than the comparison.
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    const unsigned char* const endA = a + bytes1;
    const unsigned char* const endB = b + bytes2;
    while (a < endA && b < endB) {
        char16_t ca, cb;
        int wa = -1, wb = -1;
        if (nextShortChar(a, endA, ca) && nextShortChar(b, endB, cb)) {
            wa = quickCompareWeight(ca);
            wb = quickCompareWeight(cb);
        }
        if (wa < 0 || wb < 0)
            return compareText(QString::fromUtf8(static_cast<const char*>(text1), bytes1),
                               QString::fromUtf8(static_cast<const char*>(text2), bytes2));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // Upper-casing never shortens a text, so the shorter one stays first.
    return a < endA ? 1 : (b < endB ? -1 : 0);
}

} // namespace

bool likeMatch(const QString& pattern, const QString& text, std::optional<char32_t> escape)
{
    return matchFolded(compile(pattern, escape).items, upperText(text));
}

QStringList likeLiteralRuns(const QString& pattern)
{
    QStringList runs;
    QString run;
    for (const LikeItem& item : compile(pattern, std::nullopt).items) {
        if (item.kind == LikeItem::Literal) {
            run += QChar(item.unit);
        } else if (!run.isEmpty()) {
            runs += run;
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs += run;
    return runs;
}

QString likeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == likeEscapeChar)
            out += likeEscapeChar;
        out += c;
    }
    return out;
}

QString likeContains(const QString& text) { return u'%' + likeEscape(text) + u'%'; }

int registerTextFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like_fold", 1, flags, nullptr, likeFoldFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "RU_NOCASE", SQLITE_UTF8, nullptr, ruNoCase, nullptr);
    return rc;
}

} // namespace platform

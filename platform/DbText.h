#pragma once
// Text comparison inside SQL, the way the directory's queries were written for:
// LIKE and = ignore letter case in Cyrillic as well as Latin text.
//
// LIKE takes the wildcards '%' (any run of characters, none included) and '_'
// (exactly one character); there are no character classes. Letters fold through
// upperText, the folding of the whole program, so "ёлка" LIKE "%ЁЛ%" holds while
// Е and Ё stay different letters. "x LIKE p ESCAPE c" makes the character after
// c literal. The built-in LIKE folds ASCII only, so every connection replaces it.
//
// RU_NOCASE is a collation that orders by compareText: letter case ignored, Ё
// right after Е. SQLite has no way to change the default collation, so
// statements name it: "Name = ? COLLATE RU_NOCASE", "ORDER BY Name COLLATE
// RU_NOCASE" (or a column is declared with it).
//
// Text typed by a user reaches LIKE as a bound parameter. To find it as typed,
// with '%' and '_' taken literally, bind likeContains(text) and write
// "Column LIKE ? ESCAPE '\'".
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace platform {

inline constexpr char16_t likeEscapeChar = u'\\';

bool likeMatch(const QString& pattern, const QString& text, std::optional<char32_t> escape = std::nullopt);

// `text` with '%', '_' and the escape character each preceded by likeEscapeChar.
QString likeEscape(const QString& text);
// The pattern that finds `text` anywhere: "%" + likeEscape(text) + "%".
QString likeContains(const QString& text);

// The texts between the wildcards of a LIKE pattern without ESCAPE, folded as
// LIKE compares them: every text the pattern matches holds each of them once
// it is folded by like_fold. What an index of folded texts may narrow by.
QStringList likeLiteralRuns(const QString& pattern);

// Registers LIKE (with and without ESCAPE), RU_NOCASE and like_fold(x) on one
// connection: like_fold gives the text LIKE compares x as (NULL for NULL);
// returns SQLite's result code.
int registerTextFunctions(sqlite3* db);

} // namespace platform

#pragma once
// Text helpers with the rules the stored data were written under: trimming drops
// every character up to U+0020 (control characters included, U+00A0 kept), and
// letter case folds Cyrillic, Ё included.
#include <QString>
#include <optional>

namespace platform {

QString trimText(const QString& s);
QString trimLeftText(const QString& s);
QString trimRightText(const QString& s);

QString upperText(const QString& s);
QString lowerText(const QString& s);
// Equality ignoring letter case.
bool sameText(const QString& a, const QString& b);
// Ordering ignoring letter case; Ё sorts right after Е. Returns <0, 0 or >0.
int compareText(const QString& a, const QString& b);
// Does `text` contain `part`, ignoring letter case.
bool containsText(const QString& text, const QString& part);

// Strict decimal integer: optional sign, digits only, no blanks.
std::optional<qint64> parseInteger(const QString& s);
std::optional<int> parseInt32(const QString& s);
// Floating-point text as the user's locale writes it; a '.' is accepted too.
std::optional<double> parseLocaleDouble(const QString& s);
// General format with 15 significant digits, no group separators, C locale.
QString formatFloat(double v);
// A fixed number of decimals after the user's decimal separator, no group
// separators: what the patterns "#0", "#0.0" and "#0.00" write.
QString formatFixed(double v, int decimals);
// "True"/"False" as the settings files store booleans.
QString boolText(bool v);
// "True"/"False" in any letter case, or an integer (non-zero is true).
std::optional<bool> parseBoolText(const QString& s);

// `name` in Russian quotes «…» as a message names it: quotes of its own
// become the inner „…“, and a name that is wholly in quotes keeps its one pair.
QString quotedName(const QString& name);

// The Russian plural form for a count: 1, 21 → one; 2..4, 22 → few; else many.
QString pluralText(int n, const QString& one, const QString& few, const QString& many);

} // namespace platform

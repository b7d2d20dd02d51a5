#pragma once
// Text helpers with the rules the stored data were written under: trimming drops
// every character up to U+0020 (control characters included, U+00A0 kept), and
// letter case folds Cyrillic, Ё included.
#include <QString>
#include <optional>
#include <string>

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
// A key that orders texts as compareText does, made once per text for a long
// sort: compareText(a, b) has the sign of compareKey(a).compare(compareKey(b)).
// Its weights are the code units of the upper-cased text, the Russian letters
// moved above all others (from 0x20000, Ё right after Е).
std::u32string compareKey(const QString& s);

// compareKey's weight of a code unit of nearly every stored text (ASCII, the
// Russian alphabet and Ё, the signs that have no case: those of Latin-1 but
// the micro sign, whose upper case is a Greek letter, the dashes and quotes,
// "№"), found without an upper-case copy; -1 for any other unit.
inline int quickCompareWeight(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? c - 0x20 : c;
    if (c >= 0x0410 && c <= 0x042F)
        return 0x20000 + (c - 0x0410) * 2;
    if (c >= 0x0430 && c <= 0x044F)
        return 0x20000 + (c - 0x0430) * 2;
    if (c == 0x0401 || c == 0x0451)
        return 0x20000 + (0x0415 - 0x0410) * 2 + 1;
    if ((c >= 0x00A0 && c <= 0x00BF && c != 0x00B5) || (c >= 0x2010 && c <= 0x205E) || c == 0x2116)
        return c;
    return -1;
}

// compareKey's weights of `s` handed to `put` one by one: the quick way for
// a text of such units alone, else through compareKey.
template <class Put>
void forEachCompareWeight(QStringView s, Put&& put)
{
    for (const QChar c : s)
        if (quickCompareWeight(c.unicode()) < 0) {
            for (const char32_t w : compareKey(s.toString()))
                put(w);
            return;
        }
    for (const QChar c : s)
        put(static_cast<char32_t>(quickCompareWeight(c.unicode())));
}
// Does `text` contain `part`, ignoring letter case.
bool containsText(const QString& text, const QString& part);

// Strict decimal integer: optional sign, digits only, no blanks.
std::optional<qint64> parseInteger(QStringView s);
std::optional<int> parseInt32(QStringView s);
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

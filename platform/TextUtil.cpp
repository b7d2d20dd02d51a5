/*
 * Text routines with the stored data's rules: trimming, case-insensitive equality, ordering and
 * search, strict integer and locale-aware number parsing, boolean text, Russian quoting and plural
 * forms. compareText and compareKey share weight, so a key built once orders texts exactly as a
 * direct comparison does.
 */
#include "platform/TextUtil.h"

#include <QLocale>
#include <cmath>

namespace platform {

QString trimText(const QString& s)
{
    // Drops every unit up to U+0020 at both ends; on an all-blank text b and e meet, giving an
    // empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString trimLeftText(const QString& s)
{
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= 0x20)
        ++b;
    return s.mid(b);
}

QString trimRightText(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= 0x20)
        --e;
    return s.left(e);
}

QString upperText(const QString& s) { return s.toUpper(); }
QString lowerText(const QString& s) { return s.toLower(); }

bool sameText(const QString& a, const QString& b)
{
    // The lengths must agree before the upper-case forms are compared.
    return a.size() == b.size() && a.toUpper() == b.toUpper();
}

namespace {
// Weight of one upper-cased character: Cyrillic letters get room so that Ё
// falls between Е and Ж; everything else keeps its code point order.
int weight(char16_t c)
{
    // Example: Е (U+0415) weighs 0x2000A, Ё 0x2000B and Ж (U+0416) 0x2000C, all above any 16-bit
    // code unit.
    if (c >= 0x0410 && c <= 0x042F)
        return 0x20000 + (c - 0x0410) * 2;
    if (c == 0x0401)
        return 0x20000 + (0x0415 - 0x0410) * 2 + 1;
    return c;
}
} // namespace

int compareText(const QString& a, const QString& b)
{
    const QString ua = a.toUpper(), ub = b.toUpper();
    const qsizetype n = std::min(ua.size(), ub.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int wa = weight(ua[i].unicode()), wb = weight(ub[i].unicode());
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one sorts first.
    return ua.size() == ub.size() ? 0 : (ua.size() < ub.size() ? -1 : 1);
}

std::u32string compareKey(const QString& s)
{
    std::u32string key;
    for (const QChar u : s.toUpper())
        key.push_back(static_cast<char32_t>(weight(u.unicode())));
    return key;
}

bool containsText(const QString& text, const QString& part)
{
    return text.toUpper().contains(part.toUpper());
}

std::optional<qint64> parseInteger(QStringView s)
{
    if (s.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (s[0] == u'+' || s[0] == u'-')
        i = 1;
    if (i == s.size())
        return std::nullopt;
    // Accumulated towards the negative end, which holds one number more.
    const bool negative = s[0] == u'-';
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 v = 0;
    for (qsizetype k = i; k < s.size(); ++k) {
        if (s[k] < u'0' || s[k] > u'9')
            return std::nullopt;
        const int digit = s[k].unicode() - u'0';
        // Stops before v * 10 - digit would go below the lowest qint64; the division truncates
        // toward zero, which for this negative bound gives the smallest v that still fits.
        if (v < (lowest + digit) / 10)
            return std::nullopt;
        v = v * 10 - digit;
    }
    if (!negative) {
        // "9223372036854775808" reaches the lowest value but has no positive counterpart, so it
        // fails; with a minus sign it is returned as is.
        if (v == lowest)
            return std::nullopt;
        v = -v;
    }
    return v;
}

std::optional<int> parseInt32(QStringView s)
{
    const auto v = parseInteger(s);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<double> parseLocaleDouble(const QString& s)
{
    const QString t = trimText(s);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Tried in order: the user's locale, the C locale, then the C locale with each comma made a
    // point; infinite and NaN results are refused.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok) {
        QString swapped = t;
        swapped.replace(u',', u'.');
        v = QLocale::c().toDouble(swapped, &ok);
    }
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatFloat(double v)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    // At most 15 significant digits, so 0.1 is written as "0.1".
    return c.toString(v, 'g', 15);
}

QString formatFixed(double v, int decimals)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', decimals);
}

QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<bool> parseBoolText(const QString& s)
{
    const QString t = trimText(s);
    if (t.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Any integer text counts: "2" gives true, and " 0 " gives false after trimming.
    if (const auto n = parseInteger(t))
        return *n != 0;
    return std::nullopt;
}

QString quotedName(const QString& name)
{
    // Typewriter quotes open at the start of a word and close at its end.
    QString n = name;
    // Example: Завод "Звезда" becomes Завод «Звезда» here, and «Завод „Звезда“» at the end.
    for (qsizetype i = 0; i < n.size(); ++i)
        if (n[i] == u'"')
            n[i] = i == 0 || n[i - 1].isSpace() || n[i - 1] == u'(' || n[i - 1] == u'«' ? u'«' : u'»';
    // Wholly in quotes: the first one closes at the very end.
    bool whole = n.size() >= 2 && n.front() == u'«' && n.back() == u'»';
    // depth counts open quotes; whole stays true only when depth never drops to zero before the
    // last character, so «А» и «Б» is not wholly quoted and becomes «„А“ и „Б“».
    for (qsizetype i = 0, depth = 0; whole && i < n.size(); ++i) {
        depth += n[i] == u'«' ? 1 : n[i] == u'»' ? -1 : 0;
        whole = depth > 0 || i + 1 == n.size();
    }
    QString inner = whole ? n.mid(1, n.size() - 2) : n;
    inner.replace(u'«', u'„').replace(u'»', u'“');
    return u'«' + inner + u'»';
}

QString pluralText(int n, const QString& one, const QString& few, const QString& many)
{
    // Signed remainders, so that negative counts take the last form.
    const int r100 = n % 100;
    const int r10 = n % 10;
    if (r100 >= 11 && r100 <= 19)
        return many;
    if (r10 >= 2 && r10 <= 4)
        return few;
    if (r10 == 1)
        return one;
    return many;
}

} // namespace platform

/*
 * Reads a city descriptor file by taking its last line and passing it through ScrambleText with
 * the flag true. That line is then split at '*' into the year, month, name and text, followed
 * optionally by an index and two numbers. ParseCityInfo stops after the text, while
 * ParseCityInfoFull reads the optional fields. ScrambledCityInfoLine encodes a plain line to
 * Windows-1251 and scrambles it with the flag false.
 */
#include "directory/descriptor/CityInfo.h"

#include "directory/descriptor/Scrambler.h"
#include "platform/Cp1251.h"
#include "platform/RegularFile.h"
#include "platform/TextUtil.h"

#include <QFile>

// CR, LF and CR LF each end a line. "a\nb\n" gives "b", because a final break opens no new line,
// and empty content gives an empty result.
QByteArray LastTextLine(const QByteArray& content)
{
    QByteArray last;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && content[end] != '\r' && content[end] != '\n')
            ++end;
        last = content.mid(start, end - start);
        if (end < n && content[end] == '\r' && end + 1 < n && content[end + 1] == '\n')
            end += 2;
        else if (end < n)
            ++end;
        start = end;
    }
    return last;
}

namespace {

// Cuts the text before the next '*' and the '*' itself; false when there is none.
bool takeField(QByteArray& rest, QByteArray& field)
{
    // For example, "12*3*rest" yields "12" and leaves "3*rest"; a text without '*' is left
    // unchanged.
    const qsizetype star = rest.indexOf('*');
    if (star < 0)
        return false;
    field = rest.left(star);
    rest.remove(0, star + 1);
    return true;
}

// The bytes are taken as Latin-1, which is enough for digits and signs.
std::optional<int> intField(const QByteArray& f) { return platform::parseInt32(QString::fromLatin1(f)); }

struct Head {
    int year = 0, month = 0;
    QString name;
    QByteArray rest;
};

std::optional<Head> parseHead(const QByteArray& line)
{
    Head h;
    h.rest = line;
    QByteArray f;
    // The year and the month are the text before their '*': without one the
    // field is empty, which fails as a number.
    if (!takeField(h.rest, f))
        return std::nullopt;
    const auto y = intField(f);
    if (!y)
        return std::nullopt;
    if (!takeField(h.rest, f))
        return std::nullopt;
    const auto m = intField(f);
    if (!m)
        return std::nullopt;
    h.year = *y;
    h.month = *m;
    // A name without '*' behind it is read as empty.
    if (takeField(h.rest, f))
        h.name = platform::fromCp1251(f);
    else
        h.rest.clear();
    return h;
}

std::optional<QByteArray> readPlainLastLine(const QString& path)
{
    const std::optional<QByteArray> bytes = platform::readRegularFile(path);
    if (!bytes)
        return std::nullopt;
    QByteArray line = LastTextLine(*bytes);
    ScrambleText(line, ScrambleKey(), true);
    return line;
}

} // namespace

std::optional<TCityInfo> ParseCityInfo(const QByteArray& plainLine)
{
    const auto h = parseHead(plainLine);
    if (!h)
        return std::nullopt;
    // The whole rest becomes the text, including any further '*' fields.
    return TCityInfo{h->year, h->month, h->name, platform::fromCp1251(h->rest)};
}

std::optional<TCityInfoFull> ParseCityInfoFull(const QByteArray& plainLine)
{
    auto h = parseHead(plainLine);
    if (!h)
        return std::nullopt;
    TCityInfoFull info;
    info.Year = h->year;
    info.Month = h->month;
    info.Name = h->name;
    QByteArray& rest = h->rest;
    QByteArray f;
    // Without another '*', everything left is the text and the optional fields keep their
    // defaults.
    if (!takeField(rest, f)) {
        info.Text = platform::fromCp1251(rest);
        return info;
    }
    info.Text = platform::fromCp1251(f);
    if (rest.isEmpty())
        return info;

    // Fields 5 to 7: a number that is not one ends the scan unless it is the last field.
    const bool more5 = takeField(rest, f);
    if (!more5) {
        f = rest;
        rest.clear();
    }
    // "…*Text*7" sets Index 7. "…*Text*x" ignores the bad last field, but "…*Text*x*1" rejects the
    // line.
    if (const auto idx = intField(f))
        info.Index = *idx;
    else if (more5)
        return std::nullopt;
    if (!more5)
        return info;

    // The numbers are parsed with the locale's decimal rules.
    const auto number = [](const QByteArray& t) { return platform::parseLocaleDouble(QString::fromLatin1(t)); };
    const bool more6 = takeField(rest, f);
    if (!more6) {
        f = rest;
        rest.clear();
    }
    if (const auto v = number(f))
        info.Number1 = *v;
    else if (more6)
        return std::nullopt;
    if (!more6)
        return info;
    // Number2 is everything left, even if it holds more '*'; a bad value only leaves the default.
    if (const auto v = number(rest))
        info.Number2 = *v;
    return info;
}

std::optional<TCityInfo> ReadCityInfo(const QString& path)
{
    const auto line = readPlainLastLine(path);
    return line ? ParseCityInfo(*line) : std::nullopt;
}

std::optional<TCityInfoFull> ReadCityInfoFull(const QString& path)
{
    const auto line = readPlainLastLine(path);
    return line ? ParseCityInfoFull(*line) : std::nullopt;
}

QByteArray ScrambledCityInfoLine(const QString& plainLine)
{
    // The text is encoded to Windows-1251 before scrambling.
    QByteArray bytes = platform::toCp1251(plainLine);
    ScrambleText(bytes, ScrambleKey(), false);
    return bytes;
}

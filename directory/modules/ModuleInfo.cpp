/*
 * Reads the module description the update server sends and formats the sizes it gives.
 * TIniText::parse decodes the bytes as UTF-8, or as Windows-1251 when they are not valid UTF-8,
 * and stores each section's keys under trimmed, lower-cased names. The typed readers look values
 * up through those same folded names. ReadModuleUpdateInfo takes Ver, Size, File and FileNew from
 * the section of the module's kind. The size helpers turn the float byte count into the dialog's
 * kilobyte text and into exact text that ReadModuleSize reads back.
 */
#include "directory/modules/ModuleInfo.h"

#include "platform/Cp1251.h"
#include "platform/TextUtil.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringList>

#include <charconv>
#include <cfloat>
#include <cmath>

namespace {

// Used both when storing and when looking up, so " Nedv " and "nedv" name the same section.
QString fold(const QString& name) { return platform::lowerText(platform::trimText(name)); }

// A number with "." or "," before its fraction: descriptions come from systems
// whose locales write either.
std::optional<double> decimalNumber(const QString& text)
{
    QString t = platform::trimText(text);
    // A text with both separators is refused rather than guessed at: "1,234.5" gives none.
    if (t.isEmpty() || (t.contains(u'.') && t.contains(u',')))
        return std::nullopt;
    // A lone comma is always taken as the decimal point: "1536,5" reads as 1536.5, and "1,234" as
    // 1.234.
    t.replace(u',', u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    // Results that are not finite are refused, so callers only ever see finite values.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString unquoted(const QString& value)
{
    // One pair of matching quotes of either kind is stripped: "'abc'" gives abc. A mismatched
    // pair, or a single quote character on its own, is kept as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TIniText TIniText::parse(const QByteArray& bytes)
{
    QByteArray raw = bytes;
    // The byte order mark is dropped before the UTF-8 test, so it never reaches the first section
    // name.
    if (raw.startsWith("\xEF\xBB\xBF"))
        raw.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    // A single invalid sequence anywhere sends the whole text to Windows-1251; the two encodings
    // are never mixed.
    if (utf8.hasError())
        text = platform::fromCp1251(raw);

    TIniText ini;
    QHash<QString, QString>* section = nullptr;
    for (QString line : text.split(u'\n')) {
        line = platform::trimText(line);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Reset before the bracket check, so keys after a broken header such as "[Nedv" go
            // nowhere rather than into the previous section.
            section = nullptr;
            if (close < 0)
                continue;
            const QString name = fold(line.mid(1, close - 1));
            // A repeated section is not looked at: the first one answers.
            if (!ini.FSections.contains(name))
                section = &ini.FSections[name];
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines with no "=", or with "=" as their first character, carry no key and are skipped.
        if (!section || eq <= 0)
            continue;
        const QString key = fold(line.left(eq));
        if (!key.isEmpty() && !section->contains(key))
            section->insert(key, unquoted(platform::trimText(line.mid(eq + 1))));
    }
    return ini;
}

std::optional<QString> TIniText::value(const QString& section, const QString& key) const
{
    const auto s = FSections.constFind(fold(section));
    if (s == FSections.cend())
        return std::nullopt;
    const auto v = s->constFind(fold(key));
    if (v == s->cend())
        return std::nullopt;
    return *v;
}

QString TIniText::readString(const QString& section, const QString& key, const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

int TIniText::readInteger(const QString& section, const QString& key, int fallback) const
{
    const auto v = value(section, key);
    // A value that is present but no 32-bit integer gives the fallback, just as a missing one
    // does.
    return v ? platform::parseInt32(*v).value_or(fallback) : fallback;
}

double TIniText::readFloat(const QString& section, const QString& key, double fallback) const
{
    const auto v = value(section, key);
    return v ? decimalNumber(*v).value_or(fallback) : fallback;
}

QString ModuleSection(TModuleKind kind)
{
    return kind == TModuleKind::Nedv ? QStringLiteral("Nedv") : QStringLiteral("Afisha");
}

TModuleUpdateInfo ReadModuleUpdateInfo(const TIniText& ini, TModuleKind kind)
{
    const QString section = ModuleSection(kind);
    TModuleUpdateInfo info;
    // The -1 fallback makes a missing section, a missing key or an unreadable version count as
    // nothing offered.
    info.Ver = ini.readInteger(section, QStringLiteral("Ver"), -1);
    const double size = ini.readFloat(section, QStringLiteral("Size"), 0);
    // Held in single precision, as the description's writer holds it.
    info.Size = size > 0 && size <= FLT_MAX ? float(size) : 0.0f;
    info.File = ini.readString(section, QStringLiteral("File"));
    info.FileNew = ini.readString(section, QStringLiteral("FileNew"));
    return info;
}

// Worked through: 1536 bytes is 1.5 and gives "2 кб"; 2560 bytes is 2.5 and also gives "2 кб".
QString ModuleSizeKb(float size)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return QString::number(std::nearbyint(double(size) / 1024.0), 'f', 0) + QStringLiteral(" кб");
}

QString ModuleSizeText(float size)
{
    char buffer[128];
    // Fixed notation with the shortest digits that read back to the same float; 128 chars hold
    // even FLT_MAX written out in full. A conversion error gives "0".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, size, std::chars_format::fixed);
    return r.ec == std::errc() ? QString::fromLatin1(buffer, r.ptr - buffer) : QStringLiteral("0");
}

std::optional<double> ReadModuleSize(const QString& text) { return decimalNumber(text); }

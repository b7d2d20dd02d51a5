/*
 * Maps a city key to its settings XML file, reads that file into TOptions, and writes options and
 * the map view back into it. The read takes the known elements in a fixed order, and the first
 * value that does not convert stops it. The write loads the existing document when its root is
 * Options, so elements it does not name survive. It then replaces or appends its own values and
 * saves. Integers are written plainly, floating-point values in the user's locale.
 */
#include "directory/TownOptions.h"

#include "platform/Paths.h"
#include "platform/TextUtil.h"
#include "platform/Xml.h"

#include <QFileInfo>
#include <QLocale>

#include <functional>

using platform::xml::Document;
using platform::xml::Element;

// Any character below 0x20 rejects the key. Key "Omsk" gives "Omsk.xml" in the settings folder,
// and an empty folder gives an empty path.
QString TownOptionsFile(const QString& settingsFolder, const QString& townKey)
{
    if (settingsFolder.isEmpty() || !platform::isPlainFileName(townKey))
        return {};
    for (const QChar c : townKey)
        if (c.unicode() < 0x20)
            return {};
    return platform::childPath(settingsFolder, townKey + QStringLiteral(".xml"));
}

namespace {

// Surrounding blanks are trimmed; on failure `out` keeps its value.
bool toInt(const QString& text, int& out)
{
    const auto v = platform::parseInt32(platform::trimText(text));
    if (!v)
        return false;
    out = *v;
    return true;
}

// Only 0–255 is accepted, so "256" or "-1" fail and leave `out` unchanged.
bool toByte(const QString& text, quint8& out)
{
    int v = 0;
    if (!toInt(text, v) || v < 0 || v > 255)
        return false;
    out = static_cast<quint8>(v);
    return true;
}

// Unlike toInt, the text is not trimmed first.
bool toDouble(const QString& text, double& out)
{
    const auto v = platform::parseLocaleDouble(text);
    if (!v)
        return false;
    out = *v;
    return true;
}

bool toBool(const QString& text, bool& out)
{
    const auto v = platform::parseBoolText(text);
    if (!v)
        return false;
    out = *v;
    return true;
}

// Floating-point values are written the way the user's locale writes them.
QString localeFloat(double v)
{
    // Fifteen significant digits without group separators, so 1234.5 is written as "1234,5" where
    // the locale's decimal separator is a comma, and the reader's locale parse takes it back.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

} // namespace

// A missing file or a root other than Options returns false with `o` untouched. Missing elements
// keep their defaults.
bool ReadTownOptionsFile(const QString& path, TOptions& o)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const auto doc = Document::load(path);
    if (!doc || doc->root.name != u"Options")
        return false;
    const Element& root = doc->root;

    // Read in this order: a value that does not convert ends the read, keeping the
    // values taken before it.
    using Reader = std::function<bool(const QString&)>;
    // Example: when "mapmove" holds "x", SprPosition has already been set, the later fields stay
    // as they were, and the result is false.
    const std::pair<const char16_t*, Reader> readers[] = {
        {u"sprposition", [&](const QString& t) { return toInt(t, o.SprPosition); }},
        {u"mapmove", [&](const QString& t) { return toInt(t, o.MapMove); }},
        {u"verndv", [&](const QString& t) { return toInt(t, o.VerNdv); }},
        {u"verafs", [&](const QString& t) { return toInt(t, o.VerAfs); }},
        {u"p1", [&](const QString& t) { return toDouble(t, o.P1); }},
        {u"p2", [&](const QString& t) { return toDouble(t, o.P2); }},
        {u"m1", [&](const QString& t) { return toDouble(t, o.M1); }},
        {u"CC", [&](const QString& t) { return toInt(t, o.CC); }},
        {u"CE", [&](const QString& t) { return toInt(t, o.CE); }},
        {u"CEv", [&](const QString& t) { return toInt(t, o.CEV); }},
        {u"CO", [&](const QString& t) { return toInt(t, o.CO); }},
        {u"CM", [&](const QString& t) { return toInt(t, o.CM); }},
        {u"CC2", [&](const QString& t) { return toInt(t, o.CC2); }},
        {u"CS", [&](const QString& t) { return toInt(t, o.CS); }},
        {u"3d", [&](const QString& t) { return toBool(t, o.View3D); }},
        {u"mini", [&](const QString& t) { return toBool(t, o.MiniMap); }},
        {u"AntiAliasing", [&](const QString& t) { return toByte(t, o.AntiAliasing); }},
        {u"LastSynk", [&](const QString& t) { return toDouble(t, o.LastSynk); }},
    };
    for (const auto& [name, read] : readers) {
        const auto text = root.childText(name);
        if (text && !read(*text))
            return false;
    }
    return true;
}

// Without a path nothing is written.
bool WriteTownOptionsFile(const QString& path, const TOptions& o, const TMapView& view)
{
    if (path.isEmpty())
        return false;
    Document doc;
    if (QFileInfo::exists(path)) {
        auto loaded = Document::load(path);
        // A damaged file is replaced rather than kept half-readable.
        if (loaded && loaded->root.name == u"Options")
            doc = std::move(*loaded);
    }
    // A new file, or one with a damaged or foreign root, starts from an empty Options root.
    if (doc.root.name.isEmpty())
        doc.root = Element(QStringLiteral("Options"));
    doc.declaration = true;
    doc.version = QStringLiteral("1.0");

    const auto num = [](int v) { return QString::number(v); };
    // p1, p2 and m1 come from the map view, not from the options.
    const std::pair<const char*, QString> values[] = {
        {"sprposition", num(o.SprPosition)},
        {"mapmove", num(o.MapMove)},
        {"verndv", num(o.VerNdv)},
        {"verafs", num(o.VerAfs)},
        {"vertrnsp", num(o.VerTrnsp)},
        {"p1", localeFloat(view.XWind)},
        {"p2", localeFloat(view.YWind)},
        {"m1", localeFloat(view.Scale)},
        {"CC", num(o.CC)},
        {"CE", num(o.CE)},
        {"CEv", num(o.CEV)},
        {"CO", num(o.CO)},
        {"CM", num(o.CM)},
        {"CC2", num(o.CC2)},
        {"CS", num(o.CS)},
        {"3d", platform::boolText(o.View3D)},
        {"mini", platform::boolText(o.MiniMap)},
        {"AntiAliasing", num(o.AntiAliasing)},
    };
    // The first child with the name gets the new text; a name not present is appended at the end.
    for (const auto& [name, value] : values) {
        const QString n = QString::fromLatin1(name);
        if (Element* e = doc.root.child(n))
            e->text = value;
        else
            doc.root.addChild(n, value);
    }
    // The result is whether the document could be saved.
    return doc.save(path);
}

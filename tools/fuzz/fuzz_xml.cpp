// Feeds arbitrary bytes to the settings-file reader. Whatever it reads must save
// to bytes that it reads again into the same document (characters XML cannot hold
// replaced), and saving that gives the same bytes again: nothing the program
// writes is refused at the next start, and nothing grows from save to save.
#include "platform/Xml.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using platform::xml::Document;
using platform::xml::Element;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_xml: %s\n", what);
        std::abort();
    }
}

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// What a text is after a save: every code point outside XML's character range
// (lone surrogates included, which toUcs4 turns into U+FFFD) replaced.
QString writable(const QString& s)
{
    // Built one code point at a time: fromUcs4 would take a leading U+FEFF for a byte order mark.
    QString out;
    for (const uint c : s.toUcs4())
        out += QChar::fromUcs4(xmlChar(c) ? char32_t(c) : U'\uFFFD');
    return out;
}

bool sameAfterSave(const Element& read, const Element& again)
{
    if (again.name != read.name || again.text != writable(read.text) || again.attributes.size() != read.attributes.size()
        || again.children.size() != read.children.size())
        return false;
    for (qsizetype i = 0; i < read.attributes.size(); ++i)
        if (again.attributes[i].name != read.attributes[i].name
            || again.attributes[i].value != writable(read.attributes[i].value))
            return false;
    for (std::size_t i = 0; i < read.children.size(); ++i)
        if (!sameAfterSave(read.children[i], again.children[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto read = Document::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read)
        return 0;
    const QByteArray saved = read->serialize();
    QString why;
    const auto again = Document::parse(saved, &why);
    check(again.has_value(), "a saved document does not read back");
    check(again->declaration == read->declaration, "the declaration came or went");
    static const QRegularExpression version(QStringLiteral("^1\\.[0-9]+$"));
    if (read->declaration)
        check(again->version == (version.match(read->version).hasMatch() ? read->version : QStringLiteral("1.0")),
              "the version changed");
    check(sameAfterSave(read->root, again->root), "the document read back differs");
    check(again->serialize() == saved, "a second save differs from the first");
    return 0;
}

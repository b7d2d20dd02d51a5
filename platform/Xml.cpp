/*
 * Reads and writes a small XML tree. Document::parse decodes the bytes, as Windows-1251 when the
 * declaration names it and as UTF-8 otherwise, and hands the text to a recursive-descent Parser
 * that builds Elements in place, keeping the first error and its line. serialize walks the tree
 * back out as UTF-8, escaping text and attributes so that parsing the output gives the same tree.
 * save writes through QSaveFile with an explicit flush and fsync before commit, after removing
 * day-old leftover temporaries. Element lookups are linear scans that return the first match by
 * name.
 */
#include "platform/Xml.h"

#include "platform/Cp1251.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform::xml {

// ---- Element ---------------------------------------------------------------

const Element* Element::child(QStringView childName) const
{
    // A linear scan in document order, so with duplicate names only the first is found; the others
    // are reachable only through `children`.
    for (const Element& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

// The pointer points into a std::vector, so a later addChild on this element may reallocate and
// leave it dangling.
Element* Element::child(QStringView childName)
{
    for (Element& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

std::optional<QString> Element::childText(QStringView childName) const
{
    if (const Element* c = child(childName))
        return c->text;
    return std::nullopt;
}

// The returned reference lives in `children` and, like child(), may be invalidated by the next
// addChild on the same element.
Element& Element::addChild(const QString& childName, const QString& childText)
{
    children.emplace_back(childName, childText);
    return children.back();
}

std::optional<QString> Element::attribute(QStringView attrName) const
{
    for (const Attribute& a : attributes)
        if (a.name == attrName)
            return a.value;
    return std::nullopt;
}

// An existing attribute keeps its place and gets the new value; only the first of duplicate names
// is changed. A new name is appended, so document order is kept.
void Element::setAttribute(const QString& attrName, const QString& value)
{
    for (Attribute& a : attributes)
        if (a.name == attrName) {
            a.value = value;
            return;
        }
    attributes.push_back({attrName, value});
}

// ---- Parser ----------------------------------------------------------------

namespace {

// Bounds the recursion of parseElement, so deeply nested input fails with a message instead of
// exhausting the stack. The root is depth 0, so 257 nested levels are accepted and the 258th
// fails.
constexpr int kMaxDepth = 256;

class Parser {
public:
    explicit Parser(QString text) : s(std::move(text)) {}

    // Prolog, root element, then trailing comments and blanks; anything left after that is an
    // error. `declaration` starts false and only parseProlog sets it when it finds a real `<?xml`
    // declaration.
    std::optional<Document> run(QString* error)
    {
        Document doc;
        doc.declaration = false;
        if (!parseProlog(doc) || !parseElement(doc.root, 0) || !parseMisc()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineAt(failPos)).arg(message);
            return std::nullopt;
        }
        // Reached for a second root element or text after the root, since parseMisc stops at
        // anything that is not a blank, comment or processing instruction.
        if (pos != s.size()) {
            fail(QStringLiteral("content after the root element"));
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineAt(failPos)).arg(message);
            return std::nullopt;
        }
        return doc;
    }

private:
    QString s;
    qsizetype pos = 0;
    qsizetype failPos = 0;
    QString message;

    // Only the first failure is kept, because each caller that unwinds reports failure again and
    // would otherwise overwrite the real cause and its position. It always returns false so
    // callers can write `return fail(...)`.
    bool fail(const QString& why)
    {
        if (message.isEmpty()) {
            message = why;
            failPos = pos;
        }
        return false;
    }

    int lineAt(qsizetype p) const { return 1 + static_cast<int>(s.left(p).count(u'\n')); }
    bool atEnd() const { return pos >= s.size(); }
    bool lookingAt(QStringView t) const { return QStringView(s).mid(pos).startsWith(t); }
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    void skipSpace()
    {
        while (!atEnd() && isSpace(s[pos]))
            ++pos;
    }

    // Names are not validated: any character other than a blank or a markup delimiter is accepted,
    // including a leading digit.
    static bool isNameChar(QChar c)
    {
        return !isSpace(c) && c != u'/' && c != u'>' && c != u'<' && c != u'=' && c != u'"' && c != u'\''
            && c != u'?' && c != u'!' && c != u'&';
    }

    bool parseName(QString& out)
    {
        const qsizetype b = pos;
        while (!atEnd() && isNameChar(s[pos]))
            ++pos;
        if (pos == b)
            return fail(QStringLiteral("a name was expected"));
        out = s.mid(b, pos - b);
        return true;
    }

    // On failure `pos` is left unchanged; on success it points just past the end marker.
    bool skipUntil(QStringView end)
    {
        const qsizetype e = s.indexOf(end, pos);
        if (e < 0)
            return fail(QStringLiteral("unterminated markup"));
        pos = e + end.size();
        return true;
    }

    // Comments, processing instructions and blanks outside the root element.
    bool parseMisc()
    {
        for (;;) {
            skipSpace();
            if (lookingAt(u"<!--")) {
                if (!skipUntil(u"-->"))
                    return false;
            } else if (lookingAt(u"<?")) {
                if (!skipUntil(u"?>"))
                    return false;
            } else if (lookingAt(u"<!")) {
                return fail(QStringLiteral("document type declarations are not accepted"));
            } else {
                return true;
            }
        }
    }

    bool parseProlog(Document& doc)
    {
        // A byte order mark is skipped only at the very start of the text.
        if (!s.isEmpty() && s[0] == QChar(0xFEFF))
            ++pos;
        skipSpace();
        // A blank must follow `<?xml`, so a processing instruction such as `<?xml-stylesheet` is
        // not taken for the declaration and is skipped later by parseMisc. The pseudo-attributes
        // are read like attributes; only version and encoding are kept. The encoding is recorded,
        // but the bytes were already decoded by decodeBytes.
        if (lookingAt(u"<?xml") && pos + 5 < s.size() && isSpace(s[pos + 5])) {
            pos += 5;
            doc.declaration = true;
            for (;;) {
                skipSpace();
                if (lookingAt(u"?>")) {
                    pos += 2;
                    break;
                }
                Attribute a;
                if (!parseAttribute(a))
                    return false;
                if (a.name == u"version")
                    doc.version = a.value;
                else if (a.name == u"encoding")
                    doc.encoding = a.value;
            }
        }
        if (!parseMisc())
            return false;
        // parseMisc also returns true at the end of the text, so empty or blank-only input fails
        // here.
        if (!lookingAt(u"<"))
            return fail(QStringLiteral("no root element"));
        return true;
    }

    bool parseReference(QString& out)
    {
        // `pos` is on the '&'. The length cap refuses a bare '&' whose next ';' is far away; the
        // longest accepted reference, such as `&#x10FFFF;`, has its ';' 9 characters after the
        // '&'.
        const qsizetype semi = s.indexOf(u';', pos);
        if (semi < 0 || semi - pos > 12)
            return fail(QStringLiteral("malformed reference"));
        const QStringView ref = QStringView(s).mid(pos + 1, semi - pos - 1);
        if (ref == u"amp")
            out += u'&';
        else if (ref == u"lt")
            out += u'<';
        else if (ref == u"gt")
            out += u'>';
        else if (ref == u"quot")
            out += u'"';
        else if (ref == u"apos")
            out += u'\'';
        else if (ref.startsWith(u'#')) {
            bool ok = false;
            // `&#x41;` gives 0x41 and `&#65;` gives 65, both 'A'. An empty number, as in `&#;` or
            // `&#x;`, fails through `ok`.
            const uint code = ref.startsWith(u"#x") || ref.startsWith(u"#X") ? ref.mid(2).toUInt(&ok, 16)
                                                                              : ref.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return fail(QStringLiteral("bad character reference"));
            // Not QString::fromUcs4, which would take U+FEFF for a byte order mark and drop it.
            out += QChar::fromUcs4(code);
        } else {
            return fail(QStringLiteral("unknown entity &%1;").arg(ref.toString()));
        }
        // Only on success does `pos` move past the ';'.
        pos = semi + 1;
        return true;
    }

    // Reads `name = "value"` with blanks allowed around '='. References in the value are resolved,
    // a literal '<' is refused, and the other quote character is kept as it stands. Line ends in
    // values are not folded as appendText folds them in text.
    bool parseAttribute(Attribute& a)
    {
        if (!parseName(a.name))
            return false;
        skipSpace();
        if (atEnd() || s[pos] != u'=')
            return fail(QStringLiteral("'=' expected after attribute %1").arg(a.name));
        ++pos;
        skipSpace();
        if (atEnd() || (s[pos] != u'"' && s[pos] != u'\''))
            return fail(QStringLiteral("quoted value expected"));
        const QChar quote = s[pos++];
        while (!atEnd() && s[pos] != quote) {
            if (s[pos] == u'<')
                return fail(QStringLiteral("'<' in attribute value"));
            if (s[pos] == u'&') {
                if (!parseReference(a.value))
                    return false;
            } else {
                a.value += s[pos++];
            }
        }
        if (atEnd())
            return fail(QStringLiteral("unterminated attribute value"));
        ++pos;
        return true;
    }

    // Line ends in character data read as a single LF, as XML readers do.
    void appendText(QString& out, qsizetype b, qsizetype e)
    {
        // For example "a\r\nb\rc" becomes "a\nb\nc".
        for (qsizetype i = b; i < e; ++i) {
            if (s[i] == u'\r') {
                out += u'\n';
                if (i + 1 < e && s[i + 1] == u'\n')
                    ++i;
            } else {
                out += s[i];
            }
        }
    }

    bool parseElement(Element& el, int depth)
    {
        if (depth > kMaxDepth)
            return fail(QStringLiteral("elements nested too deeply"));
        if (atEnd() || s[pos] != u'<')
            return fail(QStringLiteral("'<' expected"));
        ++pos;
        if (!parseName(el.name))
            return false;
        for (;;) {
            // Recorded so that an attribute with no blank before it, as in `<a x="1"y="2">`, is
            // refused.
            const qsizetype before = pos;
            skipSpace();
            if (atEnd())
                return fail(QStringLiteral("unterminated tag"));
            if (lookingAt(u"/>")) {
                pos += 2;
                return true;
            }
            if (s[pos] == u'>') {
                ++pos;
                break;
            }
            if (pos == before)
                return fail(QStringLiteral("blank expected between attributes"));
            Attribute a;
            if (!parseAttribute(a))
                return false;
            el.attributes.push_back(std::move(a));
        }
        // Collects all character data of the element, including the parts between children:
        // `<a>x<b/>y</a>` gives `a` the text "xy".
        QString text;
        for (;;) {
            if (atEnd())
                return fail(QStringLiteral("element %1 is not closed").arg(el.name));
            const QChar c = s[pos];
            if (c == u'<') {
                if (lookingAt(u"</")) {
                    pos += 2;
                    QString closing;
                    if (!parseName(closing))
                        return false;
                    // The closing name must match exactly; blanks are allowed before its '>'.
                    if (closing != el.name)
                        return fail(QStringLiteral("</%1> closes <%2>").arg(closing, el.name));
                    skipSpace();
                    if (atEnd() || s[pos] != u'>')
                        return fail(QStringLiteral("'>' expected"));
                    ++pos;
                    break;
                }
                if (lookingAt(u"<!--")) {
                    if (!skipUntil(u"-->"))
                        return false;
                } else if (lookingAt(u"<![CDATA[")) {
                    // `b` is where the CDATA content starts. After skipUntil, `pos` is past "]]>",
                    // so `pos - 3` is where the content ends. The content takes no references, but
                    // its line ends are still folded.
                    const qsizetype b = pos + 9;
                    if (!skipUntil(u"]]>"))
                        return false;
                    appendText(text, b, pos - 3);
                } else if (lookingAt(u"<?")) {
                    if (!skipUntil(u"?>"))
                        return false;
                } else if (lookingAt(u"<!")) {
                    return fail(QStringLiteral("declarations are not accepted inside elements"));
                } else {
                    // The child is added first and parsed in place. A failed child stays in the
                    // tree, but the whole parse then returns nullopt.
                    el.children.emplace_back();
                    if (!parseElement(el.children.back(), depth + 1))
                        return false;
                }
            } else if (c == u'&') {
                if (!parseReference(text))
                    return false;
            } else {
                // A run of plain character data up to the next markup or reference.
                const qsizetype b = pos;
                while (!atEnd() && s[pos] != u'<' && s[pos] != u'&')
                    ++pos;
                appendText(text, b, pos);
            }
        }
        // Indentation between child elements is layout, not content.
        if (!el.children.empty() && std::all_of(text.cbegin(), text.cend(), isSpace))
            text.clear();
        el.text = std::move(text);
        return true;
    }
};

// Only a leading `<?xml ... ?>`, up to the first "?>", is searched, and case is ignored. Input
// that begins with a UTF-8 byte order mark, or has no declaration, is always read as UTF-8.
QString decodeBytes(const QByteArray& data)
{
    // The declared encoding decides; these files are UTF-8, older ones may be 1251.
    const qsizetype end = data.indexOf("?>");
    if (data.startsWith("<?xml") && end > 0) {
        const QByteArray decl = data.left(end).toLower();
        if (decl.contains("windows-1251") || decl.contains("cp1251"))
            return fromCp1251(data);
    }
    return QString::fromUtf8(data);
}

// ---- Writer ----------------------------------------------------------------

// A character XML cannot hold, not even as a reference (NUL, most C0 controls,
// U+FFFE, U+FFFF); surrogates are judged in pairs by the caller.
bool outsideXml(char16_t c)
{
    // For example U+0001 is out, while tab, LF and CR pass here and are handled by escapeInto.
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// A surrogate is copied only as a complete high and low pair; a lone surrogate becomes U+FFFD. '"'
// needs escaping only in attributes, because the writer always quotes values with '"', and the
// apostrophe is never escaped.
void escapeInto(QString& out, const QString& text, bool attribute)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else {
                out += QChar(QChar::ReplacementCharacter);
            }
            continue;
        }
        // Written as it stands it would make the whole file unreadable.
        if (outsideXml(c.unicode())) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"':
            if (attribute)
                out += QLatin1String("&quot;");
            else
                out += c;
            break;
        default:
            // CR, and line ends and tabs inside attributes, survive as references.
            if (c.unicode() < 0x20 && (attribute || c == u'\r'))
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
}

// `depth` < 0 writes without layout: inside an element that has both text and
// children, every blank between the tags would become part of its text.
void writeElement(QString& out, const Element& el, int depth)
{
    const bool layout = depth >= 0;
    const QString indent(layout ? depth * 2 : 0, u' ');
    const QLatin1String lineEnd(layout ? "\n" : "");
    out += indent;
    out += u'<';
    out += el.name;
    for (const Attribute& a : el.attributes) {
        out += u' ';
        out += a.name;
        out += QLatin1String("=\"");
        escapeInto(out, a.value, true);
        out += u'"';
    }
    // Written as self-closing; reading it back again gives no text and no children.
    if (el.children.empty() && el.text.isEmpty()) {
        out += QLatin1String("/>");
        out += lineEnd;
        return;
    }
    out += u'>';
    escapeInto(out, el.text, false);
    if (!el.children.empty()) {
        // Children get their own lines only when the element has no text: the parser drops blank
        // text only when it is all-blank, so layout blanks added next to real text would become
        // part of it. Such an element's whole subtree is written with depth -1, with no layout at
        // all.
        const bool childLayout = layout && el.text.isEmpty();
        if (childLayout)
            out += u'\n';
        for (const Element& c : el.children)
            writeElement(out, c, childLayout ? depth + 1 : -1);
        if (childLayout)
            out += indent;
    }
    out += QLatin1String("</");
    out += el.name;
    out += u'>';
    out += lineEnd;
}

// The version as the declaration may hold it ("1." and digits); anything else
// would make the file unreadable, so it is written as 1.0.
QString declarationVersion(const QString& version)
{
    // "1.0" and "1.10" are kept; "2.0", "1." or "" are written as "1.0".
    static const QRegularExpression valid(QStringLiteral("^1\\.[0-9]+$"));
    return valid.match(version).hasMatch() ? version : QStringLiteral("1.0");
}

// A save killed between the temporary file's creation and its rename leaves
// "<name>.XXXXXX" behind. Only old ones go: a fresh one may be another
// instance's save under way.
void removeStaleTemporaries(const QString& path)
{
    // For a target "a.xml", a file "a.xml.Ab12cd" modified more than a day ago is removed.
    // "a.xml.bak" is kept because its suffix is not six characters, and "a.xml.ab-1_2" is kept
    // because it holds non-alphanumeric characters.
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString prefix = target.fileName() + u'.';
    const QDateTime before = QDateTime::currentDateTimeUtc().addDays(-1);
    // Symbolic links are not listed, so they are never removed.
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString name = f.fileName();
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        const QStringView suffix = QStringView(name).mid(prefix.size());
        const bool random = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
            return c.unicode() < 0x80 && c.isLetterOrNumber();
        });
        if (random && f.lastModified().toUTC() < before)
            QFile::remove(f.absoluteFilePath());
    }
}

} // namespace

std::optional<Document> Document::parse(const QByteArray& data, QString* error)
{
    return Parser(decodeBytes(data)).run(error);
}

// A path that openRegularFile refuses gets its own message; everything that was read is then
// handed to parse.
std::optional<Document> Document::load(const QString& path, QString* error)
{
    QFile f;
    if (!openRegularFile(f, path)) {
        if (error)
            *error = QStringLiteral("%1 is no regular file that can be read").arg(path);
        return std::nullopt;
    }
    return parse(f.readAll(), error);
}

QByteArray Document::serialize() const
{
    QString out;
    // The declaration always says utf-8, whatever `encoding` holds, because the output is always
    // encoded with toUtf8.
    if (declaration)
        out += QStringLiteral("<?xml version=\"%1\" encoding=\"utf-8\"?>\n").arg(declarationVersion(version));
    writeElement(out, root, 0);
    return out.toUtf8();
}

bool Document::save(const QString& path, QString* error) const
{
    // Runs before this save creates its own temporary file, so that file is never among the
    // candidates.
    removeStaleTemporaries(path);
    QSaveFile f(path);
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false; // the temporary file goes with `f`; the old file stays
    };
    if (!f.open(QIODevice::WriteOnly))
        return failed(f.errorString());
    const QByteArray bytes = serialize();
    // The write is only buffered: a full disk shows at the flush, which commit()
    // would not report, and at the sync, which it ignores.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return failed(f.errorString());
    // fsync makes the bytes durable before commit puts the file in place; errno is read straight
    // after the failed call.
    if (::fsync(f.handle()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!f.commit())
        return failed(f.errorString());
    return true;
}

} // namespace platform::xml

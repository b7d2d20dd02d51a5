/*
 * Exercises the XML document model through parse, serialize, save and load. It checks that names
 * and entities are read as the settings files use them, and that input the reader must not expand
 * is refused. Every string must be written so that both this reader and a strict XML 1.0 reader
 * take it back, and files on disk are replaced only whole. Most tests build a Document, serialize
 * or save it, parse it back and compare text and attributes; the helpers in the anonymous
 * namespace supply the strict reader, raw file bytes and strings built from code points.
 */
#include "platform/Xml.h"
#include "tests/support/FileSizeLimit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>


using platform::xml::Document;
using platform::xml::Element;

TEST(Xml, ReadsDigitLeadingNamesAndKeepsOrder)
{
    // A byte-order mark, the declaration and a comment precede the root; "3d" begins with a digit,
    // which the reader still takes as a name, and "Scale" appears twice.
    const QByteArray text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<!-- settings -->\n"
                            "<Town><Scale>250</Scale><3d>True</3d><LastSynk>x</LastSynk>"
                            "<Colors a='1' b=\"&quot;2&quot;\"/><Scale>second</Scale></Town>\n";
    QString err;
    const auto doc = Document::parse(text, &err);
    ASSERT_TRUE(doc) << err.toStdString();
    EXPECT_TRUE(doc->declaration);
    const Element& r = doc->root;
    EXPECT_EQ(r.name, QStringLiteral("Town"));
    // All five children are kept in file order, duplicates included.
    ASSERT_EQ(r.children.size(), 5u);
    EXPECT_EQ(r.children[1].name, QStringLiteral("3d"));
    EXPECT_EQ(r.childText(u"3d"), QStringLiteral("True"));
    EXPECT_EQ(r.childText(u"Scale"), QStringLiteral("250")); // the first one
    // Attribute values accept either quote and have their entity references expanded.
    EXPECT_EQ(r.child(u"Colors")->attribute(u"b"), QStringLiteral("\"2\""));
    // A missing child or attribute gives nullopt, which is distinct from an empty string.
    EXPECT_EQ(r.childText(u"Missing"), std::nullopt);
    EXPECT_EQ(r.child(u"Colors")->attribute(u"c"), std::nullopt);
}

TEST(Xml, TextIsKeptExactly)
{
    // Non-breaking spaces and blanks around text are data (the scrambled user id has them).
    const QString odd = QString::fromUtf8("\u00a0 a&b <c> \"d\" \u0098 ");
    Document doc;
    doc.root = Element(QStringLiteral("Options"));
    // The value mixes no-break spaces, markup characters, quotes and a C1 control, all of which
    // must come back unchanged.
    doc.root.addChild(QStringLiteral("UserId"), odd);
    doc.root.addChild(QStringLiteral("Empty"));
    // Tab, CR and LF inside text must survive rather than be normalized.
    doc.root.addChild(QStringLiteral("Ctl"), QStringLiteral("a\tb\r\nc"));
    Element& tab = doc.root.addChild(QStringLiteral("tab"), QStringLiteral("Город"));
    // An attribute holding a quote, angle brackets and a newline must come back with its newline
    // intact.
    tab.setAttribute(QStringLiteral("Active"), QStringLiteral("a\"<b>\n"));
    const QByteArray bytes = doc.serialize();
    // Serialization writes the utf-8 declaration, then the root, and indents children by two
    // spaces.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options>\n  <UserId>"));
    // A child with no text is written self-closed.
    EXPECT_TRUE(bytes.contains("  <Empty/>\n"));
    const auto back = Document::parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->root.childText(u"UserId"), odd);
    // The empty child reads back as an empty string, not as missing.
    EXPECT_EQ(back->root.childText(u"Empty"), QString());
    EXPECT_EQ(back->root.childText(u"Ctl"), QStringLiteral("a\tb\r\nc"));
    EXPECT_EQ(back->root.child(u"tab")->attribute(u"Active"), QStringLiteral("a\"<b>\n"));
    EXPECT_EQ(back->root.childText(u"tab"), QStringLiteral("Город"));
}

TEST(Xml, RefusesWhatItMustNotExpand)
{
    // Each of these must fail with a message: an external entity in a DTD, an undefined entity,
    // crossed or unclosed tags, no root at all, two roots, an unquoted attribute, a reference to
    // character 0 and an unclosed root.
    const char* bad[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<r>&x;</r>",
        "<r><a></b></r>",
        "<r>",
        "",
        "<r/><s/>",
        "<r a=1/>",
        "<r>&#0;</r>",
        "<r><a></a>",
    };
    for (const char* b : bad) {
        QString err;
        EXPECT_FALSE(Document::parse(QByteArray(b), &err)) << b;
        EXPECT_FALSE(err.isEmpty()) << b;
    }
    QString deep;
    // A thousand nested, unclosed elements must be refused as well.
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral("<a>");
    EXPECT_FALSE(Document::parse(deep.toUtf8()));
    // Decimal and hexadecimal character references and the predefined entities are expanded.
    const auto refs = Document::parse("<r>&#1055;&#x440;&lt;&amp;</r>");
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->root.text, QStringLiteral("Пр<&"));
    // U+FEFF given by reference inside text is data, not a byte-order mark to drop.
    const auto bom = Document::parse("<r>&#xFEFF;</r>");
    ASSERT_TRUE(bom);
    EXPECT_EQ(bom->root.text, QStringLiteral("\uFEFF"));
}

TEST(Xml, SaveReplacesWholeFilesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.xml");
    Document doc;
    doc.root = Element(QStringLiteral("Options"));
    doc.root.addChild(QStringLiteral("A"), QStringLiteral("1"));
    // A plain save and load round-trip the child's text.
    ASSERT_TRUE(doc.save(path));
    const auto loaded = Document::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->root.childText(u"A"), QStringLiteral("1"));
    // A target that cannot be written leaves the old file as it was.
    QString err;
    // Directories that do not exist are not created: the save fails and reports why.
    EXPECT_FALSE(doc.save(dir.filePath("missing/sub/Options.xml"), &err));
    EXPECT_FALSE(err.isEmpty());
    QFile half(dir.filePath("half.xml"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    // A file cut off in the middle of an element cannot load.
    half.write("<?xml version=\"1.0\"?>\n<Options><User><UserId>12");
    half.close();
    EXPECT_FALSE(Document::load(half.fileName()));
    // Loading a file that does not exist fails too.
    EXPECT_FALSE(Document::load(dir.filePath("none.xml")));
}

TEST(Xml, ReadsDeclaredCp1251)
{
    // The bytes inside the root are single-byte Windows-1251 text, which the declared encoding
    // must decode to the expected word.
    const auto doc = Document::parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>\xCC\xE8\xF0</r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root.text, QStringLiteral("Мир"));
}

namespace {

// Whether a strict XML 1.0 reader (another program, such as the installer) takes the bytes.
bool strictReaderAccepts(const QByteArray& bytes)
{
    // Reads token by token to the end; any well-formedness error stops the reader and is reported
    // by hasError().
    QXmlStreamReader r(bytes);
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file yields empty bytes, which no saved file here equals.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString fromUcs4(std::initializer_list<char32_t> codes)
{
    // Built from code points so that the cases can name characters beyond the BMP directly;
    // QString stores those as surrogate pairs.
    const std::u32string s(codes);
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

} // namespace

TEST(Xml, EveryCodePointClassIsWrittenSoThatItCanBeRead)
{
    // Characters that XML 1.0 forbids come back as U+FFFD, one per forbidden code unit. The
    // allowed ones, DEL and the C1 controls among them, survive unchanged.
    const QString replaced(QChar::ReplacementCharacter);
    const struct {
        const char* what;
        QString value;
        QString expected; // after a save and a read
    } cases[] = {
        {"NUL", QString(QChar(0)), replaced},
        {"C0 controls", QStringLiteral("\x01\x08\x0B\x0C\x1F"), replaced.repeated(5)},
        {"tab, line feed, carriage return", QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {"markup characters", QStringLiteral("&<>\"' ]]>"), QStringLiteral("&<>\"' ]]>")},
        {"DEL and C1 controls", fromUcs4({0x7F, 0x80, 0x98, 0x9F}), fromUcs4({0x7F, 0x80, 0x98, 0x9F})},
        {"Cyrillic and the BMP edges", fromUcs4({0x0401, 0xD7FF, 0xE000, 0xFEFF, 0xFFFD}),
         fromUcs4({0x0401, 0xD7FF, 0xE000, 0xFEFF, 0xFFFD})},
        {"non-characters U+FFFE and U+FFFF", fromUcs4({0xFFFE, 0xFFFF}), replaced.repeated(2)},
        {"supplementary planes", fromUcs4({0x10000, 0x1F600, 0x10FFFF}), fromUcs4({0x10000, 0x1F600, 0x10FFFF})},
        {"lone high surrogate", QString(QChar(0xD800)) + u'x', replaced + u'x'},
        {"lone low surrogate", QString(QChar(0xDC00)), replaced},
        {"swapped surrogate pair", QString(QChar(0xDC00)) + QChar(0xD800), replaced.repeated(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.root = Element(QStringLiteral("Options"));
        // The same value goes into both element text and an attribute, so both kinds of output are
        // checked.
        doc.root.addChild(QStringLiteral("City"), c.value).setAttribute(QStringLiteral("name"), c.value);
        const QByteArray bytes = doc.serialize();
        // The written bytes must also satisfy a strict XML 1.0 reader, not just this one.
        EXPECT_TRUE(strictReaderAccepts(bytes)) << bytes.toStdString();
        QString err;
        const auto back = Document::parse(bytes, &err);
        ASSERT_TRUE(back) << err.toStdString();
        const Element* city = back->root.child(u"City");
        ASSERT_TRUE(city);
        EXPECT_EQ(city->text, c.expected);
        EXPECT_EQ(city->attribute(u"name"), c.expected);
    }
}

TEST(Xml, DeclarationVersionIsAlwaysOneTheReaderTakes)
{
    // Only 1.0 and 1.1 are written as given. Any other version, including one that would close the
    // attribute and add another, is written as 1.0.
    const struct {
        QString version;
        QString written;
    } cases[] = {
        {QStringLiteral("1.0"), QStringLiteral("1.0")},
        {QStringLiteral("1.1"), QStringLiteral("1.1")},
        {QStringLiteral("1&0"), QStringLiteral("1.0")},
        {QStringLiteral("1.0\" standalone=\"yes"), QStringLiteral("1.0")},
        {QStringLiteral("2.0"), QStringLiteral("1.0")},
        {QString(), QStringLiteral("1.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        Document doc;
        // The declaration's version is set before serializing.
        doc.version = c.version;
        doc.root = Element(QStringLiteral("InstallList"));
        const QByteArray bytes = doc.serialize();
        if (c.written == u"1.0") { // the strict reader knows no other version
            EXPECT_TRUE(strictReaderAccepts(bytes)) << bytes.toStdString();
        }
        const auto back = Document::parse(bytes);
        ASSERT_TRUE(back) << bytes.toStdString();
        // Reading the bytes back shows which version was actually written.
        EXPECT_EQ(back->version, c.written);
    }
    // A damaged list read back keeps its odd version, and is written readable.
    const auto odd = Document::parse("<?xml version=\"1&amp;0\"?><InstallList/>");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(Document::parse(odd->serialize()));
}

TEST(Xml, MixedContentIsWrittenAsItWasRead)
{
    // Note mixes text with child elements, Plain has blanks at both ends, and Only holds just a
    // child.
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<Options>\n"
                            "  <Note>Заметка <b>жирная</b> и <i><u>вложенная</u> часть</i> конец</Note>\n"
                            "  <Plain>  с пробелами  </Plain>\n"
                            "  <Only><a>1</a></Only>\n"
                            "</Options>\n";
    auto doc = Document::parse(file);
    ASSERT_TRUE(doc);
    const Element* note = doc->root.child(u"Note");
    ASSERT_TRUE(note);
    const QString text = note->text;
    // An element's text joins its own text pieces and leaves out its children's: "Заметка " + " и
    // " + " конец" leaves two spaces at each join.
    EXPECT_EQ(text, QStringLiteral("Заметка  и  конец"));
    QByteArray saved = doc->serialize();
    // Three rounds of parse then serialize must give identical bytes, so mixed content gains no
    // indentation on each save.
    for (int round = 0; round < 3; ++round) {
        doc = Document::parse(saved);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->root.child(u"Note")->text, text);
        // The nested i keeps its own text after u, leading space included.
        EXPECT_EQ(doc->root.child(u"Note")->child(u"i")->text, QStringLiteral(" часть"));
        EXPECT_EQ(doc->root.childText(u"Plain"), QStringLiteral("  с пробелами  "));
        EXPECT_EQ(doc->serialize(), saved) << "round " << round;
        saved = doc->serialize();
    }
    // Elements without text keep their indentation.
    EXPECT_TRUE(saved.contains("\n  <Only>\n    <a>1</a>\n  </Only>\n"));
    // Non-breaking spaces beside child elements are text, not layout.
    const auto nbsp = Document::parse("<r>\xC2\xA0<a/></r>");
    // A no-break space before a child is kept as text.
    ASSERT_TRUE(nbsp);
    EXPECT_EQ(nbsp->root.text, QStringLiteral("\u00a0"));
}

TEST(Xml, SaveThatCannotBeWrittenWholeKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.xml");
    Document old;
    old.root = Element(QStringLiteral("Options"));
    old.root.addChild(QStringLiteral("SkinName"), QStringLiteral("Синий"));
    ASSERT_TRUE(old.save(path));
    const QByteArray oldBytes = fileBytes(path);
    ASSERT_FALSE(oldBytes.isEmpty());

    Document big;
    big.root = Element(QStringLiteral("Options"));
    // The 200 children push the document past 4000 bytes, well over the 1024-byte limit below.
    for (int i = 0; i < 200; ++i)
        big.root.addChild(QStringLiteral("tab"), QStringLiteral("Город %1").arg(i));
    ASSERT_GT(big.serialize().size(), 4000);

    QString err;
    bool ok = false;
    {
        // The test relies on the save failing while this object lives; the block ends it before
        // the checks.
        const FileSizeLimit fullDisk(1024);
        ASSERT_TRUE(fullDisk.active());
        ok = big.save(path, &err);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.isEmpty());
    // The old file keeps its exact bytes.
    EXPECT_EQ(fileBytes(path), oldBytes);
    // No temporary is left beside it, hidden ones included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Options.xml"});
    // With room again, the same save succeeds.
    EXPECT_TRUE(big.save(path));
    // The same document saved again brings back all 200 children.
    EXPECT_EQ(Document::load(path)->root.children.size(), 200u);
}

TEST(Xml, OldTemporariesOfTheFileAreRemovedAtItsNextSave)
{
    QTemporaryDir dir;
    // A file two days old counts as left over, while a fresh one may belong to a save still in
    // progress.
    const QDateTime twoDaysAgo = QDateTime::currentDateTimeUtc().addDays(-2);
    const auto put = [&](const QString& name, bool old) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("<Options><tab>Тверь</tab>");
        // The data is flushed before the time is set, so that writing the buffer on close does not
        // move the modification time forward again.
        f.flush();
        if (old) {
            ASSERT_TRUE(f.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
        }
    };
    put("Options.xml.Ab3xY9", true);  // left by a killed save
    put("Options.xml.Qw7eR2", false); // may be another instance's save under way
    put("Tver.xml.Ab3xY9", true);     // another file's: its own save cleans it
    put("Options.xml.Ab3xY", true);
    put("Options.xml.Ab3xY9z", true);
    put("Options.xml.Ab-xY9", true);
    Document doc;
    doc.root = Element(QStringLiteral("Options"));
    ASSERT_TRUE(doc.save(dir.filePath("Options.xml")));
    // Only Options.xml.Ab3xY9 goes, being old and named as the saved file plus a dot and six
    // letters or digits. The fresh one stays, as do the other file's and those with five or seven
    // characters or a hyphen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Options.xml", "Options.xml.Ab-xY9", "Options.xml.Ab3xY", "Options.xml.Ab3xY9z",
                                 "Options.xml.Qw7eR2", "Tver.xml.Ab3xY9"}));
}

#include "platform/Xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::xml::Document;
using platform::xml::Element;

TEST(Xml, ReadsDigitLeadingNamesAndKeepsOrder)
{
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
    ASSERT_EQ(r.children.size(), 5u);
    EXPECT_EQ(r.children[1].name, QStringLiteral("3d"));
    EXPECT_EQ(r.childText(u"3d"), QStringLiteral("True"));
    EXPECT_EQ(r.childText(u"Scale"), QStringLiteral("250")); // the first one
    EXPECT_EQ(r.child(u"Colors")->attribute(u"b"), QStringLiteral("\"2\""));
    EXPECT_EQ(r.childText(u"Missing"), std::nullopt);
    EXPECT_EQ(r.child(u"Colors")->attribute(u"c"), std::nullopt);
}

TEST(Xml, TextIsKeptExactly)
{
    // Non-breaking spaces and blanks around text are data (the scrambled user id has them).
    const QString odd = QString::fromUtf8("\u00a0 a&b <c> \"d\" \u0098 ");
    Document doc;
    doc.root = Element(QStringLiteral("Options"));
    doc.root.addChild(QStringLiteral("UserId"), odd);
    doc.root.addChild(QStringLiteral("Empty"));
    doc.root.addChild(QStringLiteral("Ctl"), QStringLiteral("a\x01" "b\r\nc"));
    Element& tab = doc.root.addChild(QStringLiteral("tab"), QStringLiteral("Город"));
    tab.setAttribute(QStringLiteral("Active"), QStringLiteral("a\"<b>\n"));
    const QByteArray bytes = doc.serialize();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options>\n  <UserId>"));
    EXPECT_TRUE(bytes.contains("  <Empty/>\n"));
    const auto back = Document::parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->root.childText(u"UserId"), odd);
    EXPECT_EQ(back->root.childText(u"Empty"), QString());
    EXPECT_EQ(back->root.childText(u"Ctl"), QStringLiteral("a\x01" "b\r\nc"));
    EXPECT_EQ(back->root.child(u"tab")->attribute(u"Active"), QStringLiteral("a\"<b>\n"));
    EXPECT_EQ(back->root.childText(u"tab"), QStringLiteral("Город"));
}

TEST(Xml, RefusesWhatItMustNotExpand)
{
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
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral("<a>");
    EXPECT_FALSE(Document::parse(deep.toUtf8()));
    const auto refs = Document::parse("<r>&#1055;&#x440;&lt;&amp;</r>");
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->root.text, QStringLiteral("Пр<&"));
}

TEST(Xml, SaveReplacesWholeFilesOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Options.xml");
    Document doc;
    doc.root = Element(QStringLiteral("Options"));
    doc.root.addChild(QStringLiteral("A"), QStringLiteral("1"));
    ASSERT_TRUE(doc.save(path));
    const auto loaded = Document::load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->root.childText(u"A"), QStringLiteral("1"));
    // A target that cannot be written leaves the old file as it was.
    QString err;
    EXPECT_FALSE(doc.save(dir.filePath("missing/sub/Options.xml"), &err));
    EXPECT_FALSE(err.isEmpty());
    QFile half(dir.filePath("half.xml"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write("<?xml version=\"1.0\"?>\n<Options><User><UserId>12");
    half.close();
    EXPECT_FALSE(Document::load(half.fileName()));
    EXPECT_FALSE(Document::load(dir.filePath("none.xml")));
}

TEST(Xml, ReadsDeclaredCp1251)
{
    const auto doc = Document::parse("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>\xCC\xE8\xF0</r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root.text, QStringLiteral("Мир"));
}

/*
 * Feeds ParseUpdateList hand-built XML replies and checks what it puts into ServerTowns and
 * ServerProgramms. reply wraps a body in an XML declaration and a root element. town and prog each
 * build one item with every attribute set, plus a slot for extra attributes. The tests cover the
 * attribute mapping, refused replies, a faulty item ending only its own section, boolean texts,
 * missing or repeated sections and a windows-1251 encoded reply.
 */
#include "platform/Cp1251.h"
#include "updater/core/Updater.h"

#include <gtest/gtest.h>

namespace {

// The root defaults to MIRVTL; passing another root lets a test check that it is refused.
QByteArray reply(const QString& body, const char* root = "MIRVTL")
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<%1>").arg(QLatin1String(root)) + body
            + QStringLiteral("</%1>").arg(QLatin1String(root)))
        .toUtf8();
}

QString town(int index, const QString& name, const QString& extra = {})
{
    // The arguments fill %1 with the index, %2 with the name, %3 with the extra attributes and %4
    // with the size. The size is index * 1000, e.g. index 12 gives 12000. The extra attributes
    // come last, so a test can add an attribute or repeat one.
    return QStringLiteral("<town index=\"%1\" tname=\"%2\" mnem=\"m%1\" year=\"2011\" month=\"3\" day=\"2\" hour=\"4\" "
                          "minute=\"5\" file=\"http://h/t%1.rar\" filename=\"t%1.rar\" filesize=\"%4\" "
                          "isDefault=\"False\" text=\"note\" action=\"0\" params=\"-t\" %3/>")
        .arg(QString::number(index), name, extra, QString::number(index * 1000));
}

QString prog(int index, const QString& localFile, const QString& extra = {})
{
    // action is 257 so that a test can see it narrowed on reading.
    return QStringLiteral("<p index=\"%1\" tname=\"Программа\" mnem=\"p\" major=\"1\" minor=\"2\" release=\"3\" "
                          "build=\"4\" file=\"https://h/p%1.rar\" filename=\"p%1.rar\" filesize=\"77\" "
                          "isDefault=\"1\" text=\"\" action=\"257\" params=\"a b\" localFile=\"%2\" %3/>")
        .arg(index)
        .arg(localFile, extra);
}

class UpdateListTest : public ::testing::Test {
protected:
    TUpdater u{QStringLiteral("Мирв-ТЛ")};
};

TEST_F(UpdateListTest, ItemsAreReadFromTheirAttributes)
{
    // A comment and loose text sit between the items, and the parse must still yield exactly two
    // towns.
    const QString body = QStringLiteral("<UPDATE_TOWN>\n  <!-- cities -->\n  ") + town(12, QStringLiteral("Тверь"))
        + QStringLiteral("\n  text between items\n") + town(13, QStringLiteral("Ключи"))
        + QStringLiteral("</UPDATE_TOWN><UPDATE_PROGRAMM>") + prog(3, QStringLiteral("mirvtl.exe"))
        + QStringLiteral("</UPDATE_PROGRAMM>");
    ASSERT_TRUE(u.ParseUpdateList(reply(body)));
    ASSERT_EQ(u.ServerTowns.size(), 2u);
    const TUpdatedTown& t = u.ServerTowns[0];
    EXPECT_EQ(t.index, 12);
    EXPECT_EQ(t.tname, QStringLiteral("Тверь"));
    EXPECT_EQ(t.mnem, QStringLiteral("m12"));
    EXPECT_EQ(t.Version, (TTownVersion{2011, 3, 2, 4, 5}));
    EXPECT_EQ(t.file, QStringLiteral("http://h/t12.rar"));
    EXPECT_EQ(t.filename, QStringLiteral("t12.rar"));
    EXPECT_EQ(t.filesize, 12000);
    EXPECT_FALSE(t.isDefault);
    EXPECT_EQ(t.params, QStringLiteral("-t"));
    // These flags are not part of the list and stay false on a freshly parsed item.
    EXPECT_FALSE(t.Installed || t.HasUpdate || t.Downloaded);
    EXPECT_EQ(u.ServerTowns[1].tname, QStringLiteral("Ключи"));
    ASSERT_EQ(u.ServerProgramms.size(), 1u);
    const TUpdatedProgramm& p = u.ServerProgramms[0];
    EXPECT_EQ(p.Version, (TProgrammVersion{1, 2, 3, 4}));
    EXPECT_TRUE(p.isDefault);
    // 257 = 256 + 1, so keeping only the low 8 bits leaves 1.
    EXPECT_EQ(p.action, 1) << "kept in 8 bits";
    EXPECT_EQ(p.localFile, QStringLiteral("mirvtl.exe"));
    EXPECT_EQ(p.params, QStringLiteral("a b"));
}

TEST_F(UpdateListTest, RepliesThatAreNotTheListAreRefused)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"not XML", "Service temporarily unavailable"},
        {"HTML page", "<html><body>error</body></html>"},
        {"lower-case root", reply(QStringLiteral("<UPDATE_TOWN>") + town(1, "A") + "</UPDATE_TOWN>", "mirvtl")},
        {"another edition's root", reply(QStringLiteral("<UPDATE_TOWN>") + town(1, "A") + "</UPDATE_TOWN>", "KVILOBUR")},
        {"cut off", reply(QStringLiteral("<UPDATE_TOWN>") + town(1, "A") + "</UPDATE_TOWN>").left(120)},
        {"broken after the items", reply(QStringLiteral("<UPDATE_TOWN>") + town(1, "A") + "</UPDATE_TOWN><x></y>")},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE MIRVTL [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                            "<MIRVTL><UPDATE_TOWN><t tname=\"&e;\"/></UPDATE_TOWN></MIRVTL>"},
    };
    // One updater is reused for every case. Each refused reply must leave both lists empty, not
    // the part read before the fault.
    for (const auto& c : cases) {
        EXPECT_FALSE(u.ParseUpdateList(c.bytes)) << c.what;
        EXPECT_TRUE(u.ServerTowns.empty()) << c.what;
        EXPECT_TRUE(u.ServerProgramms.empty()) << c.what;
    }
}

TEST_F(UpdateListTest, AFaultyItemEndsOnlyItsSection)
{
    // Removing the attribute leaves item 3 without a filesize.
    const QString lacksSize = town(3, QStringLiteral("C")).replace(QStringLiteral("filesize=\"3000\""), QString());
    const struct {
        const char* what;
        QString third;
    } cases[] = {
        {"missing filesize", lacksSize},
        {"missing mnem", town(3, "C").replace(QStringLiteral("mnem=\"m3\""), QString())},
        {"missing text", town(3, "C").replace(QStringLiteral("text=\"note\""), QString())},
        {"non-numeric index", town(3, "C").replace(QStringLiteral("index=\"3\""), QStringLiteral("index=\"x3\""))},
        {"blank in a number", town(3, "C").replace(QStringLiteral("year=\"2011\""), QStringLiteral("year=\" 2011\""))},
        {"bad boolean", town(3, "C").replace(QStringLiteral("isDefault=\"False\""), QStringLiteral("isDefault=\"yes\""))},
        {"too big for 32 bits", town(3, "C").replace(QStringLiteral("filesize=\"3000\""), QStringLiteral("filesize=\"3000000000\""))},
    };
    for (const auto& c : cases) {
        // Towns 1 and 2 come before the faulty third and town 4 after it. Only the first two are
        // kept, so the fault ends the town section, while the program section still yields both
        // programs.
        const QString body = QStringLiteral("<UPDATE_TOWN>") + town(1, "A") + town(2, "B") + c.third + town(4, "D")
            + QStringLiteral("</UPDATE_TOWN><UPDATE_PROGRAMM>") + prog(7, "mirvtl.exe")
            + prog(8, "x.exe", QStringLiteral("major=\"1\"")) + QStringLiteral("</UPDATE_PROGRAMM>");
        // A repeated attribute makes the document itself malformed.
        ASSERT_FALSE(u.ParseUpdateList(reply(body)));
        // prog 8 repeats major through its extra slot; dropping that copy makes the document
        // well-formed again.
        const QString fixed = QString(body).replace(QStringLiteral(" major=\"1\"/>"), QStringLiteral("/>"));
        ASSERT_TRUE(u.ParseUpdateList(reply(fixed))) << c.what;
        // A successful parse replaces the result of the refused one, leaving exactly two towns.
        ASSERT_EQ(u.ServerTowns.size(), 2u) << c.what;
        EXPECT_EQ(u.ServerTowns[1].index, 2);
        EXPECT_EQ(u.ServerProgramms.size(), 2u) << c.what;
    }
}

TEST_F(UpdateListTest, BooleansTakeTextsInAnyCaseOrNumbers)
{
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"True", true}, {"FALSE", false}, {"true", true}, {"1", true}, {"0", false}, {"-2", true}};
    for (const auto& c : cases) {
        const QString item = town(1, "A").replace(QStringLiteral("isDefault=\"False\""),
                                                  QStringLiteral("isDefault=\"%1\"").arg(QLatin1String(c.text)));
        ASSERT_TRUE(u.ParseUpdateList(reply(QStringLiteral("<UPDATE_TOWN>") + item + "</UPDATE_TOWN>")));
        ASSERT_EQ(u.ServerTowns.size(), 1u) << c.text;
        EXPECT_EQ(u.ServerTowns[0].isDefault, c.value) << c.text;
    }
}

TEST_F(UpdateListTest, SectionsMayBeMissingAndOnlyTheFirstCounts)
{
    ASSERT_TRUE(u.ParseUpdateList(reply(QStringLiteral("<UPDATE_PROGRAMM>") + prog(1, "mirvtl.exe")
                                        + QStringLiteral("</UPDATE_PROGRAMM>"))));
    EXPECT_TRUE(u.ServerTowns.empty());
    EXPECT_EQ(u.ServerProgramms.size(), 1u);

    // Only the first UPDATE_TOWN section counts, so town 2 is ignored. Items under an unknown
    // element such as OTHER are not read as towns.
    ASSERT_TRUE(u.ParseUpdateList(reply(QStringLiteral("<UPDATE_TOWN>") + town(1, "A") + "</UPDATE_TOWN><UPDATE_TOWN>"
                                        + town(2, "B") + "</UPDATE_TOWN><OTHER>" + town(3, "C") + "</OTHER>")));
    ASSERT_EQ(u.ServerTowns.size(), 1u);
    EXPECT_EQ(u.ServerTowns[0].index, 1);

    // An empty root is a valid list with nothing in it, and parsing it clears what the previous
    // parse left.
    ASSERT_TRUE(u.ParseUpdateList(reply({})));
    EXPECT_TRUE(u.ServerTowns.empty() && u.ServerProgramms.empty());
}

TEST_F(UpdateListTest, Windows1251ReplyIsDecoded)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><MIRVTL><UPDATE_TOWN>")
        + town(5, QStringLiteral("Ёлкино")) + QStringLiteral("</UPDATE_TOWN></MIRVTL>");
    // The bytes are windows-1251, as the declaration says, and the Cyrillic name must come back
    // unchanged.
    ASSERT_TRUE(u.ParseUpdateList(platform::toCp1251(text)));
    ASSERT_EQ(u.ServerTowns.size(), 1u);
    EXPECT_EQ(u.ServerTowns[0].tname, QStringLiteral("Ёлкино"));
}

} // namespace

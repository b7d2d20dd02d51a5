// Reading the user's Options.xml at start-up.
#include "directory/Startup.h"
#include "platform/DateUtil.h"
#include "tests/support/OptionsXmlFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Keeps the parse result with the world and tab list it filled, so each case checks all three.
struct Read {
    bool parsed = false;
    TWorld world;
    TLoadList list;
};

std::unique_ptr<Read> read(const QByteArray& xml)
{
    auto r = std::make_unique<Read>();
    r->world.AddTown(QStringLiteral("Берёзовск"), QStringLiteral("/p/b"), 2026, 3);
    r->parsed = ReadStartupOptions(xml, r->world, r->list);
    return r;
}
} // namespace

TEST(StartupOptions, ReadsEveryValue)
{
    OptionsFixture o;
    o.userId = QStringLiteral("600001111");
    o.skinName = QStringLiteral("Осень");
    // Only the exact text "True" sets SaveLastLoad; "False" clears it.
    o.saveLastLoad = QStringLiteral("False");
    // A comma decimal is read: 46082,5 gives 46082.5.
    o.lastUpdate = QStringLiteral("46082,5");
    o.tabs = {{QStringLiteral("Берёзовск"), QStringLiteral("True")}};
    // The stored id holds a byte that decodes to U+00A0: it must not be trimmed away.
    ASSERT_TRUE(scrambledUserIdText(*o.userId).contains(QChar(0x00A0)));

    const auto r = read(optionsXml(o));
    ASSERT_TRUE(r->parsed);
    EXPECT_EQ(r->world.UserId, QStringLiteral("600001111"));
    EXPECT_EQ(r->world.SkinName, QStringLiteral("Осень"));
    EXPECT_FALSE(r->world.SaveLastLoad);
    EXPECT_DOUBLE_EQ(r->world.LastUpdate, 46082.5);
    ASSERT_EQ(r->list.Entries.size(), 1u);
    // The tab written as "True" becomes the active entry and sets FoundActive.
    EXPECT_TRUE(r->list.Entries[0].Active);
    EXPECT_TRUE(r->list.FoundActive);
}

TEST(StartupOptions, MissingAndDamagedElements)
{
    // Each case lists what reading must leave: true for SaveLastLoad, 0 for LastUpdate and empty
    // strings are the values kept when an element is missing.
    const struct {
        const char* title;
        QByteArray xml;
        bool parsed;
        bool saveLastLoad;
        double lastUpdate;
        const char* userId;
        const char* skin;
    } cases[] = {
        {"empty Options", "<Options/>", true, true, 0, "", ""},
        {"Programm without SaveLastLoad", "<Options><Programm><SkinName>Осень</SkinName></Programm></Options>", true, true, 0,
         "", "Осень"},
        {"only the exact True counts", "<Options><Programm><SaveLastLoad>true</SaveLastLoad></Programm></Options>", true,
         false, 0, "", ""},
        {"User without UserId leaves the id empty", "<Options><User/></Options>", true, true, 0, "", ""},
        {"LastUpdate with a point", "<Options><LastUpdate>46082.25</LastUpdate></Options>", true, true, 46082.25, "", ""},
        {"LastUpdate that is no number is skipped alone",
         "<Options><LastUpdate>вчера</LastUpdate><Programm><SkinName>Осень</SkinName></Programm></Options>", true, true, 0,
         "", "Осень"},
        {"a byte order mark is accepted", "\xEF\xBB\xBF<?xml version=\"1.0\"?><Options><Programm><SkinName>A</SkinName>"
                                          "</Programm></Options>", true, true, 0, "", "A"},
        {"half-written file is skipped as a whole",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options>\n  <Programm>\n    <SkinName>Осень</SkinName>\n    <SaveLast",
         false, true, 0, "", ""},
        {"not XML at all", "garbage <Options>", false, true, 0, "", ""},
        {"empty file", "", false, true, 0, "", ""},
        {"a document type is refused",
         "<!DOCTYPE Options [<!ENTITY x \"y\">]><Options><Programm><SkinName>&x;</SkinName></Programm></Options>", false,
         true, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto r = read(c.xml);
        EXPECT_EQ(r->parsed, c.parsed);
        EXPECT_EQ(r->world.SaveLastLoad, c.saveLastLoad);
        EXPECT_DOUBLE_EQ(r->world.LastUpdate, c.lastUpdate);
        EXPECT_EQ(r->world.UserId, QString::fromUtf8(c.userId));
        EXPECT_EQ(r->world.SkinName, QString::fromUtf8(c.skin));
        // A file that fails to parse adds no tabs, even when it broke after good elements; the
        // half-written case keeps no SkinName either.
        if (!c.parsed) {
            EXPECT_TRUE(r->list.Entries.empty());
        }
    }
}

TEST(StartupOptions, TheMiniMapPlaceIsReadWhenBothNumbersAreSane)
{
    const struct {
        const char* element;
        // The place is set only when Left and Top are both whole numbers; a missing one, a word,
        // or 2147483647 leaves it unset, while a negative Top is kept.
        std::optional<QPoint> place;
    } cases[] = {
        {"<MiniMap Left=\"420\" Top=\"-30\"/>", QPoint(420, -30)},
        {"<MiniMap Left=\"420\"/>", std::nullopt},
        {"<MiniMap Left=\"слева\" Top=\"30\"/>", std::nullopt},
        {"<MiniMap Left=\"2147483647\" Top=\"30\"/>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const auto r = read("<Options><Programm>" + QByteArray(c.element) + "</Programm></Options>");
        ASSERT_TRUE(r->parsed);
        EXPECT_EQ(r->world.MiniMapPlace, c.place);
    }
}

TEST(StartupOptions, FileIsFoundInTheSettingsFolder)
{
    QTemporaryDir appData;
    ASSERT_TRUE(appData.isValid());
    // With no file, or with no settings folder, no path is given.
    EXPECT_TRUE(StartupOptionsFile(appData.path(), QStringLiteral("Мирв-ТЛ")).isEmpty());
    EXPECT_TRUE(StartupOptionsFile(QString(), QStringLiteral("Мирв-ТЛ")).isEmpty());

    // Copied from another system: the name may differ in letter case.
    ASSERT_TRUE(writeOptionsFile(appData.path(), "<Options/>", QStringLiteral("mirv-tl"), QStringLiteral("OPTIONS.XML")));
    // The folder and the capitalised OPTIONS.XML are still found, so the lookup ignores letter
    // case.
    EXPECT_EQ(StartupOptionsFile(appData.path(), QStringLiteral("Мирв-ТЛ")), appData.filePath("mirv-tl/OPTIONS.XML"));
    // Another edition reads its own folder first and falls back to the common one.
    EXPECT_EQ(StartupOptionsFile(appData.path(), QStringLiteral("КвилоБУР")), appData.filePath("mirv-tl/OPTIONS.XML"));
    ASSERT_TRUE(writeOptionsFile(appData.path(), "<Options/>", QStringLiteral("KviloBUR")));
    EXPECT_EQ(StartupOptionsFile(appData.path(), QStringLiteral("КвилоБУР")), appData.filePath("KviloBUR/Options.xml"));
}

TEST(StartupOptions, UserIdIsMadeOnlyWhenNoneIsStored)
{
    TWorld world;
    int calls = 0;
    // Counts calls, to show a stored id stops a second number being drawn.
    const auto number = [&] {
        ++calls;
        return qint64{500001111};
    };
    MakeUserId(world, number);
    EXPECT_EQ(world.UserId, QStringLiteral("500001111"));
    MakeUserId(world, number);
    EXPECT_EQ(calls, 1);

    TWorld none;
    // With no number source the id stays empty.
    MakeUserId(none, {});
    EXPECT_TRUE(none.UserId.isEmpty());
}

TEST(StartupOptions, LastUpdateDefaultsToTheCurrentCitysDataMonth)
{
    TWorld world;
    world.AddTown(QStringLiteral("А"), QStringLiteral("/p/a"), 2025, 11);
    world.AddTown(QStringLiteral("Б"), QStringLiteral("/p/b"), 2026, 2);
    // Town 0 is current, so LastUpdate becomes the first day of its data month, November 2025.
    world.Current = 0;
    SettleLastUpdate(world);
    EXPECT_DOUBLE_EQ(world.LastUpdate, platform::toDayNumber(QDate(2025, 11, 1)));

    // A date already set is left as it is.
    world.LastUpdate = 12.5;
    SettleLastUpdate(world);
    EXPECT_DOUBLE_EQ(world.LastUpdate, 12.5);

    TWorld broken; // a month that is no month leaves the date unset
    // Month 13 gives no day number, so LastUpdate stays 0.
    broken.AddTown(QStringLiteral("В"), QStringLiteral("/p/c"), 2026, 13);
    SettleLastUpdate(broken);
    EXPECT_DOUBLE_EQ(broken.LastUpdate, 0);
}

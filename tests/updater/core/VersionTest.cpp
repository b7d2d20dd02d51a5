/*
 * Pins the updater's static helpers: parsing and ordering of program versions, ordering of town
 * versions, FormatSize's units and rounding, and the file and folder names derived from an edition
 * name.
 */
#include "updater/core/Updater.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TProgrammVersion parsed(const char* text)
{
    // Parse runs on a default-constructed version, so any field it does not set keeps its default
    // of 0.
    TProgrammVersion v;
    v.Parse(QString::fromUtf8(text));
    return v;
}

// Up to three leading dotted parts fill the first fields and the last part fills the fourth. "1.2"
// gives {1,0,0,2} and a lone number is the fourth field. Five parts leave the fourth field 0, and
// a non-numeric part reads as 0.
TEST(ProgrammVersion, ParseTakesThreeDottedPartsAndTheRest)
{
    const struct {
        const char* text;
        TProgrammVersion want;
    } cases[] = {
        {"1.2.3.4", {1, 2, 3, 4}},
        {"5", {0, 0, 0, 5}},
        {"1.2", {1, 0, 0, 2}},
        {"1.2.3.4.5", {1, 2, 3, 0}},
        {"a.2.3.4", {0, 2, 3, 4}},
        {"", {0, 0, 0, 0}},
        {"0.0.0.0", {0, 0, 0, 0}},
        {"10.20.30.99999", {10, 20, 30, 99999}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.text), c.want) << c.text;
}

TEST(ProgrammVersion, ComparisonIsNumericPartByPart)
{
    const struct {
        const char *a, *b;
        bool less;
    } cases[] = {
        {"1.2.3.4", "1.2.3.10", true}, {"1.2.3.10", "1.2.3.4", false}, {"1.2.3.4", "1.2.3.4", false},
        {"0.0.0.0", "0.0.0.1", true},  {"2.0.0.0", "1.9.9.9", false},  {"1.9.9.9", "2.0.0.0", true},
        {"1.2.9.9", "1.3.0.0", true},
    };
    // Parts compare as numbers, so 4 < 10 even though "10" sorts before "4" as text.
    for (const auto& c : cases)
        EXPECT_EQ(TUpdater::ProgrammVersionLess(parsed(c.a), parsed(c.b)), c.less) << c.a << " < " << c.b;
}

TEST(TownVersion, ComparisonGoesFromYearToMinute)
{
    const TTownVersion installed{2010, 5, 1, 0, 0};
    const struct {
        TTownVersion offered;
        bool newer;
    } cases[] = {
        {{2010, 5, 1, 0, 0}, false}, {{2010, 5, 2, 0, 0}, true},  {{2010, 5, 1, 0, 1}, true},
        {{2010, 6, 1, 0, 0}, true},  {{2010, 4, 30, 23, 59}, false}, {{2011, 1, 1, 0, 0}, true},
        {{2009, 12, 31, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUpdater::TownVersionLess(installed, c.offered), c.newer)
            << c.offered.year << "-" << c.offered.month << "-" << c.offered.day << " " << c.offered.hour << ":"
            << c.offered.minute;
}

// Below 1024 the size stays in bytes. Larger sizes show one rounded decimal, dropped when it is
// zero: 1280 / 1024 = 1.25 gives 1.3, and 1075 / 1024 ≈ 1.05 gives 1. From 1073741824 bytes up the
// text is empty.
TEST(FormatSize, UnitsAndOneRoundedDecimal)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0б"},           {1023, "1023б"},      {1024, "1Кб"},       {1536, "1.5Кб"},
        {1280, "1.3Кб"},     {1075, "1Кб"},        {1048575, "1024Кб"}, {1048576, "1Мб"},
        {1572864, "1.5Мб"},  {1073741823, "1024Мб"}, {1073741824, ""},  {-5, "-5б"},
        {5000000000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(FormatSize, UsesTheLocaleDecimalSeparator)
{
    // The default locale is set back to C afterwards, because only EXPECTs come before it and
    // other tests format with a dot.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(FormatSize(1536), QStringLiteral("1,5Кб"));
    EXPECT_EQ(FormatSize(1280), QStringLiteral("1,3Кб"));
    QLocale::setDefault(QLocale::c());
}

TEST(Editions, FileAndFolderNamesByProgramName)
{
    const struct {
        const char *name, *exe, *folder;
    } cases[] = {
        {"Мирв-ТЛ", "mirvtl", "mirv-tl"},       {"МИРВ-тл", "mirvtl", "mirv-tl"},
        {"вексаЛОТА", "veksaLOTA", "veksaLOTA"}, {"ВЕКСАЛОТА", "veksaLOTA", "veksaLOTA"},
        {"КвилоБУР", "KviloBUR", "KviloBUR"},   {"другое", "mirvtl", "mirv-tl"},
    };
    // Edition names match regardless of case, and an unknown name falls back to the Мирв-ТЛ names.
    for (const auto& c : cases) {
        EXPECT_EQ(TUpdater::GetExeBaseName(QString::fromUtf8(c.name)), QString::fromUtf8(c.exe)) << c.name;
        EXPECT_EQ(TUpdater::GetEditionFolder(QString::fromUtf8(c.name)), QString::fromUtf8(c.folder)) << c.name;
    }
}

} // namespace

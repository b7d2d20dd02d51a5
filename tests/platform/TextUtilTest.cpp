/*
 * Pins down the text helpers and the day-number conversion with fixed examples. One randomized
 * check makes sure the precomputed compare keys order strings exactly as the direct comparison
 * does. Each test stands alone and shares no state with the others.
 */
#include "platform/DateUtil.h"
#include "platform/TextUtil.h"
#include "tests/support/RandomText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

TEST(TextUtil, TrimDropsControlsButKeepsNoBreakSpace)
{
    // Leading C0 controls, the tab and the space are dropped, and so are the trailing CR LF and
    // unit separator, while the no-break spaces on both ends count as text.
    const QString s = QString::fromUtf8("\x01\t \u00a0x y\u00a0\r\n\x1f");
    EXPECT_EQ(trimText(s), QString::fromUtf8("\u00a0x y\u00a0"));
    EXPECT_EQ(trimLeftText(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(trimRightText(QStringLiteral("  a ")), QStringLiteral("  a"));
    // A string of blanks only trims to an empty string.
    EXPECT_EQ(trimText(QStringLiteral(" \t ")), QString());
}

TEST(TextUtil, CyrillicCaseFolding)
{
    EXPECT_TRUE(sameText(QStringLiteral("Ёлкина Улица"), QStringLiteral("ёлкина УЛИЦА")));
    // Е and Ё stay distinct letters even though case is ignored.
    EXPECT_FALSE(sameText(QStringLiteral("Елкина"), QStringLiteral("Ёлкина")));
    EXPECT_EQ(upperText(QStringLiteral("пр-т мира ё")), QStringLiteral("ПР-Т МИРА Ё"));
    EXPECT_TRUE(containsText(QStringLiteral("Новосибирская Область"), QStringLiteral("область")));
}

TEST(TextUtil, CompareOrdersYoAfterYe)
{
    // Ё sorts between Е and Ж, so Елец < Ёжик < Жуков.
    EXPECT_LT(compareText(QStringLiteral("Елец"), QStringLiteral("Ёжик")), 0);
    EXPECT_LT(compareText(QStringLiteral("Ёжик"), QStringLiteral("Жуков")), 0);
    EXPECT_EQ(compareText(QStringLiteral("абв"), QStringLiteral("АБВ")), 0);
    // A proper prefix sorts before the longer string.
    EXPECT_LT(compareText(QStringLiteral("аб"), QStringLiteral("абв")), 0);
}

TEST(TextUtil, CompareKeysOrderAsCompareTextWhateverTheCharacters)
{
    // Units the keys weigh the quick way beside those they leave to the
    // upper-cased text: ß and ﬀ grow longer, µ becomes Greek, one character
    // lies outside the BMP.
    const QString alphabet = QStringLiteral("aAzZ09 -.ёЁеЕжЖяЯ№–«» ºßµﬀéÉωΩ😀");
    RandomText random(9090);
    auto word = [&] { return random.word(alphabet, 6); };
    // Reduces any result to -1, 0 or 1, since compareText and the key comparison need agree only
    // in sign.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (int i = 0; i < 5000; ++i) {
        const QString a = word(), b = word();
        std::u32string quick;
        // The streamed weights must equal the built key unit for unit, so the two ways of
        // producing weights cannot drift apart.
        forEachCompareWeight(a, [&](char32_t w) { quick.push_back(w); });
        ASSERT_EQ(quick, compareKey(a)) << a.toStdString();
        // There are 5000 pairs drawn from the fixed seed; on failure the offending words are
        // printed.
        ASSERT_EQ(sign(compareKey(a).compare(compareKey(b))), sign(compareText(a, b)))
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(TextUtil, StrictIntegers)
{
    // std::nullopt marks text that must be refused: blanks, trailing letters, a hex prefix, a bare
    // sign and anything one past either qint64 bound; leading zeros and an explicit plus are
    // accepted.
    struct Case { const char* text; std::optional<qint64> v; } cases[] = {
        {"2024", 2024}, {"-7", -7}, {"+3", 3}, {"", std::nullopt}, {"-", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"12a", std::nullopt}, {"0x10", std::nullopt},
        {"007", 7}, {"-0", 0}, {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()}, {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseInteger(QString::fromLatin1(c.text)), c.v) << c.text;
    // The 32-bit parser is just as strict within int's range: 2147483648 is one too many, while
    // -2147483648 exactly fits.
    EXPECT_EQ(parseInt32(QStringLiteral("3000000000")), std::nullopt);
    EXPECT_EQ(parseInt32(QStringLiteral("-2147483648")), std::numeric_limits<int>::min());
    EXPECT_EQ(parseInt32(QStringLiteral("2147483648")), std::nullopt);
}

TEST(TextUtil, NumbersAndBooleans)
{
    // A decimal comma and a decimal point both parse to the same value.
    EXPECT_EQ(parseLocaleDouble(QStringLiteral("45123,5")), 45123.5);
    EXPECT_EQ(parseLocaleDouble(QStringLiteral("45123.5")), 45123.5);
    EXPECT_EQ(parseLocaleDouble(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(formatFloat(1234567.25), QStringLiteral("1234567.25"));
    // 0.1 must print as "0.1", not as a longer expansion of the nearest double.
    EXPECT_EQ(formatFloat(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(boolText(true), QStringLiteral("True"));
    // Reading ignores case and also takes numbers: "0" reads as false and "-1" as true, while
    // words such as "yes" are refused.
    EXPECT_EQ(parseBoolText(QStringLiteral("tRUE")), true);
    EXPECT_EQ(parseBoolText(QStringLiteral("0")), false);
    EXPECT_EQ(parseBoolText(QStringLiteral("-1")), true);
    EXPECT_EQ(parseBoolText(QStringLiteral("yes")), std::nullopt);
}

TEST(TextUtil, QuotedNamesNestAsRussianTypographyDoes)
{
    struct Case {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"Каменск-Озёрный", "«Каменск-Озёрный»"},
        {"Клуб «Малахит»", "«Клуб „Малахит“»"},
        {"«Малахит»", "«Малахит»"},
        {"«Клуб» и «Ко»", "«„Клуб“ и „Ко“»"},
        {"ООО \"Ромашка\"", "«ООО „Ромашка“»"},
        {"\"Ромашка\"", "«Ромашка»"},
        {"Театр «Сказка «Теремок»»", "«Театр „Сказка „Теремок““»"},
        {"", "«»"},
    };
    // The whole name is wrapped in « » and the quotes inside it become „ “ at every depth. A name
    // that is already one quoted whole is not wrapped twice, while two separately quoted words
    // are.
    for (const Case& c : cases)
        EXPECT_EQ(quotedName(QString::fromUtf8(c.name)), QString::fromUtf8(c.quoted)) << c.name;
}

TEST(DateUtil, DayNumbers)
{
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2.
    EXPECT_EQ(toDayNumber(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(toDayNumber(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(toDayNumber(QDate(2026, 12, 1)), 46357.0);
    // The fraction is the time of day: 18:00 is 18/24 = 0.75 of a day.
    EXPECT_EQ(toDayNumber(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    EXPECT_EQ(fromDayNumber(36526.75), QDateTime(QDate(2000, 1, 1), QTime(18, 0)));
    // NaN gives an invalid date-time rather than some date.
    EXPECT_FALSE(fromDayNumber(std::nan("")).isValid());
}

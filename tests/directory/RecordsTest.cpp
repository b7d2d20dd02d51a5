/*
 * Tests the directory's text helpers. TMain::ParseIds turns IdsText into ids, and FormatPhone
 * groups a number by its length and kind. TDataModule1's Plural, Sort and CountChar pick a Russian
 * plural form, order strings by their Windows-1251 bytes and count a character.
 */
#include "directory/DataModule.h"
#include "directory/Records.h"

#include <gtest/gtest.h>

namespace {

struct IdsCase {
    QString text;
    std::vector<int> ids;
};

TEST(ParseIds, SlotsPerSemicolon)
{
    // One id per ';'. A slot that is not a number, or one too big for int such as 99999999999,
    // gives 0. Text after the last ';' is dropped, and IdsText is emptied afterwards.
    const IdsCase cases[] = {
        {QStringLiteral("5;7;"), {5, 7}},
        {QStringLiteral("5;x;"), {5, 0}},
        {QStringLiteral("5"), {}},
        {QStringLiteral("  "), {}},
        {QString(), {}},
        {QStringLiteral(";"), {0}},
        {QStringLiteral("12;-3;99999999999;"), {12, -3, 0}},
    };
    for (const IdsCase& c : cases) {
        TMain m;
        m.IdsText = c.text;
        m.ParseIds();
        EXPECT_EQ(m.Ids, c.ids) << c.text.toStdString();
        EXPECT_TRUE(m.IdsText.isEmpty());
    }
}

TEST(FormatPhone, GroupsByLengthForTheFourKinds)
{
    struct Case {
        const char16_t* number;
        const char16_t* kind;
        const char16_t* shown;
    };
    // Only т, ф, м and the Latin i are grouped and get two trailing spaces; with к the number
    // comes back trimmed. Grouping follows length, not content: six characters give 2-2-2, five
    // give 1-2-2, seven give 3-2-2 and eleven give 1-3-3-2-2, or 8(4)2-2-2 for i, while four or
    // fewer stay whole. A leading no-break space counts toward the length: seven characters give
    // 3-2-2, so it stays before the first group.
    const Case cases[] = {
        {u"123456", u"т", u"12-34-56  "},
        {u"123456", u"д", u"123456"},
        {u" 123456 ", u"к", u"123456"},
        {u"12", u"ф", u"12  "},
        {u"123", u"м", u"123  "},
        {u"12345", u"т", u"1-23-45  "},
        {u"1234567", u"т", u"123-45-67  "},
        {u"89123456789", u"м", u"8-912-345-67-89  "},
        {u"88001234567", u"т", u"8-800-123-45-67  "},
        {u"83452123456", u"i", u"8(3452)12-34-56  "},
        {u"1234", u"т", u"1234  "},
        {u"12ab56", u"т", u"12-ab-56  "},
        // The Latin letter only: a Cyrillic "і" is another kind.
        {u"123456", u"і", u"123456"},
        {u"\u00a0123456", u"т", u"\u00a012-34-56  "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPhone(QString::fromUtf16(c.number), QString::fromUtf16(c.kind)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.number).toStdString();
}

TEST(DataModuleText, PluralForms)
{
    const QString one = QStringLiteral("карточка"), few = QStringLiteral("карточки"), many = QStringLiteral("карточек");
    // Zero and negative numbers fall to the third form, and so do 11 to 14 and 111, despite their
    // last digit.
    const std::pair<int, QString> cases[] = {
        {1, one},   {21, one},  {101, one}, {2, few},   {3, few},   {4, few},   {22, few},   {5, many},
        {11, many}, {12, many}, {14, many}, {19, many}, {111, many}, {0, many}, {-1, many}, {-2, many},
    };
    for (const auto& [n, form] : cases)
        EXPECT_EQ(TDataModule1::Plural(n, one, few, many), form) << n;
}

TEST(DataModuleText, SortByWindows1251Bytes)
{
    struct Case {
        QStringList in;
        QStringList out;
    };
    // Strings compare byte by byte, so the empty string comes first and a prefix comes before any
    // longer string that starts with it.
    const Case cases[] = {
        // Latin before Cyrillic, capitals before small letters.
        {{QStringLiteral("аптека"), QStringLiteral("Банк"), QStringLiteral("bank"), QStringLiteral("АПТЕКА"), QStringLiteral("Bank")},
         {QStringLiteral("Bank"), QStringLiteral("bank"), QStringLiteral("АПТЕКА"), QStringLiteral("Банк"), QStringLiteral("аптека")}},
        // Ё (0xA8) and ё (0xB8) come before А; № (0xB9) after ё and before А.
        {{QStringLiteral("Ель"), QStringLiteral("Ёлка"), QStringLiteral("№5"), QStringLiteral("ёж"), QStringLiteral("Алмаз")},
         {QStringLiteral("Ёлка"), QStringLiteral("ёж"), QStringLiteral("№5"), QStringLiteral("Алмаз"), QStringLiteral("Ель")}},
        {{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("")},
         {QStringLiteral(""), QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("b")}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QStringList items = c.in;
        TDataModule1::Sort(items);
        EXPECT_EQ(items, c.out) << c.in.join(u',').toStdString();
    }
}

TEST(DataModuleText, CountChar)
{
    EXPECT_EQ(TDataModule1::CountChar(QStringLiteral("1;2;3;"), u';'), 3);
    EXPECT_EQ(TDataModule1::CountChar(QStringLiteral("abc"), u';'), 0);
    // A string made only of the counted character, here spaces, gives 0.
    EXPECT_EQ(TDataModule1::CountChar(QStringLiteral("   "), u' '), 0);
    EXPECT_EQ(TDataModule1::CountChar(QString(), u';'), 0);
}

} // namespace

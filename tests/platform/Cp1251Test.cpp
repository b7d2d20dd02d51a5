/*
 * Tests the Cp1251 conversions. Every one of the 256 bytes must survive fromCp1251 and then
 * toCp1251, and single bytes must map to the listed characters both ways. A character with no
 * Cp1251 byte is written as '?'.
 */
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Cp1251, EveryByteRoundTrips)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    const QString text = fromCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1251(text), all);
}

TEST(Cp1251, KnownCharacters)
{
    struct Case { unsigned char byte; char16_t ch; } cases[] = {
        {0x41, u'A'}, {0xC0, u'А'}, {0xFF, u'я'}, {0xA8, u'Ё'}, {0xB8, u'ё'},
        {0x98, 0x0098}, {0xA0, 0x00A0}, {0xB9, u'№'}, {0x88, u'€'}, {0x96, u'–'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp1251ToUnicode(c.byte), c.ch) << int(c.byte);
        unsigned char b = 0;
        ASSERT_TRUE(unicodeToCp1251(c.ch, b));
        EXPECT_EQ(b, c.byte);
    }
}

TEST(Cp1251, UnmappableBecomesQuestionMark)
{
    EXPECT_EQ(toCp1251(QString::fromUtf8("a\u4e2dб")), QByteArray("a?\xE1"));
}

/*
 * Tests the city descriptor code. ScrambleText must undo itself when its last argument is true,
 * and LastTextLine must pick the last line. ParseCityInfo and ParseCityInfoFull parse a
 * '*'-separated line given as Cp1251 bytes. ReadCityInfo and ReadCityInfoFull read a file whose
 * last line comes from ScrambledCityInfoLine.
 */
#include "directory/descriptor/CityInfo.h"
#include "directory/descriptor/Scrambler.h"
#include "platform/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Scrambler, KeyIndexStartsAtSecondLetter)
{
    // Key bytes at 0-based indexes 1,2,3,0,1,2,3,0,1 for a text of nine zero bytes.
    QByteArray text(9, '\0');
    // With all-zero input the output bytes show which key byte each position used.
    ScrambleText(text, "abcd", false);
    EXPECT_EQ(text, QByteArray("bcdabcdab"));
}

TEST(Scrambler, RoundTripsEveryByte)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(255 - i);
    // Scrambling with false and then true must restore all 256 byte values, for keys of four, one
    // and two bytes.
    for (const QByteArray& key : {QByteArray("lumo"), QByteArray("x"), QByteArray("\xff\x01")}) {
        QByteArray t = all;
        ScrambleText(t, key, false);
        EXPECT_NE(t, all);
        ScrambleText(t, key, true);
        EXPECT_EQ(t, all);
    }
    QByteArray empty;
    ScrambleText(empty, "lumo", false);
    EXPECT_TRUE(empty.isEmpty());
    QByteArray same("abc");
    // Even with an empty key the false/true pair returns the original text.
    ScrambleText(same, QByteArray(), false);
    ScrambleText(same, QByteArray(), true);
    EXPECT_EQ(same, QByteArray("abc"));
}

TEST(CityInfo, LastLineRules)
{
    // CR, LF and CRLF all end a line, and a final line end adds no empty line. A blank line before
    // it does count, so "a\r\n\r\n" gives "".
    struct Case { QByteArray in, last; } cases[] = {
        {"a\r\nb\r\n", "b"}, {"a\nb", "b"}, {"a\rb\r", "b"}, {"a\r\n\r\n", ""},
        {"", ""}, {"only", "only"}, {"x\n\ny", "y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastTextLine(c.in), c.last) << c.in.toStdString();
}

TEST(CityInfo, MainProgramFields)
{
    // The name counts only when followed by '*': "2026*3*Город" still parses, but with an empty
    // name. A space before the month makes the line fail, and rest is everything after the name's
    // '*'.
    struct Case { const char* line; bool ok; int year, month; const char* name; const char* rest; } cases[] = {
        {"2026*11*Берёзовск*район*17*1,5*2,5", true, 2026, 11, "Берёзовск", "район*17*1,5*2,5"},
        {"2026*3*Город*", true, 2026, 3, "Город", ""},
        {"2026*3*Город", true, 2026, 3, "", ""},
        {"20x6*3*Город*", false, 0, 0, "", ""},
        {"2026* 3*Город*", false, 0, 0, "", ""},
        // A year or month without its '*' is an empty field, not a number.
        {"2009*3", false, 0, 0, "", ""},
        {"2009", false, 0, 0, "", ""},
        {"", false, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        const auto info = ParseCityInfo(platform::toCp1251(QString::fromUtf8(c.line)));
        ASSERT_EQ(info.has_value(), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(info->Year, c.year);
        EXPECT_EQ(info->Month, c.month);
        EXPECT_EQ(info->Name, QString::fromUtf8(c.name)) << c.line;
        EXPECT_EQ(info->Remainder, QString::fromUtf8(c.rest)) << c.line;
    }
}

TEST(CityInfo, UpdaterFields)
{
    // Index is -1 when absent or not a number, and Number1 and Number2 default to 0; "1.5" uses a
    // dot. A field that is not a number is accepted only when it is the last one present; any
    // field after it makes the line fail.
    struct Case { const char* line; bool ok; const char* text; int index; double n1, n2; } cases[] = {
        {"2026*11*Город*район*17*1.5*2.5", true, "район", 17, 1.5, 2.5},
        {"2026*11*Город*", true, "", -1, 0, 0},
        {"2026*11*Город*район", true, "район", -1, 0, 0},
        {"2026*11*Город*район*", true, "район", -1, 0, 0},
        {"2026*11*Город*район*x", true, "район", -1, 0, 0},
        {"2026*11*Город*район*x*1", false, "", 0, 0, 0},
        {"2026*11*Город*район*5*y", true, "район", 5, 0, 0},
        {"2026*11*Город*район*5*y*1", false, "", 0, 0, 0},
        {"2026*11*Город*район*5*1*z", true, "район", 5, 1, 0},
        {"2026*11", false, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto info = ParseCityInfoFull(platform::toCp1251(QString::fromUtf8(c.line)));
        ASSERT_EQ(info.has_value(), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(info->Name, QStringLiteral("Город"));
        EXPECT_EQ(info->Text, QString::fromUtf8(c.text)) << c.line;
        EXPECT_EQ(info->Index, c.index) << c.line;
        EXPECT_DOUBLE_EQ(info->Number1, c.n1) << c.line;
        EXPECT_DOUBLE_EQ(info->Number2, c.n2) << c.line;
    }
}

TEST(CityInfo, ReadsScrambledFileLastLineOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("info.dat");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line is neither scrambled nor valid, and must be ignored because only the last
    // line is read.
    f.write("\x01\x02garbage line\r\n");
    f.write(ScrambledCityInfoLine(QStringLiteral("2025*7*Заречный*текст*4*0*0")));
    f.write("\r\n");
    f.close();
    const auto info = ReadCityInfo(path);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Year, 2025);
    EXPECT_EQ(info->Month, 7);
    EXPECT_EQ(info->Name, QStringLiteral("Заречный"));
    const auto full = ReadCityInfoFull(path);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Index, 4);
    // A file that does not exist gives an empty result rather than an error.
    EXPECT_FALSE(ReadCityInfo(dir.filePath("missing.dat")));
}

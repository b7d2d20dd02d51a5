/*
 * Checks the text and address helpers behind module updates. TIniText parses bytes into sections
 * and keys that are looked up without regard to case, keeping the first of each, and it decodes
 * Windows-1251 text. ReadModuleUpdateInfo reads a kind's section into a version, a size and file
 * names, and ModuleSizeKb and ModuleSizeText turn that size into text for the gauge.
 * ModuleServerUrl and ModuleServerUrls choose a server base. ModuleInfoUrl and ModuleFileUrl join
 * a key or a path onto that base only when the result stays on the same server.
 */
#include "directory/modules/ModuleInfo.h"
#include "directory/modules/ModuleUpdate.h"
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(IniText, SectionsAndKeysIgnoreCaseAndTheFirstOneCounts)
{
    // Spaces around "VER" and "50" are trimmed, the later "ver=51" in the same section is ignored,
    // and the quotes around the File value are dropped. Lines may end in either "\r\n" or "\n".
    const TIniText ini = TIniText::parse("\xEF\xBB\xBF; описание модулей\r\n"
                                         "Ver=1\r\n"
                                         "[afisha]\r\n"
                                         "  VER =  50 \r\n"
                                         "ver=51\r\n"
                                         "File=\"modules/a b.rar\"\r\n"
                                         "garbage line\r\n"
                                         "=no key\r\n"
                                         "[Nedv\r\n"
                                         "Ver=7\r\n"
                                         "[NEDV]\n"
                                         "Ver=40\n"
                                         "[Afisha]\n"
                                         "Size=99\n");
    EXPECT_EQ(ini.readInteger("Afisha", "Ver", -1), 50);
    EXPECT_EQ(ini.readString("AFISHA", "file"), "modules/a b.rar");
    // A second [Afisha] is not looked at.
    EXPECT_EQ(ini.readFloat("Afisha", "Size", 0), 0);
    // "[Nedv" without its bracket opens no section.
    EXPECT_EQ(ini.readInteger("nedv", "Ver", -1), 40);
    EXPECT_FALSE(ini.value("Other", "Ver"));
    // Ver=1 stands before any section, and looking it up under an empty section name does not find
    // it.
    EXPECT_FALSE(ini.value("", "Ver"));
}

TEST(IniText, TextInWindows1251IsRead)
{
    // toCp1251 yields single-byte text rather than UTF-8, and the lookups in lower and upper case
    // show that Cyrillic names also match without regard to case.
    const TIniText ini = TIniText::parse(platform::toCp1251(QStringLiteral("[Афиша]\nФайл=архив.rar\n")));
    EXPECT_EQ(ini.readString(QStringLiteral("афиша"), QStringLiteral("ФАЙЛ")), QStringLiteral("архив.rar"));
}

TEST(ModuleUpdateInfo, VersionAndSizeAsTheDescriptionWritesThem)
{
    // Size accepts a comma or a dot as the decimal mark and also an exponent. Group separators, a
    // negative value, a value beyond float range, inf or a word each leave Size at 0. Ver must be
    // a whole number that fits, otherwise it is -1.
    const struct {
        const char* text;
        int ver;
        float size;
        const char* kb;
    } cases[] = {
        {"Ver=50\nSize=1048576", 50, 1048576.0f, "1024 кб"},
        {"Ver=50\nSize=1048576,5", 50, 1048576.5f, "1024 кб"},
        {"Ver=50\nSize=1048576.5", 50, 1048576.5f, "1024 кб"},
        {"Ver=50\nSize=1,5e3", 50, 1500.0f, "1 кб"},
        {"Ver=50\nSize=1536", 50, 1536.0f, "2 кб"},  // 1.5 rounds to even
        {"Ver=50\nSize=2560", 50, 2560.0f, "2 кб"},  // 2.5 rounds to even
        {"Ver=50\nSize=1.048.576", 50, 0, "0 кб"},   // no group separators
        {"Ver=50\nSize=1,048.5", 50, 0, "0 кб"},
        {"Ver=50\nSize=-100", 50, 0, "0 кб"},
        {"Ver=50\nSize=1e39", 50, 0, "0 кб"},        // beyond single precision
        {"Ver=50\nSize=inf", 50, 0, "0 кб"},
        {"Ver=50\nSize=лишнее", 50, 0, "0 кб"},
        {"Size=100", -1, 100.0f, "0 кб"},
        {"Ver=\nSize=100", -1, 100.0f, "0 кб"},
        {"Ver=5.0", -1, 0, "0 кб"},
        {"Ver=99999999999", -1, 0, "0 кб"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case goes under a [Nedv] header and is read as the Nedv kind.
        const TIniText ini = TIniText::parse(QByteArray("[Nedv]\n") + c.text);
        const TModuleUpdateInfo info = ReadModuleUpdateInfo(ini, TModuleKind::Nedv);
        EXPECT_EQ(info.Ver, c.ver);
        EXPECT_EQ(info.Size, c.size);
        // ModuleSizeKb rounds bytes / 1024. For example, 1500 / 1024 ≈ 1.46 gives 1, and 1048576.5
        // / 1024 ≈ 1024.0005 gives 1024.
        EXPECT_EQ(ModuleSizeKb(info.Size), QString::fromUtf8(c.kb));
        // The byte count written for the gauge reads back to the same number.
        const QString text = ModuleSizeText(info.Size);
        EXPECT_FALSE(text.contains(u'e')) << text.toStdString();
        // With value_or(-1), a text that cannot be read fails the comparison, because no case has
        // a size of -1.
        EXPECT_EQ(float(ReadModuleSize(text).value_or(-1)), info.Size) << text.toStdString();
    }
    EXPECT_EQ(ModuleSizeText(1048576.5f), "1048576.5");
    // 3e10 cannot be stored exactly as a float. Near that value floats are 2048 apart, so the
    // nearest one is 30000001024, and every digit of it is written out.
    EXPECT_EQ(ModuleSizeText(3e10f), "30000001024");
}

TEST(ModuleUpdateInfo, KindsReadTheirSections)
{
    const TIniText ini = TIniText::parse("[Afisha]\nVer=50\nFile=a.rar\nFileNew=a-size.rar\n[Nedv]\nVer=40\nFile=n.rar\n");
    EXPECT_EQ(ReadModuleUpdateInfo(ini, TModuleKind::Afisha).Ver, 50);
    // AfishaTV reads the [Afisha] section, so its FileNew is "a-size.rar". Nedv has no FileNew key
    // and gets "".
    EXPECT_EQ(ReadModuleUpdateInfo(ini, TModuleKind::AfishaTV).FileNew, "a-size.rar");
    EXPECT_EQ(ReadModuleUpdateInfo(ini, TModuleKind::Nedv).File, "n.rar");
    EXPECT_EQ(ReadModuleUpdateInfo(ini, TModuleKind::Nedv).FileNew, "");
    EXPECT_EQ(ModuleCaption(TModuleKind::Afisha), QStringLiteral("Обновление Афиши"));
    EXPECT_EQ(ModuleCaption(TModuleKind::Nedv), QStringLiteral("Обновление базы недвижимости"));
    EXPECT_EQ(ModuleCaption(TModuleKind::AfishaTV), QStringLiteral("Обновление телепрограммы и афиши"));
}

TEST(ModuleServers, TheCitysIndexPicksTheBaseAddress)
{
    const QStringList servers = {"http://a.example/", "http://b.example/upd", "", "https://d.example/m/", ""};
    EXPECT_EQ(ModuleServerUrl(0, servers), "http://a.example/");
    // A base without a trailing "/" gets one added. An empty entry gives an empty address, and any
    // index outside 0..4 falls back to entry 0.
    EXPECT_EQ(ModuleServerUrl(1, servers), "http://b.example/upd/");
    EXPECT_EQ(ModuleServerUrl(2, servers), "");
    EXPECT_EQ(ModuleServerUrl(3, servers), "https://d.example/m/");
    for (const int other : {-1, 5, 255})
        EXPECT_EQ(ModuleServerUrl(other, servers), "http://a.example/") << other;

    // The variable's entries are split on ";", trimmed and padded with empty entries up to five.
    // It is unset before the checks, so a failing assert cannot leave it set for other tests.
    setenv("MIRVTL_MODULE_SERVERS", " http://127.0.0.1:8080/ ;http://x/", 1);
    const QStringList fromEnvironment = ModuleServerUrls();
    unsetenv("MIRVTL_MODULE_SERVERS");
    ASSERT_EQ(fromEnvironment.size(), 5);
    EXPECT_EQ(fromEnvironment[0], "http://127.0.0.1:8080/");
    EXPECT_EQ(fromEnvironment[1], "http://x/");
    EXPECT_EQ(fromEnvironment[4], "");
}

TEST(ModuleServers, AddressesStayOnTheServer)
{
    const QString base = "http://127.0.0.1:8080/m/";
    // The key becomes a single path segment after the base, with ".upd" appended.
    EXPECT_EQ(ModuleInfoUrl(base, "kamensk").toString(), "http://127.0.0.1:8080/m/kamensk.upd");
    // The key stays one name: separators and letters are escaped, Cyrillic as Windows-1251.
    EXPECT_EQ(ModuleInfoUrl(base, "../a/b?c").toEncoded(), "http://127.0.0.1:8080/m/..%2Fa%2Fb%3Fc.upd");
    EXPECT_EQ(ModuleInfoUrl(base, QStringLiteral("тверь")).toEncoded(), "http://127.0.0.1:8080/m/%F2%E2%E5%F0%FC.upd");
    // An empty base, a file: base or an empty key each give an invalid address.
    EXPECT_FALSE(ModuleInfoUrl("", "kamensk").isValid());
    EXPECT_FALSE(ModuleInfoUrl("file:///etc/", "passwd").isValid());
    EXPECT_FALSE(ModuleInfoUrl(base, "").isValid());

    // A file path keeps its "/" separators, and unlike the key its Cyrillic letters and spaces are
    // percent-encoded as UTF-8.
    EXPECT_EQ(ModuleFileUrl(base, "modules/kamensk-nedv.rar").toString(),
              "http://127.0.0.1:8080/m/modules/kamensk-nedv.rar");
    EXPECT_EQ(ModuleFileUrl(base, QStringLiteral("модули/архив 1.rar")).toEncoded(),
              "http://127.0.0.1:8080/m/%D0%BC%D0%BE%D0%B4%D1%83%D0%BB%D0%B8/%D0%B0%D1%80%D1%85%D0%B8%D0%B2%201.rar");
    EXPECT_FALSE(ModuleFileUrl(base, "").isValid());
    // Joined onto a base with no trailing "/", ":9090/x.rar" would change the port and
    // ".evil.example/x.rar" would change the host, so both give an invalid address.
    EXPECT_FALSE(ModuleFileUrl("http://127.0.0.1:8080", ":9090/x.rar").isValid());
    EXPECT_FALSE(ModuleFileUrl("http://a.example", ".evil.example/x.rar").isValid());
}

} // namespace

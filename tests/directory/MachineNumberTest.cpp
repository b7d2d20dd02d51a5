// The machine number behind the user id: serial folding, the model's base, the
// first usable serial.
#include "directory/MachineNumber.h"

#include <gtest/gtest.h>

TEST(MachineNumber, FoldsSerials)
{
    const struct {
        const char* serial;
        qint64 folded;
    } cases[] = {
        {"", 0},
        {"AB-1", 1111},      // (10 * 10 + 11) * 10 + 1
        {"1", 1},
        {"10", 10},          // "0" adds nothing but still shifts
        {"01", 1},
        {"1 ", 10},          // so does any other character
        {"z", 35},
        {"Zz", 385},
        {"WD-W1234", 234},   // from the sixth character on
        {"WD-X1234", 33631234}, // only "WD-W" is cut: W, D and X fold too
        {"---", 0},
        {"Ё1", 1},           // a letter outside A-Z adds nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldSerial(QString::fromUtf8(c.serial)), c.folded) << c.serial;
    // Lower case "wd-w" is not cut: w = 32, d = 13.
    EXPECT_EQ(FoldSerial(QStringLiteral("wd-w1")), ((32 * 10 + 13) * 10 + 32) * 10 + 1);
}

TEST(MachineNumber, WrapsAndTakesTheSignedRemainder)
{
    // 10^20 - 1 wraps to 7766279631452241919, positive as a signed number.
    EXPECT_EQ(MachineNumber(QString(20, u'9'), QString()), 600000000 + 52241919);
    // 10^19 - 1 reads as -8446744073709551617: the remainder keeps the sign.
    EXPECT_EQ(MachineNumber(QString(19, u'9'), QString()), 600000000 - 9551617);
    // Only the first 1024 characters count.
    EXPECT_EQ(FoldSerial(QString(1024, u'0') + u'7'), 0);
}

TEST(MachineNumber, ModelPicksTheBase)
{
    const struct {
        const char* model;
        qint64 base;
    } cases[] = {
        {"IBM-DTLA-307030", 300000000}, {"MAXTOR 6L040J2", 400000000}, {"Maxtor 6Y080L0", 400000000},
        {"maxtor", 600000000},          {"WDC WD800JB-00JJC0", 500000000}, {"WDC", 600000000},
        {"IBM-X WDC Y", 300000000},     {"", 600000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MachineNumber(QStringLiteral("AB-1"), QString::fromLatin1(c.model)), c.base + 1111) << c.model;
}

TEST(MachineNumber, FirstUsableSerialWins)
{
    auto disk = [](const char* serial, const char* model) {
        platform::DiskIdentity d;
        d.serial = QString::fromLatin1(serial);
        d.model = QString::fromLatin1(model);
        d.sizeBytes = 512;
        return d;
    };
    std::vector<TDiskRecord> disks;
    // No serial, one that starts with '-', then a padded ATA serial whose 20th
    // character is a digit, then a plain one.
    const qint64 n = GetMachineNumber(disks, {disk("", "Maxtor"), disk("-77", "IBM-"), disk("                 AB1", "WDC X"),
                                              disk("9", "")});
    EXPECT_EQ(n, 500000000 + 1111);
    ASSERT_EQ(disks.size(), 4u);
    EXPECT_EQ(disks[2].Controller, 1);
    EXPECT_EQ(disks[2].Drive, 0);
    EXPECT_EQ(disks[3].Drive, 1);
    EXPECT_EQ(disks[3].Sectors, 512);

    EXPECT_FALSE(IsUsableSerial(QStringLiteral(" 1")));
    EXPECT_TRUE(IsUsableSerial(QString(19, u' ') + u'x'));
    EXPECT_FALSE(IsUsableSerial(QString(19, u' ') + u'-'));

    EXPECT_EQ(GetMachineNumber(disks, {}), 600000000);
    EXPECT_TRUE(disks.empty());
    EXPECT_EQ(UserIdFromMachineNumber(600000000), QStringLiteral("600000000"));
}

TEST(MachineNumber, UserIdIsTheLowWordAsSigned)
{
    EXPECT_EQ(UserIdFromMachineNumber(0x100000005LL), QStringLiteral("5"));
    EXPECT_EQ(UserIdFromMachineNumber(0xFFFFFFFFLL), QStringLiteral("-1"));
    EXPECT_EQ(UserIdFromMachineNumber(-9551617), QStringLiteral("-9551617"));
    EXPECT_EQ(UserIdFromMachineNumber(599999995), QStringLiteral("599999995"));
}

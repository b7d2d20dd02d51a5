// Disk identities: IDENTIFY DEVICE data and the attribute files under /sys.
#include "platform/DiskInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using platform::DiskIdentity;

namespace {

using Words = std::array<std::uint16_t, 256>;

// ATA text: two characters a word, the first in the high byte.
void putText(Words& w, int first, int last, const char* text)
{
    // leftJustified pads with blanks but never cuts. The loop reads only 2*(last-first+1) bytes,
    // so a longer text is cut at the end of the range; for example, words 23 to 26 take 8
    // characters.
    QByteArray t(text);
    t = t.leftJustified((last - first + 1) * 2, ' ');
    for (int i = first; i <= last; ++i)
        w[i] = static_cast<std::uint16_t>((static_cast<std::uint8_t>(t[2 * (i - first)]) << 8) | static_cast<std::uint8_t>(t[2 * (i - first) + 1]));
}

// The kernel's text form: four hex digits a word, eight words a line.
QByteArray hexWords(const Words& w)
{
    // 256 words of four hex digits, each followed by one separator, make 1280 bytes; every eighth
    // word ends a line.
    QByteArray out;
    for (int i = 0; i < 256; ++i)
        out += QByteArray::number(w[i], 16).rightJustified(4, '0') + ((i + 1) % 8 ? " " : "\n");
    return out;
}

Words ataDisk()
{
    // Value-initialised, so every word not set below is zero.
    Words w{};
    w[0] = 0x0040;                   // fixed
    putText(w, 10, 19, "     WD-WCAV12345678");
    w[21] = 0x0800;                  // 2048 sectors of buffer
    putText(w, 23, 26, "80.00A80");
    // "WDC WD800JB" spelled out word by word: high byte first.
    const std::uint16_t model[] = {0x5744, 0x4320, 0x5744, 0x3830, 0x304A, 0x4220};
    // Words 27 to 46 form the 40-character model field. The six listed words fill its start, and
    // blank pairs fill the rest, which the expected model shows trimmed.
    for (int i = 27; i <= 46; ++i)
        w[i] = i - 27 < 6 ? model[i - 27] : 0x2020;
    // The 28-bit count spans two words, low word first: 0x0009 << 16 | 0x1234 = 0x91234 sectors.
    w[60] = 0x1234;                  // 28-bit sector count 0x91234
    w[61] = 0x0009;
    return w;
}

// Writes content to path, creating its parent folders first. A failed open ends only this helper,
// through ASSERT.
void put(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(Identify, ParsesTheAtaFields)
{
    // The words go through the kernel's text form and back before they are parsed.
    const auto data = platform::identifyFromHexWords(hexWords(ataDisk()));
    ASSERT_TRUE(data.has_value());
    const auto d = platform::parseIdentifyDevice(*data);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->serial, QStringLiteral("     WD-WCAV12345678")); // leading blanks stay
    EXPECT_EQ(d->model, QStringLiteral("WDC WD800JB"));
    EXPECT_EQ(d->revision, QStringLiteral("80.00A80"));
    // Word 21 counts 512-byte units: 2048 * 512 bytes.
    EXPECT_EQ(d->bufferSize, 2048 * 512);
    EXPECT_EQ(d->driveType, QStringLiteral("Fixed"));
    EXPECT_EQ(d->sizeBytes, qint64{0x91234} * 512);
}

TEST(Identify, LargeDisksAndRemovableMedia)
{
    Words w = ataDisk();
    w[0] = 0x0080 | 0x0040;            // removable wins
    w[83] = 0x4400;                    // 48-bit addressing
    // With 48-bit addressing, words 100 upward hold the count, low word first: 0x0001 << 32 |
    // 0x1D1C << 16 | 0x5970 = 0x00011D1C5970 sectors. This count is used instead of words 60 and
    // 61.
    w[100] = 0x5970;
    w[101] = 0x1D1C;
    w[102] = 0x0001;
    const auto d = platform::parseIdentifyDevice(*platform::identifyFromHexWords(hexWords(w)));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->driveType, QStringLiteral("Removable"));
    EXPECT_EQ(d->sizeBytes, qint64{0x00011D1C5970} * 512);

    // With neither flag set in word 0, the type is Unknown.
    w[0] = 0;
    w[103] = 0xFFFF;                   // nonsense size: no size rather than an overflow
    // 0xFFFF in word 103 sets the top bits of the 64-bit count, so count times 512 would not fit a
    // qint64.
    const auto odd = platform::parseIdentifyDevice(*platform::identifyFromHexWords(hexWords(w)));
    EXPECT_EQ(odd->driveType, QStringLiteral("Unknown"));
    EXPECT_EQ(odd->sizeBytes, 0);
}

TEST(Identify, RawBytesAreLittleEndianWords)
{
    // Raw input is the 256 words themselves, each stored low byte first; the blanks make unset
    // text fields read as blanks.
    QByteArray raw(512, ' ');
    raw[54] = 'D'; // word 27, low byte
    raw[55] = 'W'; // word 27, high byte: the first character
    raw[0] = 0x40;
    raw[1] = 0;
    const auto d = platform::parseIdentifyDevice(raw);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->model, QStringLiteral("WD"));
    EXPECT_EQ(d->driveType, QStringLiteral("Fixed"));
}

TEST(Identify, RefusesWhatIsNotIdentifyData)
{
    // 511 bytes is one byte short of 256 words; an empty array is refused too.
    EXPECT_FALSE(platform::parseIdentifyDevice(QByteArray(511, '\0')).has_value());
    EXPECT_FALSE(platform::parseIdentifyDevice(QByteArray()).has_value());
    QByteArray text = hexWords(ataDisk());
    EXPECT_FALSE(platform::identifyFromHexWords(text.left(text.size() - 6)).has_value());   // 255 words
    EXPECT_FALSE(platform::identifyFromHexWords(text + " 0000").has_value());              // 257 words
    // A non-hex digit, or a word of only three digits, makes the text unreadable.
    EXPECT_FALSE(platform::identifyFromHexWords(QByteArray(text).replace(0, 4, "00g0")).has_value());
    EXPECT_FALSE(platform::identifyFromHexWords(QByteArray(text).replace(0, 4, "040")).has_value());
}

TEST(SystemDisks, ReadsTheAttributeFiles)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    const QString root = sys.path();
    // A SATA disk: no serial file; its IDENTIFY data lies beside the ATA port.
    const QString ataDev = root + "/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0";
    put(ataDev + "/model", "WDC WD800JB-00JJ\n");
    put(root + "/devices/pci0000:00/0000:00:1f.2/ata1/link1/dev1.0/ata_device/dev1.0/id", hexWords(ataDisk()));
    QDir().mkpath(root + "/block/sda");
    // device is a symbolic link into devices/, so the reader must follow it to find the model and
    // the ATA port whose IDENTIFY data lies beside it.
    ASSERT_TRUE(QFile::link(ataDev, root + "/block/sda/device"));
    put(root + "/block/sda/size", "156301488\n");
    put(root + "/block/sda/removable", "0\n");
    // A disk that reports its serial itself, with trailing blanks.
    put(root + "/block/sdb/device/serial", "  XY-7  \n");
    put(root + "/block/sdb/device/model", "Flash Disk  \n");
    put(root + "/block/sdb/device/rev", "1.00\n");
    put(root + "/block/sdb/removable", "1\n");
    // A size that is not a number gives 0 and does not drop the disk.
    put(root + "/block/sdb/size", "not a number\n");
    // NVMe: the controller's serial, also listed under class/nvme.
    put(root + "/block/nvme0n1/device/serial", "S3EVNX0K123456   \n");
    put(root + "/block/nvme0n1/device/firmware_rev", "2B2QEXM7\n");
    put(root + "/class/nvme/nvme0/serial", "S3EVNX0K123456   \n");
    put(root + "/class/nvme/nvme1/serial", "NVME-ONLY-1\n");
    put(root + "/class/nvme/nvme1/model", "Controller\n");
    // A controller without a serial is not listed.
    put(root + "/class/nvme/nvme2/model", "no serial\n");
    // virtio keeps the serial beside the device folder; loop devices have none.
    put(root + "/block/vda/serial", "virt-01\n");
    QDir().mkpath(root + "/block/vda/device");
    // A loop device that has a size but no serial is not listed.
    put(root + "/block/loop0/size", "0\n");

    const std::vector<DiskIdentity> disks = platform::readSystemDisks(root);
    // Five disks: block devices first, in name order, then nvme1, the only controller whose serial
    // no block device reported. nvme0 repeats the serial of nvme0n1 and is left out.
    ASSERT_EQ(disks.size(), 5u);
    EXPECT_EQ(disks[0].device, QStringLiteral("nvme0n1"));
    // Trailing blanks and the newline are trimmed.
    EXPECT_EQ(disks[0].serial, QStringLiteral("S3EVNX0K123456"));
    EXPECT_EQ(disks[0].revision, QStringLiteral("2B2QEXM7"));
    EXPECT_EQ(disks[0].driveType, QStringLiteral("Unknown"));

    // The serial, model and size of sda come from its IDENTIFY data. The size is the IDENTIFY
    // sector count, not the 156301488 of the size file, and the serial keeps its leading blanks.
    EXPECT_EQ(disks[1].device, QStringLiteral("sda"));
    EXPECT_EQ(disks[1].serial, QStringLiteral("     WD-WCAV12345678"));
    EXPECT_EQ(disks[1].model, QStringLiteral("WDC WD800JB"));
    EXPECT_EQ(disks[1].sizeBytes, qint64{0x91234} * 512);

    EXPECT_EQ(disks[2].device, QStringLiteral("sdb"));
    // Only trailing blanks go; the two leading ones stay.
    EXPECT_EQ(disks[2].serial, QStringLiteral("  XY-7"));
    EXPECT_EQ(disks[2].model, QStringLiteral("Flash Disk"));
    EXPECT_EQ(disks[2].revision, QStringLiteral("1.00"));
    // The lower-case type comes from the removable file, unlike the IDENTIFY wording Removable.
    EXPECT_EQ(disks[2].driveType, QStringLiteral("removable"));
    EXPECT_EQ(disks[2].sizeBytes, 0);

    EXPECT_EQ(disks[3].device, QStringLiteral("vda"));
    // The virtio serial is read from the block folder itself, not from device.
    EXPECT_EQ(disks[3].serial, QStringLiteral("virt-01"));

    EXPECT_EQ(disks[4].device, QStringLiteral("nvme1"));
    EXPECT_EQ(disks[4].serial, QStringLiteral("NVME-ONLY-1"));
    EXPECT_EQ(disks[4].model, QStringLiteral("Controller"));
}

TEST(SystemDisks, NothingUnderAMissingRoot)
{
    // A missing root gives an empty list, not an error.
    EXPECT_TRUE(platform::readSystemDisks(QStringLiteral("/nonexistent/sys")).empty());
}

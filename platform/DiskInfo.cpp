/*
 * Reads disk identities from the read-only attribute files under a sysfs-style root, opening no
 * device. readSystemDisks walks block/ in byte order of names and builds each entry with
 * blockDisk, then adds NVMe controllers whose serial no block entry gave. When a block disk
 * reports no serial, blockDisk climbs to the disk's ataN port and decodes the IDENTIFY text kept
 * there, first with identifyFromHexWords, then with parseIdentifyDevice. Every attribute read is
 * capped at 64 KiB, and a file that cannot be opened yields empty text.
 */
#include "platform/DiskInfo.h"

#include "platform/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

constexpr qint64 SectorSize = 512;
constexpr qint64 AttributeLimit = 64 * 1024;

// Word i is stored little-endian in bytes 2i and 2i+1, so bytes 0x34, 0x12 give 0x1234; the caller
// keeps 2i+1 inside the array.
std::uint16_t word(const QByteArray& d, int i)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[2 * i]) | (static_cast<std::uint8_t>(d[2 * i + 1]) << 8));
}

// Text fields carry each word's high byte first, so word 0x4142 yields "AB"; trailing padding is
// trimmed and leading blanks are kept.
QString identifyText(const QByteArray& d, int first, int last)
{
    QByteArray bytes;
    for (int i = first; i <= last; ++i) {
        const std::uint16_t w = word(d, i);
        bytes.append(static_cast<char>(w >> 8));
        bytes.append(static_cast<char>(w & 0xFF));
    }
    return trimRightText(QString::fromLatin1(bytes));
}

// A sector count above qint64's maximum divided by 512 gives 0 rather than overflowing.
qint64 sectorsToBytes(std::uint64_t sectors)
{
    if (sectors > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max() / SectorSize))
        return 0;
    return static_cast<qint64>(sectors) * SectorSize;
}

// Returns nullopt only when the file cannot be opened; otherwise it returns at most AttributeLimit
// bytes, which may be none.
std::optional<QByteArray> readAttribute(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(AttributeLimit);
}

QString attributeText(const QString& path)
{
    const auto bytes = readAttribute(path);
    return bytes ? trimRightText(QString::fromLatin1(*bytes)) : QString();
}

QStringList sortedEntries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // Sorting compares encoded file-name bytes rather than QString order, so the order is the byte
    // order of the names.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QFile::encodeName(a) < QFile::encodeName(b); });
    return names;
}

// The ATA layer keeps each device's IDENTIFY data under the port that leads to the
// disk: .../ataN/linkL/devL.D/ata_device/devL.D/id.
std::optional<DiskIdentity> ataIdentify(const QString& deviceFolder)
{
    static const QRegularExpression port(QStringLiteral("^ata[0-9]+$"));
    // The canonical path resolves the links in the tree, so climbing follows the real device path;
    // an empty path means the folder does not exist.
    QDir dir(QFileInfo(deviceFolder).canonicalFilePath());
    if (dir.path().isEmpty())
        return std::nullopt;
    // Climbs until a folder named ataN is reached, giving up when it cannot climb further or
    // reaches the root.
    while (!port.match(dir.dirName()).hasMatch())
        if (!dir.cdUp() || dir.isRoot())
            return std::nullopt;
    for (const QString& link : sortedEntries(dir.path())) {
        if (!link.startsWith(u"link"))
            continue;
        const QString linkPath = dir.filePath(link);
        for (const QString& dev : sortedEntries(linkPath)) {
            if (!dev.startsWith(u"dev"))
                continue;
            const auto text = readAttribute(linkPath + u'/' + dev + QLatin1String("/ata_device/") + dev + QLatin1String("/id"));
            if (!text)
                continue;
            if (const auto data = identifyFromHexWords(*text))
                return parseIdentifyDevice(*data);
        }
    }
    return std::nullopt;
}

DiskIdentity blockDisk(const QString& blockFolder, const QString& name)
{
    DiskIdentity disk;
    disk.device = name;
    const QString base = blockFolder + u'/' + name;
    const QString device = base + QLatin1String("/device");
    disk.serial = attributeText(device + QLatin1String("/serial"));
    if (disk.serial.isEmpty())
        disk.serial = attributeText(base + QLatin1String("/serial"));
    disk.model = attributeText(device + QLatin1String("/model"));
    disk.revision = attributeText(device + QLatin1String("/rev"));
    if (disk.revision.isEmpty())
        disk.revision = attributeText(device + QLatin1String("/firmware_rev"));
    const QString removable = attributeText(base + QLatin1String("/removable"));
    if (removable == u"1")
        disk.driveType = QStringLiteral("removable");
    else if (removable == u"0")
        disk.driveType = QStringLiteral("fixed");
    // The size attribute counts 512-byte sectors; a missing, unparseable or non-positive value
    // leaves the size at 0.
    if (const auto sectors = parseInteger(attributeText(base + QLatin1String("/size"))); sectors && *sectors > 0)
        disk.sizeBytes = sectorsToBytes(static_cast<std::uint64_t>(*sectors));

    // IDENTIFY data is consulted only when no serial attribute exists, and then its fields replace
    // all the attribute ones. The block name is kept, and so is the attribute size when IDENTIFY
    // gives 0; driveType then comes out capitalised.
    if (disk.serial.isEmpty()) {
        if (auto ata = ataIdentify(device)) {
            ata->device = name;
            if (ata->sizeBytes == 0)
                ata->sizeBytes = disk.sizeBytes;
            return *ata;
        }
    }
    return disk;
}

} // namespace

std::optional<DiskIdentity> parseIdentifyDevice(const QByteArray& data)
{
    if (data.size() != 512)
        return std::nullopt;
    DiskIdentity disk;
    disk.serial = identifyText(data, 10, 19);
    disk.revision = identifyText(data, 23, 26);
    disk.model = identifyText(data, 27, 46);
    // Word 21 counts 512-byte units; its largest value, 65535, gives 33553920, which fits an int.
    disk.bufferSize = word(data, 21) * 512;
    const std::uint16_t config = word(data, 0);
    if (config & 0x80)
        disk.driveType = QStringLiteral("Removable");
    else if (config & 0x40)
        disk.driveType = QStringLiteral("Fixed");
    std::uint64_t sectors = 0;
    // With bit 10 of word 83 set, words 103 down to 100 form the count, most significant first.
    // Otherwise words 60 and 61 form it: 0x5000 and 0x0001 give 0x15000, which is 86016 sectors or
    // 44040192 bytes.
    if (word(data, 83) & 0x0400) {
        for (int i = 103; i >= 100; --i)
            sectors = (sectors << 16) | word(data, i);
    } else {
        sectors = word(data, 60) | (static_cast<std::uint64_t>(word(data, 61)) << 16);
    }
    disk.sizeBytes = sectorsToBytes(sectors);
    return disk;
}

std::optional<QByteArray> identifyFromHexWords(const QByteArray& text)
{
    // simplified() collapses every run of whitespace, so line breaks are accepted. The text must
    // hold exactly 256 tokens of four hex digits, each written back low byte first to match
    // word().
    const QList<QByteArray> words = text.simplified().split(' ');
    if (words.size() != 256)
        return std::nullopt;
    QByteArray data;
    data.reserve(512);
    for (const QByteArray& w : words) {
        if (w.size() != 4)
            return std::nullopt;
        bool ok = false;
        const uint v = w.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        data.append(static_cast<char>(v & 0xFF));
        data.append(static_cast<char>(v >> 8));
    }
    return data;
}

std::vector<DiskIdentity> readSystemDisks(const QString& sysRoot)
{
    std::vector<DiskIdentity> disks;
    const QString block = sysRoot + QLatin1String("/block");
    for (const QString& name : sortedEntries(block))
        if (QFileInfo(block + u'/' + name + QLatin1String("/device")).isDir())
            disks.push_back(blockDisk(block, name));

    const QString nvme = sysRoot + QLatin1String("/class/nvme");
    for (const QString& name : sortedEntries(nvme)) {
        DiskIdentity disk;
        disk.device = name;
        disk.serial = attributeText(nvme + u'/' + name + QLatin1String("/serial"));
        // Controllers without a serial are skipped, and so is any serial a block disk already
        // gave; kept controllers leave driveType Unknown and the size at 0.
        if (disk.serial.isEmpty())
            continue;
        const bool known = std::any_of(disks.begin(), disks.end(), [&](const DiskIdentity& d) { return d.serial == disk.serial; });
        if (known)
            continue;
        disk.model = attributeText(nvme + u'/' + name + QLatin1String("/model"));
        disk.revision = attributeText(nvme + u'/' + name + QLatin1String("/firmware_rev"));
        disks.push_back(disk);
    }
    return disks;
}

} // namespace platform

/*
 * Turns the serial of the first disk with a usable serial into a machine number. FoldSerial folds
 * it into a wrapping 64-bit value, MachineNumber keeps its last eight decimal digits and adds a
 * base picked from the model text, and GetMachineNumber also records every reported disk in
 * `disks`.
 */
#include "directory/MachineNumber.h"

#include <cstdint>

namespace {
constexpr qsizetype SerialLimit = 1024;

bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

std::uint64_t charValue(char16_t c)
{
    if (c >= u'1' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    return 0;
}
} // namespace

bool IsUsableSerial(const QString& serial)
{
    return (!serial.isEmpty() && isAsciiLetterOrDigit(serial[0])) || (serial.size() >= 20 && isAsciiLetterOrDigit(serial[19]));
}

qint64 FoldSerial(const QString& serial)
{
    const QString text = serial.left(SerialLimit);
    // A serial with the four-character prefix starts folding at index 5, so its fifth character is
    // skipped too.
    const qsizetype start = text.startsWith(u"WD-W") ? 5 : 0;
    std::uint64_t n = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'-')
            continue;
        // Unsigned, so long serials wrap instead of overflowing; for example "A1" folds to 10*10+1
        // = 101.
        n = n * 10 + charValue(c);
    }
    return static_cast<qint64>(n);
}

qint64 MachineNumber(const QString& serial, const QString& model)
{
    qint64 base = 600000000;
    if (model.contains(u"IBM-"))
        base = 300000000;
    else if (model.contains(u"MAXTOR") || model.contains(u"Maxtor"))
        base = 400000000;
    else if (model.contains(u"WDC "))
        base = 500000000;
    // Example: a fold of 1234567890 with no matching model gives 34567890 + 600000000 = 634567890.
    return FoldSerial(serial) % 100000000 + base;
}

qint64 GetMachineNumber(std::vector<TDiskRecord>& disks, const std::vector<platform::DiskIdentity>& found)
{
    disks.clear();
    QString serial, model;
    bool haveSerial = false;
    for (const platform::DiskIdentity& d : found) {
        const int number = static_cast<int>(disks.size());
        // Disks are numbered in found order, so the fourth one (number 3) gets controller 1, drive
        // 1.
        disks.push_back(TDiskRecord{number / 2, number % 2, d.model, d.serial, d.revision, d.bufferSize, 0, d.driveType, d.sizeBytes});
        // Later disks are still recorded, but only the first usable serial and its model feed the
        // number.
        if (!haveSerial && IsUsableSerial(d.serial)) {
            haveSerial = true;
            serial = d.serial.left(SerialLimit);
            model = d.model;
        }
    }
    return MachineNumber(serial, model);
}

qint64 GetMachineNumber(std::vector<TDiskRecord>& disks) { return GetMachineNumber(disks, platform::readSystemDisks()); }

QString UserIdFromMachineNumber(qint64 number)
{
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(number) & 0xFFFFFFFFu));
    return QString::number(low);
}

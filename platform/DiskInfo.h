#pragma once
// What the system tells about its disks, read without opening any device: only
// the read-only attribute files under /sys.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

struct DiskIdentity {
    QString device;   // the name under block/ (or class/nvme/ for a controller)
    QString model;    // trailing blanks removed; leading ones kept
    QString serial;
    QString revision;
    int bufferSize = 0;   // bytes, when the disk reports it
    // "Removable", "Fixed" or "Unknown" from IDENTIFY data; "removable", "fixed"
    // or "Unknown" from the block device attributes.
    QString driveType = QStringLiteral("Unknown");
    qint64 sizeBytes = 0;
};

// The 512 bytes of ATA IDENTIFY DEVICE data (256 little-endian words; the text
// fields give each word's high byte first). nullopt unless exactly 512 bytes.
std::optional<DiskIdentity> parseIdentifyDevice(const QByteArray& data);

// The kernel's text form of IDENTIFY data (256 words of four hex digits) back to
// the 512 bytes; nullopt when it is not that.
std::optional<QByteArray> identifyFromHexWords(const QByteArray& text);

// Disks under `sysRoot` (normally "/sys"), in byte order of their device names:
// every block/<name> that has a device/ folder, then NVMe controllers of
// class/nvme/ whose serial no block device reported. The serial comes from
// device/serial, block/<name>/serial (virtio) or, for ATA disks, from the IDENTIFY
// data the ATA layer keeps beside the port.
std::vector<DiskIdentity> readSystemDisks(const QString& sysRoot = QStringLiteral("/sys"));

} // namespace platform

#pragma once
// The machine number the user id is made from when Options.xml holds none: the
// serial of the first disk that reports a usable one, folded into a number, plus
// a base chosen by the disk's model.
#include "platform/DiskInfo.h"

#include <QString>
#include <vector>

struct TDiskRecord {
    int Controller = 0; // disk number div 2
    int Drive = 0;      // disk number mod 2
    QString Model;
    QString Serial;
    QString Revision;
    int BufferSize = 0;
    int Reserved = 0;
    QString DriveType;
    qint64 Sectors = 0; // the size in bytes
};

// Does the serial's first or twentieth character make it usable? ATA serials are
// often padded with leading blanks, hence the twentieth.
bool IsUsableSerial(const QString& serial);
// The serial as a number: from its sixth character on when it begins with "WD-W";
// "-" skipped, every other character multiplies by 10 (wrapping) and adds 1-9 for
// the digits, 10-35 for the Latin letters, nothing for the rest.
qint64 FoldSerial(const QString& serial);
// The folded serial modulo 100000000 plus the model's base.
qint64 MachineNumber(const QString& serial, const QString& model);

// Fills `disks` with `found` (in that order) and returns the machine number.
qint64 GetMachineNumber(std::vector<TDiskRecord>& disks, const std::vector<platform::DiskIdentity>& found);
// The same over the disks the system reports.
qint64 GetMachineNumber(std::vector<TDiskRecord>& disks);

// The low 32 bits of the number, read as signed, in decimal.
QString UserIdFromMachineNumber(qint64 number);

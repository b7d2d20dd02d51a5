#pragma once
// The memory of this process, as the kernel tells it.
#include <QByteArray>
#include <QFile>
#include <QList>

// A size line of /proc/self/status ("VmHWM:", "VmRSS:") in MB; -1 when the
// kernel does not say.
inline double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The most this process has held so far.
inline double peakMegabytes() { return statusMegabytes("VmHWM:"); }
// What it holds now.
inline double residentMegabytes() { return statusMegabytes("VmRSS:"); }

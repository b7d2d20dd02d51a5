#pragma once
// The most memory this process has held so far, as the kernel tells it.
#include <QByteArray>
#include <QFile>
#include <QList>

// In MB; -1 when the kernel does not say.
inline double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

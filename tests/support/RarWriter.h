#pragma once
// A writer of RAR 4 archives whose entries are stored uncompressed, written from
// the public RAR 4 format description; enough for fixtures and the sample's module
// archives, which libarchive then reads like any other.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct RarEntry {
    QString name;    // relative, "/" between folders; ASCII
    QByteArray data;
    QDateTime modified = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
};

QByteArray writeStoredRar(const std::vector<RarEntry>& entries);

#pragma once
// A writer of RAR 4 archives whose entries are stored uncompressed, written from
// the public RAR 4 format description; enough for fixtures and the sample's module
// archives, which libarchive then reads like any other.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct RarEntry {
    // Written as it stands: ASCII and Cyrillic letters in the DOS code page 866,
    // as Russian Windows writes them; a name with any other letter in UTF-8
    // under the Unicode flag.
    QString name;
    QByteArray data; // a link's data are its target
    QDateTime modified = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    // What else an archive from elsewhere may hold.
    enum class Kind { File, Directory, Symlink, Device };
    Kind kind = Kind::File;
    bool encrypted = false; // the header says so; the data stay as they are
};

QByteArray writeStoredRar(const std::vector<RarEntry>& entries);

#include "tests/support/RarWriter.h"

#include "tests/support/LittleEndian.h"

#include <QtEndian>

#include <array>

namespace {

quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A block: its CRC (the low half of the CRC-32 of everything after the CRC field)
// and then the header from its type on.
QByteArray block(const QByteArray& headerFromType)
{
    QByteArray out;
    put16(out, quint16(crc32(headerFromType) & 0xFFFF));
    return out + headerFromType;
}

quint32 dosTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return quint32(std::max(0, d.year() - 1980)) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16
        | quint32(h.hour()) << 11 | quint32(h.minute()) << 5 | quint32(h.second() / 2);
}

} // namespace

QByteArray writeStoredRar(const std::vector<RarEntry>& entries)
{
    QByteArray out("Rar!\x1a\x07\x00", 7);

    QByteArray main;
    main.append(char(0x73)); // archive header
    put16(main, 0);          // flags
    put16(main, 13);         // header size
    put16(main, 0);          // reserved
    put32(main, 0);
    out += block(main);

    for (const RarEntry& e : entries) {
        const QByteArray name = e.name.toLatin1();
        QByteArray file;
        file.append(char(0x74)); // file header
        put16(file, 0x8000);     // the data size follows the header
        put16(file, quint16(32 + name.size()));
        put32(file, quint32(e.data.size())); // packed size
        put32(file, quint32(e.data.size())); // unpacked size
        file.append(char(3));                // written on Unix: "/" separates folders
        put32(file, crc32(e.data));
        put32(file, dosTime(e.modified));
        file.append(char(20));   // version needed: 2.0
        file.append(char(0x30)); // method: stored
        put16(file, quint16(name.size()));
        put32(file, 0100644);    // a plain file, rw-r--r--
        file += name;
        out += block(file) + e.data;
    }

    QByteArray end;
    end.append(char(0x7B));
    put16(end, 0x4000);
    put16(end, 7);
    out += block(end);
    return out;
}

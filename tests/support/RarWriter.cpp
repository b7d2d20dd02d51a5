#include "tests/support/RarWriter.h"

#include "platform/Archive.h"
#include "tests/support/LittleEndianBytes.h"

#include <optional>

namespace {

void put16(QByteArray& out, quint16 v) { appendLittleEndian(out, v); }
void put32(QByteArray& out, quint32 v) { appendLittleEndian(out, v); }

// A block: its CRC (the low half of the CRC-32 of everything after the CRC field)
// and then the header from its type on.
QByteArray block(const QByteArray& headerFromType)
{
    QByteArray out;
    put16(out, quint16(platform::crc32(headerFromType) & 0xFFFF));
    return out + headerFromType;
}

quint32 dosTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return quint32(std::max(0, d.year() - 1980)) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16
        | quint32(h.hour()) << 11 | quint32(h.minute()) << 5 | quint32(h.second() / 2);
}

// Code page 866 for what a fixture name holds, ASCII and the Russian alphabet;
// empty when the name has another letter.
std::optional<QByteArray> dosName(const QString& name)
{
    QByteArray out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= u'А' && u <= u'п')
            out += char(0x80 + (u - u'А'));
        else if (u >= u'р' && u <= u'я')
            out += char(0xE0 + (u - u'р'));
        else if (u == u'Ё' || u == u'ё')
            out += char(u == u'Ё' ? 0xF0 : 0xF1);
        else
            return std::nullopt;
    }
    return out;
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
        const std::optional<QByteArray> dos = dosName(e.name);
        const QByteArray name = dos ? *dos : e.name.toUtf8();
        quint16 flags = 0x8000; // the data size follows the header
        if (!dos)
            flags |= 0x0200; // Unicode name; with no zero byte in it, UTF-8
        quint32 mode = 0100644; // a plain file, rw-r--r--
        switch (e.kind) {
        case RarEntry::Kind::File:
            break;
        case RarEntry::Kind::Directory:
            flags |= 0x00E0;
            mode = 040755;
            break;
        case RarEntry::Kind::Symlink:
            mode = 0120777;
            break;
        case RarEntry::Kind::Device:
            mode = 020644; // a character device
            break;
        }
        if (e.encrypted)
            flags |= 0x0004;
        QByteArray file;
        file.append(char(0x74)); // file header
        put16(file, flags);
        put16(file, quint16(32 + name.size()));
        put32(file, quint32(e.data.size())); // packed size
        put32(file, quint32(e.data.size())); // unpacked size
        file.append(char(3));                // written on Unix: "/" separates folders
        put32(file, platform::crc32(e.data));
        put32(file, dosTime(e.modified));
        file.append(char(20));   // version needed: 2.0
        file.append(char(0x30)); // method: stored
        put16(file, quint16(name.size()));
        put32(file, mode);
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

#include "tests/support/ChmWriter.h"

#include "platform/Cp1251.h"
#include "tests/support/LittleEndian.h"


#include <algorithm>

namespace {

constexpr int kChunkSize = 0x1000;
constexpr int kHeaderSize = 0x60;
constexpr int kSection0Size = 0x18;
constexpr int kDirectoryHeaderSize = 0x54;

// A GUID as the format stores it: the first three fields little-endian.
void guid(QByteArray& out, quint32 a, quint16 b, quint16 c, const char (&d)[9])
{
    put32(out, a);
    put16(out, b);
    put16(out, c);
    out.append(d, 8);
}

// Seven bits a byte, most significant first, the high bit on all but the last.
void encint(QByteArray& out, quint64 v)
{
    QByteArray bytes;
    bytes.prepend(char(v & 0x7F));
    while (v >>= 7)
        bytes.prepend(char(0x80 | (v & 0x7F)));
    out.append(bytes);
}

QByteArray systemFile(const QString& title, const QString& topic)
{
    QByteArray out;
    put32(out, 3);
    const auto record = [&out](quint16 code, const QByteArray& text) {
        put16(out, code);
        put16(out, quint16(text.size() + 1));
        out.append(text).append('\0');
    };
    record(2, topic.toUtf8());
    record(3, platform::toCp1251(title));
    return out;
}

} // namespace

QByteArray WriteChm(const QString& title, const std::vector<ChmPage>& pages)
{
    std::vector<std::pair<QByteArray, QByteArray>> files; // name, content
    files.emplace_back("/#SYSTEM", systemFile(title, pages.empty() ? QString() : pages.front().path));
    for (const ChmPage& p : pages)
        files.emplace_back(p.path.toUtf8(), p.data);
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first.toLower() < b.first.toLower(); });

    // The directory: one listing chunk, the root folder first.
    QByteArray entries;
    encint(entries, 1);
    entries.append('/');
    encint(entries, 0);
    encint(entries, 0);
    encint(entries, 0);
    QByteArray content;
    for (const auto& [name, data] : files) {
        encint(entries, quint64(name.size()));
        entries.append(name);
        encint(entries, 0);
        encint(entries, quint64(content.size()));
        encint(entries, quint64(data.size()));
        content.append(data);
    }
    QByteArray chunk("PMGL");
    put32(chunk, quint32(kChunkSize - 0x14 - entries.size()));
    put32(chunk, 0);
    put32(chunk, 0xFFFFFFFF);
    put32(chunk, 0xFFFFFFFF);
    chunk.append(entries);
    chunk.append(QByteArray(kChunkSize - chunk.size() - 2, '\0'));
    put16(chunk, 0); // no quick-reference entries

    QByteArray directory("ITSP");
    put32(directory, 1);
    put32(directory, kDirectoryHeaderSize);
    put32(directory, 0x0A);
    put32(directory, kChunkSize);
    put32(directory, 2);          // quick-reference density
    put32(directory, 1);          // index depth: listing chunks only
    put32(directory, 0xFFFFFFFF); // no index chunk
    put32(directory, 0);          // first and last listing chunk
    put32(directory, 0);
    put32(directory, 0xFFFFFFFF);
    put32(directory, 1);          // chunks
    put32(directory, 0x0419);
    guid(directory, 0x5D02926A, 0x212E, 0x11D0, "\x9D\xF9\x00\xA0\xC9\x22\xE6\xEC");
    put32(directory, kDirectoryHeaderSize);
    put32(directory, 0xFFFFFFFF);
    put32(directory, 0xFFFFFFFF);
    put32(directory, 0xFFFFFFFF);
    directory.append(chunk);

    const quint64 directoryAt = kHeaderSize + kSection0Size;
    const quint64 contentAt = directoryAt + quint64(directory.size());
    const quint64 total = contentAt + quint64(content.size());

    QByteArray out("ITSF");
    put32(out, 3);
    put32(out, kHeaderSize);
    put32(out, 1);
    put32(out, 0x2A6E1D00); // time stamp
    put32(out, 0x0419);     // Russian
    guid(out, 0x7C01FD10, 0x7BAA, 0x11D0, "\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC");
    guid(out, 0x7C01FD11, 0x7BAA, 0x11D0, "\x9E\x0C\x00\xA0\xC9\x22\xE6\xEC");
    put64(out, kHeaderSize);
    put64(out, kSection0Size);
    put64(out, directoryAt);
    put64(out, quint64(directory.size()));
    put64(out, contentAt);
    put32(out, 0x01FE);
    put32(out, 0);
    put64(out, total);
    put32(out, 0);
    put32(out, 0);
    out.append(directory);
    out.append(content);
    return out;
}

/*
 * Parses a compiled help file whose directory is plain and copies out every file stored in content
 * section 0, keyed by path. readStoredChm checks the ITSF header, finds the ITSP directory, then
 * follows the chain of PMGL listing chunks, decoding each entry's name, section, offset and
 * length. Fields does the bounds-checked reads, so a bad offset yields nothing.
 * ChmContents::systemText and homePage then read the "/#SYSTEM" file among the copied ones.
 */
#include "tests/support/ChmReader.h"

#include <QtEndian>

namespace {

// Bounds-checked little-endian fields of `bytes`.
class Fields {
public:
    // Keeps a reference, so the byte array must outlive the Fields object; each caller here passes
    // a local or an argument that does.
    explicit Fields(const QByteArray& bytes) : bytes_(bytes) {}
    // True when the span [at, at+size) lies wholly inside the bytes; negative positions or sizes
    // are refused.
    bool has(qint64 at, qint64 size) const { return at >= 0 && size >= 0 && at + size <= bytes_.size(); }
    std::optional<quint64> u(qint64 at, int size) const
    {
        if (!has(at, size))
            return std::nullopt;
        const uchar* p = reinterpret_cast<const uchar*>(bytes_.constData()) + at;
        switch (size) {
        case 2: return qFromLittleEndian<quint16>(p);
        case 4: return qFromLittleEndian<quint32>(p);
        default: return qFromLittleEndian<quint64>(p);
        }
    }
    // The directory's variable-length integer at `at`, which moves past it.
    std::optional<quint64> encint(qint64& at, qint64 end) const
    {
        quint64 v = 0;
        // At most nine bytes are read, and a value not ended by a byte with a clear high bit
        // within them, or before `end`, gives nothing. Example: 0x81 0x00 gives (1 << 7) | 0 = 128
        // and leaves `at` two bytes on.
        for (int n = 0; n < 9 && at < end && has(at, 1); ++n) {
            const auto b = static_cast<uchar>(bytes_[at++]);
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        return std::nullopt;
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    const QByteArray& bytes_;
};

} // namespace

std::optional<QByteArray> ChmContents::systemText(quint16 code) const
{
    const QByteArray system = files.value(QStringLiteral("/#SYSTEM"));
    const Fields f(system);
    // Entries follow a four-byte field, each being a 2-byte code, a 2-byte length and that many
    // bytes. A missing "/#SYSTEM" gives an empty array and so nothing.
    for (qint64 at = 4; f.has(at, 4);) {
        const quint16 c = quint16(*f.u(at, 2));
        const auto length = qint64(*f.u(at + 2, 2));
        if (!f.has(at + 4, length))
            return std::nullopt;
        if (c == code) {
            QByteArray text = system.mid(at + 4, length);
            // Texts are stored with an ending zero, which callers must not see.
            if (text.endsWith('\0'))
                text.chop(1);
            return text;
        }
        at += 4 + length;
    }
    return std::nullopt;
}

std::optional<QByteArray> ChmContents::homePage() const
{
    const std::optional<QByteArray> home = systemText(2);
    // The stored name lacks the leading slash that the directory's paths have.
    const QString path = home ? QLatin1Char('/') + QString::fromLatin1(*home) : QString();
    if (!home || !path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) || !files.contains(path))
        return std::nullopt;
    return files.value(path);
}

std::optional<ChmContents> readStoredChm(const QByteArray& bytes)
{
    const Fields f(bytes);
    // Offset 4 holds the header version, which must be 3.
    if (!bytes.startsWith("ITSF") || f.u(4, 4) != 3u)
        return std::nullopt;
    // The directory and content offsets are 64-bit fields at 0x48 and 0x58 of the header.
    const auto directory = f.u(0x48, 8), content = f.u(0x58, 8);
    if (!directory || !content || !f.has(qint64(*directory), 0x54) || bytes.mid(qint64(*directory), 4) != "ITSP")
        return std::nullopt;
    const auto dir = qint64(*directory);
    const auto headerLength = f.u(dir + 8, 4), chunkSize = f.u(dir + 0x10, 4), first = f.u(dir + 0x20, 4);
    // A chunk of at least 0x14 bytes holds the PMGL header, so the unchecked reads at start + 4
    // and start + 0x10 below fall inside the span that has() confirmed.
    if (!headerLength || !chunkSize || !first || *chunkSize < 0x14)
        return std::nullopt;
    ChmContents out;
    quint64 chunk = *first;
    // Chunks are chained by the next-chunk field, 0xFFFFFFFF meaning none. A chain that comes back
    // to an earlier chunk is cut after 1000 steps, and what was read is kept.
    for (int guard = 0; chunk != 0xFFFFFFFFu && guard < 1000; ++guard) {
        const qint64 start = dir + qint64(*headerLength) + qint64(chunk * *chunkSize);
        if (!f.has(start, qint64(*chunkSize)) || bytes.mid(start, 4) != "PMGL")
            return std::nullopt;
        // The field at +4 counts the unused bytes at the chunk's end, so entries stop before them.
        const qint64 end = start + qint64(*chunkSize) - qint64(*f.u(start + 4, 4));
        for (qint64 at = start + 0x14; at < end;) {
            const auto nameLength = f.encint(at, end);
            if (!nameLength || !f.has(at, qint64(*nameLength)))
                return std::nullopt;
            const QString name = QString::fromUtf8(bytes.mid(at, qint64(*nameLength)));
            at += qint64(*nameLength);
            const auto section = f.encint(at, end), offset = f.encint(at, end), length = f.encint(at, end);
            if (!section || !offset || !length)
                return std::nullopt;
            // Entries in any section other than 0 are skipped, and so are directory names such as
            // "/".
            if (*section != 0 || name.endsWith(u'/'))
                continue;
            // Offsets count from the start of the content section, not from the start of the file.
            const qint64 from = qint64(*content) + qint64(*offset);
            if (!f.has(from, qint64(*length)))
                return std::nullopt;
            // A later entry of the same name replaces an earlier one.
            out.files.insert(name, bytes.mid(from, qint64(*length)));
        }
        chunk = *f.u(start + 0x10, 4);
    }
    return out;
}

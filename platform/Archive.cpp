/*
 * Wraps libarchive for RAR reading and adds checks it lacks for RAR 4. On open the archive's
 * blocks are walked separately from libarchive, collecting each file header's CRC and unpacked
 * size and noting whether the end block is there. readHeader then counts entries, drops the walked
 * list once a size disagrees, and reports a missing end block as a cut archive; extract runs a CRC
 * over the data it writes and compares it with the walked value for the same entry. Calls go open,
 * readHeader, then extract or skip for each entry, then close.
 */
#include "platform/Archive.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <vector>

namespace platform {

quint32 crc32(QByteArrayView data, quint32 crc)
{
    uLong c = crc;
    const char* p = data.data();
    for (qsizetype left = data.size(); left > 0;) {
        // zlib's crc32 takes an unsigned int length, so longer data go in pieces of at most
        // INT_MAX bytes, each continuing the running value.
        const uInt part = uInt(std::min<qsizetype>(left, INT_MAX));
        c = ::crc32(c, reinterpret_cast<const Bytef*>(p), part);
        p += part;
        left -= part;
    }
    return quint32(c);
}

namespace {

struct Rar4File {
    quint32 crc = 0;
    qint64 size = 0;
};

struct Rar4Blocks {
    bool rar4 = false;
    bool ended = false; // the end-of-archive block was reached
    std::vector<Rar4File> files;
};

// The file headers of a RAR 4 archive, walked block by block; what cannot be
// walked ends the walk, and libarchive reports the damage when it gets there.
Rar4Blocks rar4Blocks(const QString& path)
{
    QFile f;
    Rar4Blocks blocks;
    // A RAR 5 archive carries a different marker, so rar4 stays false and neither check applies to
    // it.
    if (!openRegularFile(f, path) || f.read(7) != QByteArray("Rar!\x1a\x07\x00", 7))
        return blocks;
    blocks.rar4 = true;
    std::vector<Rar4File>& files = blocks.files;
    const qint64 end = f.size();
    for (qint64 pos = 7; pos + 7 <= end;) {
        if (!f.seek(pos))
            break;
        const QByteArray h = f.read(40); // the fixed part of a file header with its high sizes
        if (h.size() < 7)
            break;
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(h.constData() + at); };
        const auto u32 = [&](int at) { return qint64(qFromLittleEndian<quint32>(h.constData() + at)); };
        // Each block header holds its type at 2, flags at 3 and header size at 5.
        const quint8 type = quint8(h[2]);
        const quint16 flags = u16(3);
        const qint64 size = u16(5);
        // A header shorter than its fixed part could not move pos forward.
        if (size < 7)
            break;
        qint64 data = 0;
        // With this flag a data size follows the header, and the block's data are skipped with it.
        if (flags & 0x8000) {
            if (h.size() < 11)
                break;
            data = u32(7);
        }
        if (type == 0x74) {
            if (size < 32 || h.size() < 32)
                break;
            // File header: packed size at 7, unpacked at 11, data CRC at 16, high halves at 32 and
            // 36.
            qint64 unpacked = u32(11);
            if (flags & 0x100) { // sizes of 4 GB and more
                if (h.size() < 40)
                    break;
                data |= u32(32) << 32;
                unpacked |= u32(36) << 32;
            }
            files.push_back({quint32(u32(16)), unpacked});
        } else if (type == 0x7B) {
            blocks.ended = true;
            break;
        }
        // Example: a 50-byte header with 1000 bytes of data puts the next block 1050 bytes on.
        pos += size + data;
    }
    return blocks;
}

QString errorOf(archive* a)
{
    const char* text = archive_error_string(a);
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("the archive cannot be read");
}

} // namespace

struct ArchiveReader::Archive {
    ~Archive()
    {
        if (a)
            archive_read_free(a);
    }
    archive* a = nullptr;
    // libarchive checks the data CRCs of a RAR 4 archive only for compressed
    // entries, and takes an archive cut between two entries for a whole one:
    // both are checked here from the archive's own blocks.
    Rar4Blocks blocks;
    qsizetype entry = -1; // index of the current entry
    bool encrypted = false;
};

ArchiveReader::ArchiveReader() = default;
ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::open(const QString& path)
{
    // Reopening drops any archive already open, and the old error goes with it.
    close();
    FError.clear();
    auto arc = std::make_unique<Archive>();
    arc->a = archive_read_new();
    if (!arc->a) {
        FError = QStringLiteral("out of memory");
        return false;
    }
    archive_read_support_format_rar(arc->a);
    archive_read_support_format_rar5(arc->a);
    // Names without the Unicode flag are in the DOS code page of Russian Windows.
    archive_read_set_format_option(arc->a, "rar", "hdrcharset", "CP866");
    if (!isRegularFile(path)) {
        FError = QStringLiteral("%1 is no regular file").arg(path);
        return false;
    }
    // Read in 64 KiB blocks; a failure here leaves FArchive empty, so readHeader reports no
    // archive.
    if (archive_read_open_filename(arc->a, QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        FError = errorOf(arc->a);
        return false;
    }
    arc->blocks = rar4Blocks(path);
    FArchive = std::move(arc);
    return true;
}

ArchiveStep ArchiveReader::readHeader(ArchiveHeader& header)
{
    if (!FArchive) {
        FError = QStringLiteral("no archive is open");
        return ArchiveStep::Error;
    }
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(FArchive->a, &e);
    Archive& arc = *FArchive;
    // Only for RAR 4, where a walk that never met the end block turns libarchive's EOF into an
    // error.
    if (r == ARCHIVE_EOF && arc.blocks.rar4 && !arc.blocks.ended) {
        FError = QStringLiteral("the archive ends before its end block: it was cut short");
        return ArchiveStep::Error;
    }
    if (r == ARCHIVE_EOF)
        return ArchiveStep::End;
    // Warnings pass; only failures stop the reading.
    if (r < ARCHIVE_WARN) {
        FError = errorOf(arc.a);
        return ArchiveStep::Error;
    }
    // entry indexes the walked list: the n-th header read pairs with the n-th file header.
    ++arc.entry;
    const char* name = archive_entry_pathname_utf8(e);
    if (!name) {
        FError = QStringLiteral("the name of entry %1 cannot be read").arg(arc.entry + 1);
        return ArchiveStep::Error;
    }
    header.name = QString::fromUtf8(name);
    header.size = archive_entry_size_is_set(e) ? archive_entry_size(e) : -1;
    header.encrypted = archive_entry_is_encrypted(e);
    // Kept for extract, which refuses the current entry when it is encrypted.
    arc.encrypted = header.encrypted;
    switch (archive_entry_filetype(e)) {
    case AE_IFREG:
        header.kind = archive_entry_hardlink(e) ? ArchiveHeader::Kind::Link : ArchiveHeader::Kind::File;
        break;
    case AE_IFDIR:
        header.kind = ArchiveHeader::Kind::Directory;
        break;
    case AE_IFLNK:
        header.kind = ArchiveHeader::Kind::Link;
        break;
    default:
        header.kind = ArchiveHeader::Kind::Other;
        break;
    }
    // A header that disagrees with the walked list means the two are not in
    // step: its CRCs are of no use then.
    std::vector<Rar4File>& files = arc.blocks.files;
    // Example: a walked size of 1000 against a header size of 998 clears the list, and no later
    // entry is CRC-checked.
    if (header.kind == ArchiveHeader::Kind::File && size_t(arc.entry) < files.size()
        && files[size_t(arc.entry)].size != header.size)
        files.clear();
    return ArchiveStep::Header;
}

bool ArchiveReader::extract(const QString& filePath)
{
    // entry is -1 until the first header is read.
    if (!FArchive || FArchive->entry < 0) {
        FError = QStringLiteral("no entry to extract");
        return false;
    }
    if (FArchive->encrypted) {
        FError = QStringLiteral("the entry is encrypted");
        return false;
    }
    const size_t entry = size_t(FArchive->entry);
    QFile out(filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FError = out.errorString();
        return false;
    }
    quint32 crc = 0;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(FArchive->a, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK) {
            FError = errorOf(FArchive->a);
            return false;
        }
        // RAR stores no holes: data come in order.
        if (offset != out.pos() || size > size_t(std::numeric_limits<qsizetype>::max())) {
            FError = QStringLiteral("the entry's data are out of order");
            return false;
        }
        const QByteArrayView data(static_cast<const char*>(block), qsizetype(size));
        if (out.write(data.data(), data.size()) != data.size()) {
            FError = out.errorString();
            return false;
        }
        crc = crc32(data, crc);
        // The handler gets each block's size after it is written and counted.
        if (FData)
            FData(data.size());
    }
    const std::vector<Rar4File>& files = FArchive->blocks.files;
    // Only entries the walked list still covers are checked; RAR 5 entries never are.
    if (entry < files.size() && files[entry].crc != crc) {
        FError = QStringLiteral("CRC error in the entry's data");
        return false;
    }
    // Flush and close both report write errors, checked in turn so a failed final write is not
    // taken for success.
    if (!out.flush()) {
        FError = out.errorString();
        return false;
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        FError = out.errorString();
        return false;
    }
    return true;
}

bool ArchiveReader::skip()
{
    if (!FArchive) {
        FError = QStringLiteral("no archive is open");
        return false;
    }
    if (archive_read_data_skip(FArchive->a) != ARCHIVE_OK) {
        FError = errorOf(FArchive->a);
        return false;
    }
    return true;
}

void ArchiveReader::close()
{
    // The Archive destructor frees the libarchive handle.
    FArchive.reset();
}

QString archiveEntryPath(const QString& name)
{
    if (name.contains(QChar(0)))
        return {};
    QString n = name;
    n.replace(u'\\', u'/');
    // A letter and a colon at the start mark a drive, e.g. "C:x", even without a separator.
    const bool drive = n.size() >= 2 && n[1] == u':' && n[0].isLetter();
    if (n.startsWith(u'/') || drive)
        return {};
    QStringList parts;
    for (const QString& part : n.split(u'/')) {
        // Example: "./a\b//c" gives "a/b/c"; "a/../b" gives empty, since ".." is refused rather
        // than resolved.
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..")
            return {};
        parts.push_back(part);
    }
    // A name of only separators and dots joins to empty.
    return parts.join(u'/');
}

} // namespace platform

/*
 * Finds a table's leaf pages by walking its b-tree in the raw file bytes, starting from the root
 * page and page size that SQLite reports. It then damages the chosen leaves in memory and writes
 * the whole file back. TFileBytes does the page arithmetic and big-endian reads that the walk and
 * the damage share.
 */
#include "tests/support/DamagedDatabase.h"

#include "platform/Db.h"

#include <QFile>
#include <QtEndian>

#include <vector>

namespace {

struct TFileBytes {
    QByteArray bytes;
    int pageSize = 0;

    // Pages are numbered from 1, so with 4096-byte pages, page 3 starts at byte 8192.
    qsizetype pageStart(quint32 page) const { return qsizetype(page - 1) * pageSize; }
    // The b-tree page header: after the file header on page 1.
    qsizetype headerOf(quint32 page) const { return pageStart(page) + (page == 1 ? 100 : 0); }
    bool holds(quint32 page) const { return page >= 1 && pageStart(page) + pageSize <= bytes.size(); }
    quint16 u16(qsizetype at) const { return qFromBigEndian<quint16>(bytes.constData() + at); }
    quint32 u32(qsizetype at) const { return qFromBigEndian<quint32>(bytes.constData() + at); }

    // The leaves under `page` in key order; false on a page no table b-tree has.
    bool leaves(quint32 page, std::vector<quint32>& out, int depth = 0) const
    {
        // The depth bound ends the walk on child pointers that loop back on themselves.
        if (!holds(page) || depth > 20)
            return false;
        const qsizetype h = headerOf(page);
        // 0x0D marks a table leaf and 0x05 a table interior page; a page of any other type fails
        // the walk.
        if (bytes[h] == 0x0D) {
            out.push_back(page);
            return true;
        }
        if (bytes[h] != 0x05)
            return false;
        // Each interior cell begins with its left child's page number. The cell is found through
        // the cell pointers after the 12-byte interior header, which hold offsets from the page
        // start. The right-most child, at header offset 8, is walked last so the leaves come out
        // in key order.
        for (int i = 0; i < u16(h + 3); ++i)
            if (!leaves(u32(pageStart(page) + u16(h + 12 + 2 * i)), out, depth + 1))
                return false;
        return leaves(u32(h + 8), out, depth + 1);
    }
};

bool readFile(const QString& path, TFileBytes& file)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    file.bytes = f.readAll();
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

bool DamageLeafPages(const QString& path, const QString& table, TPageDamage damage, int first, int count)
{
    quint32 root = 0;
    TFileBytes file;
    {
        platform::DbConnection db;
        db.open(path, platform::DbMode::Read);
        root = quint32(db.query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table})
                           .field(0)
                           .asInt());
        file.pageSize = db.query(QStringLiteral("PRAGMA page_size")).field(0).asInt();
    }
    std::vector<quint32> leaves;
    // Every check comes before any byte is changed, so a failing call leaves the file as it was.
    if (!readFile(path, file) || !file.leaves(root, leaves) || first < 0 || count < 1 ||
        std::size_t(first + count) > leaves.size())
        return false;
    for (int i = first; i < first + count; ++i) {
        const quint32 page = leaves[std::size_t(i)];
        const qsizetype end = file.pageStart(page) + file.pageSize;
        const qsizetype h = file.headerOf(page);
        // This is the end of the cell pointer array after the 8-byte leaf header. With 4096-byte
        // pages, page 3 holding 5 cells, damage runs from 8192 + 8 + 10 = 8210 to 12288.
        const qsizetype cells = h + 8 + 2 * qsizetype(file.u16(h + 3));
        switch (damage) {
        case TPageDamage::Garbage:
            for (qsizetype at = cells; at < end; ++at)
                file.bytes[at] = char((at * 37 + 11) % 256);
            break;
        case TPageDamage::ZeroedCells:
            std::fill(file.bytes.begin() + cells, file.bytes.begin() + end, '\0');
            break;
        case TPageDamage::TornSector:
            std::fill(file.bytes.begin() + end - 512, file.bytes.begin() + end, '\0');
            break;
        case TPageDamage::ZeroedPage:
            // Zeroing starts at the b-tree header, not the page start, so on page 1 the 100-byte
            // file header would survive.
            std::fill(file.bytes.begin() + h, file.bytes.begin() + end, '\0');
            break;
        }
    }
    return writeFile(path, file.bytes);
}

bool DamageHeader(const QString& path)
{
    TFileBytes file;
    if (!readFile(path, file) || file.bytes.size() < 100)
        return false;
    std::fill(file.bytes.begin(), file.bytes.begin() + 16, '\0');
    return writeFile(path, file.bytes);
}

#include "directory/MapBlob.h"

#include "directory/ErrorMessages.h"

#include <QtEndian>

#ifndef MIRVTL_MAP_BLOB_TABLE
#define MIRVTL_MAP_BLOB_TABLE ""
#endif

namespace {

constexpr qsizetype HeaderSize = 18;
constexpr qsizetype OrderEntrySize = 5;
constexpr qsizetype TableSize = 10;

qint32 readI32(QByteArrayView data, qsizetype offset)
{
    return qFromLittleEndian<qint32>(data.data() + offset);
}

} // namespace

QByteArray MapBlobTable()
{
    // CMake checks that the setting is 20 hexadecimal digits.
    return QByteArray::fromHex(QByteArrayLiteral(MIRVTL_MAP_BLOB_TABLE));
}

TMapBlobStream UnscrambleMapBlob(QByteArrayView blob, const QByteArray& table)
{
    TMapBlobStream out;
    if (table.size() != TableSize || blob.size() < HeaderSize)
        return out;
    const qint64 n = readI32(blob, 5);
    const qint64 s = readI32(blob, 14);
    if (n < 0 || s <= 0)
        return out;
    const qint64 blocksStart = HeaderSize + OrderEntrySize * n;
    if (blocksStart + n * s > blob.size())
        return out;

    if (n == 0) {
        out.Complete = true;
        return out;
    }
    // The table repeated over one block, so that each block is one plain XOR
    // loop; S is at most the blob's size here.
    QByteArray key(qsizetype(s), Qt::Uninitialized);
    for (qint64 j = 0; j < s; ++j)
        key[qsizetype(j)] = table[qsizetype(j % TableSize)];
    const auto* mask = reinterpret_cast<const unsigned char*>(key.constData());

    out.Stream.resize(qsizetype(n * s));
    auto* target = reinterpret_cast<unsigned char*>(out.Stream.data());
    for (qint64 i = 0; i < n; ++i) {
        const qint64 k = readI32(blob, qsizetype(HeaderSize + OrderEntrySize * i + 1)) % 1000;
        if (k < 1 || k > n) {
            out.Stream.truncate(qsizetype(i * s));
            return out;
        }
        const auto* block = reinterpret_cast<const unsigned char*>(blob.data() + blocksStart + (k - 1) * s);
        for (qint64 j = 0; j < s; ++j)
            target[j] = block[j] ^ mask[j];
        target += s;
    }
    out.Complete = true;
    return out;
}

bool LoadMapFromBlob(QByteArrayView blob, const std::function<bool(QByteArrayView stream)>& load)
{
    const TMapBlobStream unscrambled = UnscrambleMapBlob(blob);
    if (!unscrambled.Complete)
        ShowErrorMessage(15);
    bool loaded = false;
    try {
        loaded = load && load(unscrambled.Stream);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        ShowErrorMessage(16);
    return unscrambled.Complete && loaded;
}

#include "directory/MapBlob.h"

#include "directory/ErrorMessages.h"

#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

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

struct THeader {
    qint64 N = 0;
    qint64 S = 0;
    qint64 BlocksStart = 0;
};

// The block count and size, when both are sound and every block lies inside the blob.
std::optional<THeader> readHeader(QByteArrayView blob, const QByteArray& table)
{
    if (table.size() != TableSize || blob.size() < HeaderSize)
        return std::nullopt;
    THeader h;
    h.N = readI32(blob, 5);
    h.S = readI32(blob, 14);
    if (h.N < 0 || h.S <= 0)
        return std::nullopt;
    h.BlocksStart = HeaderSize + OrderEntrySize * h.N;
    if (h.BlocksStart + h.N * h.S > blob.size())
        return std::nullopt;
    return h;
}

// The table repeated over one block, so that each block is one plain XOR
// loop; S is at most the blob's size here.
QByteArray blockMask(qint64 s, const QByteArray& table)
{
    QByteArray key(qsizetype(s), Qt::Uninitialized);
    for (qint64 j = 0; j < s; ++j)
        key[qsizetype(j)] = table[qsizetype(j % TableSize)];
    return key;
}

void xorBlock(unsigned char* target, const unsigned char* source, const unsigned char* mask, qint64 s)
{
    for (qint64 j = 0; j < s; ++j)
        target[j] = source[j] ^ mask[j];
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
    const auto header = readHeader(blob, table);
    if (!header)
        return out;
    const auto [n, s, blocksStart] = *header;
    if (n == 0) {
        out.Complete = true;
        return out;
    }
    const QByteArray key = blockMask(s, table);
    const auto* mask = reinterpret_cast<const unsigned char*>(key.constData());

    out.Stream.resize(qsizetype(n * s));
    auto* target = reinterpret_cast<unsigned char*>(out.Stream.data());
    for (qint64 i = 0; i < n; ++i) {
        const qint64 k = readI32(blob, qsizetype(HeaderSize + OrderEntrySize * i + 1)) % 1000;
        if (k < 1 || k > n) {
            out.Stream.truncate(qsizetype(i * s));
            return out;
        }
        xorBlock(target, reinterpret_cast<const unsigned char*>(blob.data() + blocksStart + (k - 1) * s), mask, s);
        target += s;
    }
    out.Complete = true;
    return out;
}

TMapBlobSpan UnscrambleMapBlobInPlace(QByteArray& blob, const QByteArray& table)
{
    TMapBlobSpan span;
    const auto header = readHeader(blob, table);
    if (!header)
        return span;
    const auto [n, s, blocksStart] = *header;

    // Output block i is stored block from[i]; in place only when that is a
    // permutation of the N blocks.
    std::vector<qint64> from(static_cast<std::size_t>(n));
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    bool permutation = true;
    for (qint64 i = 0; i < n && permutation; ++i) {
        const qint64 k = readI32(blob, qsizetype(HeaderSize + OrderEntrySize * i + 1)) % 1000;
        if (k < 1 || k > n || used[std::size_t(k - 1)])
            permutation = false;
        else {
            used[std::size_t(k - 1)] = true;
            from[std::size_t(i)] = k - 1;
        }
    }
    if (!permutation) {
        TMapBlobStream out = UnscrambleMapBlob(blob, table);
        blob = std::move(out.Stream);
        span.Size = blob.size();
        span.Complete = out.Complete;
        return span;
    }

    const QByteArray key = blockMask(s, table);
    const auto* mask = reinterpret_cast<const unsigned char*>(key.constData());
    auto* blocks = reinterpret_cast<unsigned char*>(blob.data()) + blocksStart;
    auto block = [blocks, size = s](qint64 i) { return blocks + i * size; };
    // Each cycle of the permutation: the first block waits in `held` while
    // the others move up to their places, XOR-ed on the way.
    std::vector<unsigned char> held(static_cast<std::size_t>(s));
    std::vector<bool> placed(static_cast<std::size_t>(n), false);
    for (qint64 start = 0; start < n; ++start) {
        if (placed[std::size_t(start)])
            continue;
        std::copy_n(block(start), s, held.data());
        qint64 j = start;
        for (;;) {
            placed[std::size_t(j)] = true;
            const qint64 source = from[std::size_t(j)];
            if (source == start) {
                xorBlock(block(j), held.data(), mask, s);
                break;
            }
            xorBlock(block(j), block(source), mask, s);
            j = source;
        }
    }
    span.Offset = qsizetype(blocksStart);
    span.Size = qsizetype(n * s);
    span.Complete = true;
    return span;
}

namespace {

// The unscrambled stream read into the map: a stream the map refuses, or a
// failure while it is read, is diagnostic 16.
bool loadStream(QByteArrayView stream, const std::function<bool(QByteArrayView stream)>& load)
{
    bool loaded = false;
    if (RunStep(16, [&] { loaded = load && load(stream); }) && !loaded)
        ShowErrorMessage(16);
    return loaded;
}

} // namespace

bool LoadMapFromBlob(QByteArrayView blob, const std::function<bool(QByteArrayView stream)>& load)
{
    const TMapBlobStream unscrambled = UnscrambleMapBlob(blob);
    if (!unscrambled.Complete)
        ShowErrorMessage(15);
    const bool loaded = loadStream(unscrambled.Stream, load);
    return unscrambled.Complete && loaded;
}

bool LoadMapFromBlob(QByteArray&& blob, const std::function<bool(QByteArrayView stream)>& load)
{
    QByteArray own = std::move(blob);
    const TMapBlobSpan span = UnscrambleMapBlobInPlace(own);
    if (!span.Complete)
        ShowErrorMessage(15);
    const bool loaded = loadStream(QByteArrayView(own).sliced(span.Offset, span.Size), load);
    return span.Complete && loaded;
}

/*
 * Tests turning a scrambled map blob back into a map stream. As handBlob lays it out, the blob has
 * an 18-byte header with the block count at offset 5 and the block size at offset 14, both little
 * endian. Then come one 5-byte order entry per block, with its number at offset 1, and then the
 * blocks XORed with a ten-byte table. UnscrambleMapBlob returns the stream and whether it is
 * complete, UnscrambleMapBlobInPlace returns the span of that stream inside the blob, and
 * LoadMapFromBlob hands the result to a loader and reports failures.
 */
#include "directory/MapBlob.h"

#include "directory/ErrorMessages.h"
#include "map/MapStore.h"
#include "tests/support/MapStreamWriter.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SampleMap.h"
#include "tests/support/sample/TownTableUnit.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Table for the hand-made blobs; the sample blobs use MapBlobTable instead.
const QByteArray Table = QByteArray::fromHex("0102030405060708090a");

// A blob of `n` blocks of `s` bytes: block numbers as given, each stored block
// holding its own number in every byte before scrambling.
QByteArray handBlob(qint32 n, qint32 s, const std::vector<qint32>& numbers, qint64 storedBlocks = -1)
{
    // A storedBlocks below n writes fewer blocks than the header claims, which gives a truncated
    // blob; the default stores all n.
    const qint64 stored = storedBlocks < 0 ? n : storedBlocks;
    QByteArray blob(18, 'x');
    qToLittleEndian(n, blob.data() + 5);
    qToLittleEndian(s, blob.data() + 14);
    for (const qint32 k : numbers) {
        // Only the first byte gets 'y'; the other four start at zero and are then overwritten by
        // k.
        char entry[5] = {'y'};
        qToLittleEndian(k, entry + 1);
        blob.append(entry, 5);
    }
    // Block b is XORed with the repeating table, so unscrambling gives b's low byte in every
    // position of that block.
    for (qint64 b = 1; b <= stored; ++b)
        for (qint32 j = 0; j < s; ++j)
            blob.append(char(b ^ Table[j % 10]));
    return blob;
}

TEST(MapBlob, SampleMapRoundTrip)
{
    const TZybMapContent map = MakeSampleMap({.Objects = 300, .Seed = 7});
    const QByteArray stream = WriteMapStream(map, 14);
    // Block sizes of 1, 700, the whole stream and five past it. The last block is padded, so the
    // output may be longer than the stream, and its tail must be zeros that the map reader still
    // accepts.
    for (const int blockSize : {1, 700, int(stream.size()), int(stream.size()) + 5}) {
        const QByteArray blob = sample::ScrambleMapBlob(stream, blockSize, 3, MapBlobTable());
        const TMapBlobStream out = UnscrambleMapBlob(blob);
        ASSERT_TRUE(out.Complete) << blockSize;
        EXPECT_EQ(out.Stream.left(stream.size()), stream) << blockSize;
        EXPECT_EQ(out.Stream.mid(stream.size()), QByteArray(out.Stream.size() - stream.size(), '\0'));

        TZybMapData data;
        ASSERT_TRUE(data.LoadFromStream(out.Stream));
        EXPECT_EQ(data.GetObjectCount(), int(map.Objects.size()));
    }
}

TEST(MapBlob, BlockNumbersCountModuloThousand)
{
    // Entries 1003, 1 and 2002 name blocks 3, 1 and 2, so the stream is those three blocks in that
    // order, each holding its own number.
    const TMapBlobStream out = UnscrambleMapBlob(handBlob(3, 2, {1003, 1, 2002}), Table);
    ASSERT_TRUE(out.Complete);
    EXPECT_EQ(out.Stream, QByteArray::fromHex("030301010202"));
}

TEST(MapBlob, EmptyBlobOfNoBlocks)
{
    const TMapBlobStream out = UnscrambleMapBlob(handBlob(0, 16, {}), Table);
    EXPECT_TRUE(out.Complete);
    EXPECT_TRUE(out.Stream.isEmpty());
}

TEST(MapBlob, DamagedBlobsGiveTheBlocksBeforeTheDamage)
{
    struct Case {
        const char* what;
        QByteArray blob;
        QByteArray expected;
    };
    // Trace for entries 2, 1000, 1: block 2 is written, then 1000 counts as 0 and ends the stream,
    // leaving only block 2. With entries 1, 3, 4 over three blocks, the stream ends at 4.
    const Case cases[] = {
        {"shorter than the header", QByteArray(17, '\0'), {}},
        {"negative block count", handBlob(-1, 2, {}, 0), {}},
        {"zero block size", handBlob(2, 0, {1, 2}), {}},
        {"negative block size", handBlob(2, -4, {1, 2}), {}},
        {"blocks past the end", handBlob(3, 2, {1, 2, 3}, 2), {}},
        {"order table past the end", handBlob(1000000, 1, {1}, 0), {}},
        {"sizes that overflow 32 bits", handBlob(0x7fffffff, 0x7fffffff, {1}, 0), {}},
        {"block number 0 mod 1000", handBlob(3, 2, {2, 1000, 1}), QByteArray::fromHex("0202")},
        {"block number past the last", handBlob(3, 2, {1, 3, 4}), QByteArray::fromHex("01010303")},
        {"negative block number", handBlob(2, 2, {-1, 1}), {}},
    };
    for (const Case& c : cases) {
        const TMapBlobStream out = UnscrambleMapBlob(c.blob, Table);
        EXPECT_FALSE(out.Complete) << c.what;
        EXPECT_EQ(out.Stream, c.expected) << c.what;
    }
}

TEST(MapBlob, LoadingReportsUnscramblingAndReadingFailures)
{
    // Diagnostics are switched on so that the messages are recorded; the global flag is set back
    // at the end so later tests see it off.
    ShowDiagnostics = true;
    const QByteArray stream = WriteMapStream(MakeSampleMap({.Objects = 50}), 14);
    const QByteArray good = sample::ScrambleMapBlob(stream, 256, 1, MapBlobTable());
    QByteArray damaged = good;
    // A block size of 0x7fff0000 is far too large for the blob, so unscrambling cannot complete,
    // yet the loader is still called.
    qToLittleEndian(qint32(0x7fff0000), damaged.data() + 14);

    struct Case {
        const char* what;
        QByteArray blob;
        bool loaderSucceeds;
        std::vector<QString> messages;
        bool result;
    };
    const Case cases[] = {
        {"good", good, true, {}, true},
        {"damaged", damaged, true, {ErrorMessages(15)}, false},
        {"unreadable stream", good, false, {ErrorMessages(16)}, false},
        {"both", damaged, false, {ErrorMessages(15), ErrorMessages(16)}, false},
    };
    for (const Case& c : cases) {
        MessageRecorder messages;
        qsizetype handed = -1;
        const bool result = LoadMapFromBlob(c.blob, [&](QByteArrayView s) {
            handed = s.size();
            return c.loaderSucceeds;
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(messages.texts(), c.messages) << c.what;
        EXPECT_GE(handed, 0) << c.what; // the loader always gets what was unscrambled
    }
    ShowDiagnostics = false;
}

// In place or into a new buffer, the stream is the same: for a shuffled map,
// for blocks used twice and for every kind of damage.
TEST(MapBlob, InPlaceGivesTheSameStream)
{
    const QByteArray stream = WriteMapStream(MakeSampleMap({.Objects = 200, .Seed = 5}), 14);
    struct Case {
        const char* what;
        QByteArray blob;
        QByteArray table;
    };
    const Case cases[] = {
        {"shuffled, small blocks", sample::ScrambleMapBlob(stream, 64, 9, MapBlobTable()), MapBlobTable()},
        {"shuffled, one block", sample::ScrambleMapBlob(stream, int(stream.size()), 2, MapBlobTable()), MapBlobTable()},
        {"in order", handBlob(3, 3, {1, 2, 3}), Table},
        {"one cycle of three", handBlob(3, 2, {1003, 1, 2002}), Table},
        {"a block used twice", handBlob(3, 2, {2, 2, 1}), Table},
        {"no blocks", handBlob(0, 16, {}), Table},
        {"block number past the last", handBlob(3, 2, {1, 3, 4}), Table},
        {"block number 0 mod 1000", handBlob(3, 2, {2, 1000, 1}), Table},
        {"blocks past the end", handBlob(3, 2, {1, 2, 3}, 2), Table},
        {"shorter than the header", QByteArray(17, '\0'), Table},
        {"no table", handBlob(2, 2, {2, 1}), QByteArray()},
    };
    for (const Case& c : cases) {
        const TMapBlobStream copy = UnscrambleMapBlob(c.blob, c.table);
        QByteArray blob = c.blob;
        // The in-place span must lie inside the blob and hold the same bytes and complete flag
        // that the copying version returns.
        const TMapBlobSpan span = UnscrambleMapBlobInPlace(blob, c.table);
        EXPECT_EQ(span.Complete, copy.Complete) << c.what;
        ASSERT_LE(span.Offset + span.Size, blob.size()) << c.what;
        EXPECT_EQ(blob.mid(span.Offset, span.Size), copy.Stream) << c.what;
    }

    // The loader reads the map from the blob's own buffer.
    TZybMapData data;
    QByteArray blob = sample::ScrambleMapBlob(stream, 100, 4, MapBlobTable());
    EXPECT_TRUE(LoadMapFromBlob(std::move(blob), [&](QByteArrayView s) { return data.LoadFromStream(s); }));
    EXPECT_GT(data.GetObjectCount(), 0);
}

TEST(MapBlob, TableIsTenBytes) { EXPECT_EQ(MapBlobTable().size(), 10); }

} // namespace
